#include "editor/SpectrumOverlay.h"

#include "editor/DevicePixels.h"
#include "editor/Theme.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::array<double, 9> pageGridFrequencies{50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
constexpr std::array<int, 8> gridLevels{0, -12, -24, -36, -48, -60, -72, -84};
const juce::Colour frequencyLine{0x22ffffff};
const juce::Colour levelLine{0x18ffffff};
constexpr int gramMode = 3;
constexpr int bandCurveMode = 1;
} // namespace

SpectrumOverlay::SpectrumOverlay (const mirrak::spectrum::SampleRing& input,
                                  const mirrak::spectrum::SampleRing& output,
                                  std::function<double()> sampleRate)
    : renderer (input, output, std::move (sampleRate))
{
    for (auto* button : {&viewButton, &closeButton})
    {
        button->setColour (juce::TextButton::buttonColourId, Theme::buttonTop);
        button->setColour (juce::TextButton::textColourOffId, Theme::buttonText);
        addAndMakeVisible (*button);
    }
    viewButton.onClick = [this]
    {
        showGram = !showGram;
        apply();
    };
    closeButton.onClick = [this] { setVisible (false); };
    // The page itself takes every click that misses its children.
    setInterceptsMouseClicks (true, true);
    // It fills its whole area, so nothing beneath it is painted while it shows.
    setOpaque (true);
}

SpectrumOverlay::~SpectrumOverlay()
{
    stopTimer();
}

void SpectrumOverlay::apply()
{
    auto s = settings;
    s.enabled = true; // the page always analyses and draws
    if (showGram)
        s.mode = gramMode;
    else if (s.mode == gramMode)
        s.mode = bandCurveMode;
    renderer.settings = s;
    renderer.apply (s);

    // The button names the view it switches to.
    const juce::String text = showGram ? "SPECTRUM" : "SPECTROGRAM";
    if (viewButton.getButtonText() != text)
        viewButton.setButtonText (text);
    repaint();
}

void SpectrumOverlay::visibilityChanged()
{
    if (isVisible())
        startTimerHz (30);
    else
        stopTimer();
}

void SpectrumOverlay::tick()
{
    renderer.update (1.0f / 30.0f);
    // Only the analyser moves (with the EQ display lying over it); titles, buttons and labels stay.
    repaint (plotBounds (getWidth(), getHeight()));
}

juce::Rectangle<int> SpectrumOverlay::subtitleBounds()
{
    // The title's width in the pinned font, measured once.
    static const int titleEnd = titleLeft
                                + (int)std::ceil (mirrak::juce_adapter::textWidth (
                                    mirrak::juce_adapter::boldFont (titleHeight), title));
    return {std::max (120, titleEnd + subtitleGap), 14, 420, 16};
}

juce::Rectangle<int> SpectrumOverlay::plotBounds (int w, int h) noexcept
{
    return {18, 48, std::max (0, w - 36), std::max (0, h - 74)};
}

void SpectrumOverlay::resized()
{
    // Button row at (14, 10): CLOSE at its right end, a gap of 8, then the view button.
    const int rowW = std::max (0, getWidth() - 28);
    const int rowH = std::min (26, std::max (0, getHeight() - 20));
    const int closeW = std::min (80, rowW);
    int left = rowW - closeW;
    closeButton.setBounds (14 + left, 10, closeW, rowH);
    left -= std::min (8, left);
    const int viewW = std::min (130, left);
    viewButton.setBounds (14 + left - viewW, 10, viewW, rowH);

    if (auto* display = eqOverlay.getComponent())
        display->setBounds (plotBounds (getWidth(), getHeight()));
}

void SpectrumOverlay::paintBackground (juce::Graphics& g) const
{
    const auto plot = plotBounds (getWidth(), getHeight());
    g.fillAll (Theme::bgFill);
    g.setColour (Theme::scopeBg);
    g.fillRoundedRectangle (
        juce::Rectangle<int> (14, 44, plot.getWidth() + 8, plot.getHeight() + 8).toFloat(), 6.0f);
}

std::optional<devicepixels::Placement> SpectrumOverlay::devicePlot (juce::Graphics& g) const
{
    const auto device = devicepixels::deviceTransform (g);
    if (!device)
        return std::nullopt;
    auto placement = devicepixels::place (*device, plotBounds (getWidth(), getHeight()).toFloat());
    const auto& p = placement.pixels;
    if (p.getX() < 0 || p.getY() < 0 || p.isEmpty())
        return std::nullopt;
    // The curves and bars draw as fast straight onto the window as through a copy of the plot's
    // pixels: on the device only where the window's own pixels are reached (see paintAnalyser).
    if (renderer.settings.mode != gramMode && !devicepixels::reachArgb (g, placement))
        return std::nullopt;
    return placement;
}

void SpectrumOverlay::paintAnalyser (juce::Graphics& g, juce::Rectangle<int> plot,
                                     const std::optional<devicepixels::Placement>& onDevice)
{
    if (!onDevice)
    {
        renderer.paint (g, plot.toFloat());
        return;
    }
    // On the device's own pixels: the background under the plot copied into an opaque image of
    // the plot's device pixels, the analyser blended into it by the renderer (the spectrogram
    // without resampling its whole picture through the canvas scale on every frame), then drawn,
    // each pixel onto its own (opaque, so copied: the background there is the scope's solid fill).
    // The background is drawn once per place on the device (a move by whole pixels reuses it) and
    // palette.
    const auto& p = onDevice->pixels;
    const std::array<juce::uint32, 2> colours{Theme::bgFill.getARGB(), Theme::scopeBg.getARGB()};
    if (plotUnder.getWidth() != p.getWidth() || plotUnder.getHeight() != p.getHeight()
        || !onDevice->sameUpToWholePixels (plotUnderPlace) || colours != plotUnderColours)
    {
        juce::Image under (juce::Image::ARGB, p.getWidth(), p.getHeight(), true, juce::SoftwareImageType());
        devicepixels::render (under, *onDevice, [this] (juce::Graphics& l) { paintBackground (l); });
        plotUnderArgb = under;
        plotUnder = under.convertedToFormat (juce::Image::RGB);
        plotPixels =
            juce::Image (juce::Image::RGB, p.getWidth(), p.getHeight(), false, juce::SoftwareImageType());
        plotUnderColours = colours;
    }
    plotUnderPlace = *onDevice;
    // Straight onto the pixels g draws on where it lets us reach them, within its clip: the same
    // pixels as the copy below, without the copy.
    if (auto onto = devicepixels::reachArgb (g, *onDevice))
    {
        if (!onto->area.isEmpty())
        {
            devicepixels::copyPixels (plotUnderArgb, p.getPosition(), onto->image, {}, onto->area);
            renderer.paintInto (onto->image, onDevice->device, plot.toFloat(), onto->area);
        }
        return;
    }
    {
        const juce::Image::BitmapData from (plotUnder, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData into (plotPixels, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < p.getHeight(); ++y)
            std::memcpy (into.getLinePointer (y), from.getLinePointer (y),
                         static_cast<std::size_t> (p.getWidth() * from.pixelStride));
    }
    renderer.paintInto (plotPixels, onDevice->toImage, plot.toFloat());
    devicepixels::drawAt (g, plotPixels, *onDevice);
}

void SpectrumOverlay::paint (juce::Graphics& g)
{
    using mirrak::juce_adapter::boldFont;
    using mirrak::juce_adapter::plainFont;
    const auto plot = plotBounds (getWidth(), getHeight());
    const int pw = plot.getWidth(), ph = plot.getHeight();

    // Where the analyser's device pixels go (with the background beneath them), the background
    // need not be drawn.
    const auto onDevice = devicePlot (g);
    {
        juce::Graphics::ScopedSaveState saved (g);
        if (onDevice)
            g.excludeClipRegion (plot);
        paintBackground (g);
    }

    g.setColour (Theme::textDark);
    g.setFont (boldFont (titleHeight));
    g.drawText (title, juce::Rectangle<int> (titleLeft, 8, 240, 30), juce::Justification::centredLeft, true);
    g.setColour (Theme::textMid);
    g.setFont (boldFont (9.0f));
    g.drawText (showGram ? gramSubtitle : spectrumSubtitle, subtitleBounds(),
                juce::Justification::centredLeft, true);

    paintAnalyser (g, plot, onDevice);

    // Frequency grid: 20 Hz at the plot's left edge, 30 kHz at its right, no line at either end.
    g.setFont (plainFont (9.0f));
    const int labelY = static_cast<int> (48.0f + static_cast<float> (ph)) + 6;
    for (const double hz : pageGridFrequencies)
    {
        const auto x = static_cast<int> (18.0 + pw * std::log10 (hz / 20.0) / std::log10 (1500.0));
        if (ph > 0)
        {
            g.setColour (frequencyLine);
            g.fillRect (x, 48, 1, ph);
        }
        g.setColour (Theme::gridText);
        const auto text = hz < 1000.0 ? juce::String (static_cast<int> (hz))
                                      : juce::String (static_cast<int> (hz / 1000.0)) + "k";
        g.drawText (text, juce::Rectangle<int> (x - 20, labelY, 40, 12), juce::Justification::centred, true);
    }

    // Level grid of the spectrum view: 0 dB at the top of the plot, -90 dB at its bottom.
    if (!showGram)
        for (const int db : gridLevels)
        {
            const auto y = static_cast<int> (48.0 + ph - (db + 90.0) / 90.0 * ph);
            if (pw > 0)
            {
                g.setColour (levelLine);
                g.fillRect (18, y, pw, 1);
            }
            g.setColour (Theme::gridText);
            g.drawText (juce::String (db), juce::Rectangle<int> (21, y - 11, 30, 10),
                        juce::Justification::centredLeft, true);
        }
}
