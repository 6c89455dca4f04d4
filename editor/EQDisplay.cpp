#include "editor/EQDisplay.h"

#include "editor/DevicePixels.h"
#include "editor/Theme.h"
#include "editor/Visibility.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include "engine/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// log10 20 and log10 (30000 / 20): the frequency axis spans 20 Hz to 30 kHz.
constexpr double logLow = 1.30103;
constexpr double logSpan = 3.1760912;

constexpr float hitRadiusNormal = 30.0f;
constexpr float hitRadiusOverlay = 18.0f;

// Grid and label frequencies of the normal display, Hz.
constexpr std::array<double, 11> gridFrequencies{20,   50,   100,   200,   500,  1000,
                                                 2000, 5000, 10000, 20000, 30000};

// Wheel step factor by the time since the previous wheel event: below each limit (ms) its factor.
struct WheelStep
{
    juce::uint32 belowMs;
    double factor;
};
constexpr std::array<WheelStep, 4> wheelSteps{{{30, 6.0}, {60, 4.0}, {120, 2.5}, {250, 1.5}}};
constexpr double wheelSlowFactor = 1.0;
constexpr double wheelSmoothCap = 2.0;
constexpr double wheelStep = 0.05;

const juce::Colour overlayZeroLine{0x55ffffff};
const juce::Colour overlayLine{0x22ffffff};
const juce::Colour overlayShadow{0x66000000};
const juce::Colour nodeRing{0xccffffff};
const juce::Colour pillText{0xff101216};
constexpr juce::uint8 pillAlpha = 0xeb;
} // namespace

const std::array<const char*, 10>& EQDisplay::listenedParameterIds()
{
    static const std::array<const char*, 10> ids{
        paramIds::lcFreq,   paramIds::lowFreq,  paramIds::lowGain,  paramIds::mid1Freq, paramIds::mid1Gain,
        paramIds::mid2Freq, paramIds::mid2Gain, paramIds::highFreq, paramIds::highGain, paramIds::hcFreq};
    return ids;
}

std::vector<EQNodeInfo> EQDisplay::makeNodes()
{
    return {
        {paramIds::lcFreq, {}, paramIds::lcQ, Theme::lowCutCol, "LC"},
        {paramIds::lowFreq, paramIds::lowGain, {}, Theme::lowBandCol, "LOW"},
        {paramIds::mid1Freq, paramIds::mid1Gain, paramIds::mid1Q, Theme::mid1Col, "M1"},
        {paramIds::mid2Freq, paramIds::mid2Gain, paramIds::mid2Q, Theme::mid2Col, "M2"},
        {paramIds::highFreq, paramIds::highGain, {}, Theme::highBandCol, "HI"},
        {paramIds::hcFreq, {}, paramIds::hcQ, Theme::highCutCol, "HC"},
    };
}

EQDisplay::EQDisplay (juce::AudioProcessorValueTreeState& tree, dsp::AnalogEQ& equaliser)
    : apvts (tree)
    , eq (equaliser)
    , nodes (makeNodes())
    , clock ([] { return juce::Time::getMillisecondCounter(); })
    , safeThis (this)
{
    for (std::size_t i = 0; i < listened.size(); ++i)
    {
        const auto* id = listenedParameterIds()[i];
        apvts.addParameterListener (id, this);
        listened[i] = apvts.getRawParameterValue (id);
    }
    startTimerHz (20);
}

EQDisplay::~EQDisplay()
{
    stopTimer();
    for (const auto* id : listenedParameterIds())
        apvts.removeParameterListener (id, this);
    endDragGesture();
}

//==============================================================================
// Mappings

juce::Rectangle<float> EQDisplay::plotArea() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (overlayMode)
        return {0.0f, 0.0f, w, h};
    return {6.0f, 6.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, h - 24.0f)};
}

float EQDisplay::frequencyToX (double hz, juce::Rectangle<float> area) noexcept
{
    const double t = (std::log10 (hz) - logLow) / logSpan;
    return area.getX() + static_cast<float> (t * static_cast<double> (area.getWidth()));
}

double EQDisplay::xToFrequency (float x, juce::Rectangle<float> area) noexcept
{
    return std::pow (
        10.0,
        logLow + logSpan * static_cast<double> (x - area.getX()) / static_cast<double> (area.getWidth()));
}

float EQDisplay::levelToY (float db, juce::Rectangle<float> area) noexcept
{
    return area.getBottom() - (db + 24.0f) / 48.0f * area.getHeight();
}

float EQDisplay::yToLevel (float y, juce::Rectangle<float> area) noexcept
{
    return (area.getBottom() - y) / area.getHeight() * 48.0f - 24.0f;
}

float EQDisplay::responseLevel (const dsp::EqSnapshot& design, double hz) noexcept
{
    // |H|^2 as the product of |N(z)|^2 / |D(z)|^2 over the active sections, with
    // z^-1 = e^(-jw), w = 2 pi f / rate: one cosine and sine per frequency for all sections.
    const double w = 2.0 * std::numbers::pi * hz / design.rate;
    const double c1 = std::cos (w);
    const double s1 = std::sin (w);
    const double c2 = c1 * c1 - s1 * s1;
    const double s2 = 2.0 * s1 * c1;
    double power = 1.0;
    for (int band = 0; band < dsp::EqSnapshot::numBands; ++band)
    {
        const auto b = static_cast<std::size_t> (band);
        if (design.bypass[b])
            continue;
        const int count = std::clamp (design.numStages[b], 0, dsp::EqSnapshot::maxStages);
        for (int k = 0; k < count; ++k)
        {
            const auto& s = design.coeffs[b][static_cast<std::size_t> (k)];
            const double nr = s.b0 + s.b1 * c1 + s.b2 * c2;
            const double ni = s.b1 * s1 + s.b2 * s2;
            const double dr = 1.0 + s.a1 * c1 + s.a2 * c2;
            const double di = s.a1 * s1 + s.a2 * s2;
            power *= (nr * nr + ni * ni) / (dr * dr + di * di);
        }
    }
    // 20 log10 (max (1e-10, |H|)) = 10 log10 (max (1e-20, |H|^2)).
    return static_cast<float> (10.0 * std::log10 (std::max (1e-20, power)));
}

int EQDisplay::columnsBelowNyquist (const dsp::EqSnapshot& design, juce::Rectangle<float> area) noexcept
{
    if (!(area.getWidth() > 0.0f))
        return 0;
    const int last = static_cast<int> (std::floor (area.getWidth())); // columns 0..last
    const double nyquist = design.rate / 2.0;
    const auto below = [&] (int i)
    { return xToFrequency (area.getX() + static_cast<float> (i), area) < nyquist; };
    // Start from the analytic crossing, then settle on the exact column under the same mapping.
    const double t = (std::log10 (nyquist) - logLow) / logSpan * static_cast<double> (area.getWidth());
    int n = std::isfinite (t)
                ? static_cast<int> (std::clamp (std::ceil (t), 0.0, static_cast<double> (last + 1)))
                : (t > 0 ? last + 1 : 0);
    while (n > 0 && !below (n - 1))
        --n;
    while (n <= last && below (n))
        ++n;
    return n;
}

juce::Path EQDisplay::curvePath (const dsp::EqSnapshot& design, juce::Rectangle<float> area)
{
    juce::Path curve;
    const int n = columnsBelowNyquist (design, area);
    curve.preallocateSpace (3 * n + 3);
    for (int i = 0; i < n; ++i)
    {
        const float x = area.getX() + static_cast<float> (i);
        const float y = levelToY (responseLevel (design, xToFrequency (x, area)), area);
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    return curve;
}

juce::RangedAudioParameter* EQDisplay::parameter (const juce::String& id) const
{
    return id.isEmpty() ? nullptr : apvts.getParameter (id);
}

float EQDisplay::plainValue (const juce::String& id, float fallback) const
{
    if (auto* value = apvts.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);
    return fallback;
}

juce::Point<float> EQDisplay::nodePosition (int index, const dsp::EqSnapshot& design,
                                            juce::Rectangle<float> area) const
{
    const auto& node = nodes[static_cast<std::size_t> (index)];
    const double hz = plainValue (node.freqId, 1000.0f);
    const float x = frequencyToX (hz, area);
    float db = 0.0f;
    if (node.gainId.isNotEmpty())
        db = plainValue (node.gainId, 0.0f);
    else
    {
        // No response above half the rate: such a node sits at the level of the last column below it.
        double at = hz;
        if (!(hz < design.rate / 2.0))
        {
            const int n = columnsBelowNyquist (design, area);
            if (n > 0)
                at = xToFrequency (area.getX() + static_cast<float> (n - 1), area);
        }
        db = responseLevel (design, at);
    }
    return {x, levelToY (db, area)};
}

int EQDisplay::findNearestNode (juce::Point<float> p) const
{
    const auto design = eq.getPublishedSnapshot();
    const auto area = plotArea();
    float best = overlayMode ? hitRadiusOverlay : hitRadiusNormal;
    int result = -1;
    for (int i = 0; i < static_cast<int> (nodes.size()); ++i)
    {
        const auto pos = nodePosition (i, design, area);
        const float d = std::hypot (p.x - pos.x, p.y - pos.y);
        if (d < best)
        {
            best = d;
            result = i;
        }
    }
    return result;
}

//==============================================================================
// Mouse

void EQDisplay::setPlain (juce::RangedAudioParameter* p, double plain)
{
    if (p == nullptr)
        return;
    const float normalised = p->convertTo0to1 (static_cast<float> (plain));
    if (std::isnan (normalised))
        return;
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void EQDisplay::endDragGesture()
{
    for (auto*& p : gestureParams)
    {
        if (p != nullptr)
            p->endChangeGesture();
        p = nullptr;
    }
}

void EQDisplay::mouseDown (const juce::MouseEvent& e)
{
    endDragGesture();
    dragNode = findNearestNode (e.position);
    if (dragNode < 0)
        return;
    // One change gesture per parameter from the press on a node to the release.
    const auto& node = nodes[static_cast<std::size_t> (dragNode)];
    gestureParams = {parameter (node.freqId), parameter (node.gainId)};
    for (auto* p : gestureParams)
        if (p != nullptr)
            p->beginChangeGesture();
}

void EQDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragNode < 0 || dragNode >= static_cast<int> (nodes.size()))
        return;
    const auto area = plotArea();
    const auto& node = nodes[static_cast<std::size_t> (dragNode)];
    // Absolute: the node follows the pointer; the parameter ranges bound where it can go.
    if (area.getWidth() > 0.0f)
        setPlain (parameter (node.freqId), xToFrequency (e.position.x, area));
    if (area.getHeight() > 0.0f)
        setPlain (parameter (node.gainId), yToLevel (e.position.y, area));
}

void EQDisplay::mouseUp (const juce::MouseEvent&)
{
    endDragGesture();
    dragNode = -1;
}

void EQDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int index = findNearestNode (e.position);
    if (index < 0)
        return;
    auto* q = parameter (nodes[static_cast<std::size_t> (index)].qId);
    if (q == nullptr)
        return;

    const juce::uint32 now = clock();
    const juce::uint32 dt = now - lastWheelMs; // unsigned: wraps with the counter
    lastWheelMs = now;

    double m = wheelSlowFactor;
    for (const auto& step : wheelSteps)
        if (dt < step.belowMs)
        {
            m = step.factor;
            break;
        }
    if (wheel.isSmooth)
        m = std::min (m, wheelSmoothCap);

    // Normalised units: the step's size in Q follows the range's skew.
    const double next =
        static_cast<double> (q->getValue()) + static_cast<double> (wheel.deltaY) * wheelStep * m;
    if (std::isnan (next))
        return;
    q->beginChangeGesture();
    q->setValueNotifyingHost (static_cast<float> (juce::jlimit (0.0, 1.0, next)));
    q->endChangeGesture();
}

bool EQDisplay::hitTest (int x, int y)
{
    if (!overlayMode)
        return true;
    return findNearestNode ({static_cast<float> (x), static_cast<float> (y)}) >= 0;
}

//==============================================================================
// Timer and listener

std::array<float, 10> EQDisplay::listenedValues() const
{
    std::array<float, 10> values{};
    for (std::size_t i = 0; i < listened.size(); ++i)
        values[i] = listened[i] != nullptr ? listened[i]->load (std::memory_order_relaxed) : 0.0f;
    return values;
}

void EQDisplay::measureAnalyser (std::vector<float>& heights) const
{
    heights.clear();
    if (renderer == nullptr || !renderer->settings.enabled)
        return;
    using mirrak::juce_adapter::SpectrumRenderer;
    const int n = SpectrumRenderer::columnCount (plotArea().getWidth());
    // A column is a bin's level, the largest of several or a blend of two (smoothed: a mean of
    // powers), never above the loudest bin, and the peak trace is never below the live one: with
    // every peak bin at -90 dB or below, every column is drawn at the bottom.
    const auto& peaks = renderer->analyser.peakDb;
    if (!peaks.empty() && *std::max_element (peaks.begin(), peaks.end()) <= -90.0f)
    {
        heights.assign (2 * static_cast<std::size_t> (n), 0.0f);
        return;
    }
    renderer->computeColumns (n, 20.0f, 30000.0f);
    for (const auto* trace : {&renderer->columns, &renderer->peakColumns})
        for (const float db : *trace)
            heights.push_back (SpectrumRenderer::levelFraction (db));
}

void EQDisplay::timerCallback()
{
    if (!visibility::isShowing (*this))
        return;
    const bool analyser = renderer != nullptr && renderer->settings.enabled;
    if (analyser)
    {
        const int period = getTimerInterval();
        const int perSecond = period > 0 ? 1000 / period : 30;
        renderer->update (1.0f / static_cast<float> (std::max (1, perSecond)));
    }
    // Under an opaque page nothing of the display shows; closing the page repaints what it covered.
    if (visibility::isCovered (*this))
        return;

    if (!shown.valid || eq.getPublishedSnapshot() != shown.design || listenedValues() != shown.parameters)
    {
        repaint();
        return;
    }
    if (!analyser)
        return;
    // A spectrogram scrolls on every step; the other modes change only with their drawn heights.
    measureAnalyser (analyserNow);
    if (renderer->settings.mode == 3 || renderer->settings != shown.analyserSettings
        || analyserNow != shown.analyserHeights)
        repaint (plotArea().getSmallestIntegerContainer());
}

void EQDisplay::parameterChanged (const juce::String&, float)
{
    // Any thread: only the safe pointer (made on the message thread) is copied into the posted call.
    auto target = safeThis;
    juce::MessageManager::callAsync (
        [target]
        {
            if (auto* display = target.getComponent())
                display->repaint();
        });
}

//==============================================================================
// Painting

void EQDisplay::paint (juce::Graphics& g)
{
    // One copy of the published design for every point and node of this picture.
    const auto design = eq.getPublishedSnapshot();
    if (overlayMode)
        paintOverlay (g, design);
    else
        paintNormal (g, design);

    ++paints;
    // Only a paint of the whole display (or of the whole plot, for the analyser) shows everything
    // as it now stands; after a partial one the timer still compares with the last whole picture.
    const auto clip = g.getClipBounds();
    if (clip.contains (getLocalBounds()))
    {
        shown.valid = true;
        shown.design = design;
        shown.parameters = listenedValues();
    }
    if (renderer != nullptr && clip.contains (plotArea().getSmallestIntegerContainer()))
    {
        shown.analyserSettings = renderer->settings;
        measureAnalyser (shown.analyserHeights);
    }
}

void EQDisplay::paintScope (juce::Graphics& g, juce::Rectangle<float> area) const
{
    using mirrak::juce_adapter::boldFont;
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Theme::scopeBg);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (Theme::scopeOutline);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

    g.setColour (Theme::gridMinor);
    if (area.getHeight() > 0.0f)
        for (const double hz : gridFrequencies)
            g.fillRect (
                juce::Rectangle<float> (static_cast<float> (static_cast<int> (frequencyToX (hz, area))),
                                        area.getY(), 1.0f, area.getHeight()));
    if (area.getWidth() > 0.0f)
    {
        const auto row = [&] (float db)
        {
            return juce::Rectangle<float> (area.getX(),
                                           static_cast<float> (static_cast<int> (levelToY (db, area))),
                                           area.getWidth(), 1.0f);
        };
        for (int k = 1; k <= 7; ++k)
            g.fillRect (row (-24.0f + 6.0f * static_cast<float> (k)));
        g.setColour (Theme::gridMajor);
        g.fillRect (row (0.0f));
    }

    g.setColour (Theme::gridText);
    g.setFont (boldFont (10.5f));
    const int labelY = static_cast<int> (area.getBottom()) + 3;
    for (const double hz : gridFrequencies)
    {
        const auto text =
            hz < 1000.0 ? juce::String (static_cast<int> (hz)) : juce::String (hz / 1000.0, 1) + "k";
        const int x = static_cast<int> (frequencyToX (hz, area));
        g.drawText (text, juce::Rectangle<int> (x - 18, labelY, 36, 13), juce::Justification::centred, true);
    }
}

void EQDisplay::paintNormal (juce::Graphics& g, const dsp::EqSnapshot& design)
{
    const auto area = plotArea();

    // The scope, its grid and labels: fixed colours, so the layer is drawn again only for a new
    // size or place on the device.
    ScopeKey key{getWidth(),
                 getHeight(),
                 {Theme::scopeBg.getARGB(), Theme::scopeOutline.getARGB(), Theme::gridMinor.getARGB(),
                  Theme::gridMajor.getARGB(), Theme::gridText.getARGB()},
                 {}};
    if (paintBackdrop)
    {
        const auto palette = Theme::palette();
        for (std::size_t i = 0; i < palette.size(); ++i)
            key.palette[i] = palette[i].getARGB();
    }
    // The analyser's area: the renderer clips to it rounded to whole units.
    const juce::Rectangle<int> clipArea (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                         juce::roundToInt (area.getWidth()),
                                         juce::roundToInt (area.getHeight()));
    const bool analyser = renderer != nullptr && renderer->settings.enabled;
    const auto paintLayer = [this, area] (juce::Graphics& l)
    {
        if (paintBackdrop)
            paintBackdrop (l);
        paintScope (l, area);
    };
    // The layer is kept only over a backdrop: then it is opaque, and drawing it from its image
    // gives exactly the pixels of drawing it straight (over whatever lies beneath, its rounded
    // corners would blend once more).
    bool layered = false;
    if (paintBackdrop)
    {
        // Where the analyser's pixels go, the scope layer need not be drawn.
        juce::Graphics::ScopedSaveState saved (g);
        if (analyser && scopeLayer.wouldUseImage (g, getLocalBounds().toFloat(), key))
            g.excludeClipRegion (clipArea);
        layered = scopeLayer.draw (g, getLocalBounds().toFloat(), key, paintLayer);
    }
    else
    {
        paintScope (g, area);
    }

    // The analyser, drawn over a copy of the scope layer's pixels under the plot (opaque there),
    // within the renderer's clip: what drawing it straight over the scope gives, pixel for pixel.
    if (analyser)
    {
        if (layered)
        {
            const auto& scope = scopeLayer.getPlacement();
            const auto plot = devicepixels::place (scope.device, clipArea.toFloat());
            const auto& p = plot.pixels;
            if (auto onto = devicepixels::reachArgb (g, plot))
            {
                // Straight onto the pixels g draws on, within its clip: the same pixels as the
                // copy below, without the copy.
                if (!onto->area.isEmpty())
                {
                    devicepixels::copyPixels (scopeLayer.getImage(), scope.pixels.getPosition(), onto->image,
                                              {}, onto->area);
                    renderer->paintInto (onto->image, plot.device, area, onto->area);
                }
            }
            else if (p.getX() >= 0 && p.getY() >= 0 && !p.isEmpty())
            {
                // Through the device transform itself, on the device-addressed scratch image.
                auto& scratch = devicepixels::deviceScratch (p);
                devicepixels::copyPixels (scopeLayer.getImage(), scope.pixels.getPosition(), scratch, {});
                renderer->paintInto (scratch, plot.device, area);
                devicepixels::drawAt (g, scratch.getClippedImage (p), plot);
            }
            else if (!p.isEmpty())
            {
                if (plotImage.getWidth() != p.getWidth() || plotImage.getHeight() != p.getHeight())
                    plotImage = juce::Image (juce::Image::ARGB, p.getWidth(), p.getHeight(), false,
                                             juce::SoftwareImageType());
                devicepixels::copyPixels (scopeLayer.getImage(), scope.pixels.getPosition(), plotImage,
                                          p.getPosition());
                renderer->paintInto (plotImage, plot.toImage, area);
                devicepixels::drawAt (g, plotImage, plot);
            }
        }
        else
        {
            renderer->paint (g, area);
        }
    }

    paintForeground (g, area, design, analyser && layered);
}

void EQDisplay::paintForeground (juce::Graphics& g, juce::Rectangle<float> area,
                                 const dsp::EqSnapshot& design, bool overMovingPixels)
{
    const auto paintCurve = [this, area, &design] (juce::Graphics& l)
    {
        if (overlayMode)
            paintOverlayCurve (l, area, design);
        else
            paintNormalCurve (l, area, design);
    };
    if (!overMovingPixels)
    {
        paintCurve (g);
        return;
    }
    // Over pixels that change from frame to frame (the analyser), the curve, its fill and the
    // nodes come from an image while the design and the nodes hold still.
    ForegroundKey key{getWidth(),
                      getHeight(),
                      overlayMode,
                      design,
                      listenedValues(),
                      {Theme::curveFill.getARGB(), Theme::curveStroke.getARGB(), Theme::gridText.getARGB()}};
    for (std::size_t i = 0; i < nodes.size() && i < 6; ++i)
        key.nodeColours[i] = nodes[i].colour.getARGB();
    foreground.draw (g, getLocalBounds().toFloat(), key, paintCurve);
}

void EQDisplay::paintNormalCurve (juce::Graphics& g, juce::Rectangle<float> area,
                                  const dsp::EqSnapshot& design) const
{
    const auto curve = curvePath (design, area);
    const int n = columnsBelowNyquist (design, area);
    if (n > 0)
    {
        // The fill lies between the curve and the 0 dB line.
        const float y0 = area.getY() + area.getHeight() / 2.0f;
        auto fill = curve;
        fill.lineTo (area.getX() + static_cast<float> (n - 1), y0);
        fill.lineTo (area.getX(), y0);
        fill.closeSubPath();
        g.setColour (Theme::curveFill);
        g.fillPath (fill);
        g.setColour (Theme::curveStroke);
        g.strokePath (curve,
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    drawNodes (g, area, design);
}

void EQDisplay::paintOverlay (juce::Graphics& g, const dsp::EqSnapshot& design)
{
    // The page's analyser moves beneath it on every frame.
    paintForeground (g, plotArea(), design, true);
}

void EQDisplay::paintOverlayCurve (juce::Graphics& g, juce::Rectangle<float> area,
                                   const dsp::EqSnapshot& design) const
{
    using mirrak::juce_adapter::boldFont;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    g.setFont (boldFont (9.0f));

    for (const int db : {24, 12, 0, -12, -24})
    {
        const float y = h - (static_cast<float> (db) + 24.0f) / 48.0f * h;
        juce::RectangleList<float> dashes;
        for (int x = 0; static_cast<float> (x) < w; x += 8)
            dashes.addWithoutMerging ({static_cast<float> (x), y, 4.0f, 1.0f});
        g.setColour (db == 0 ? overlayZeroLine : overlayLine);
        g.fillRectList (dashes);
        g.setColour (Theme::gridText);
        const auto text = (db > 0 ? "+" : "") + juce::String (db) + " dB EQ";
        g.drawText (text, juce::Rectangle<int> (getWidth() - 64, static_cast<int> (y) - 12, 62, 11),
                    juce::Justification::centredRight, true);
    }

    const auto curve = curvePath (design, area);
    if (!curve.isEmpty())
    {
        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered;
        g.setColour (overlayShadow);
        g.strokePath (curve, juce::PathStrokeType (3.5f, joint, juce::PathStrokeType::butt));
        g.setColour (Theme::curveStroke);
        g.strokePath (curve, juce::PathStrokeType (1.8f, joint, juce::PathStrokeType::butt));
    }

    drawNodes (g, area, design);
}

void EQDisplay::drawNodes (juce::Graphics& g, juce::Rectangle<float> area) const
{
    drawNodes (g, area, eq.getPublishedSnapshot());
}

void EQDisplay::drawNodes (juce::Graphics& g, juce::Rectangle<float> area,
                           const dsp::EqSnapshot& design) const
{
    const auto font = mirrak::juce_adapter::boldFont (10.0f);
    for (int i = 0; i < static_cast<int> (nodes.size()); ++i)
    {
        const auto& node = nodes[static_cast<std::size_t> (i)];
        const auto pos = nodePosition (i, design, area);
        const juce::Rectangle<float> dot (pos.x - 6.0f, pos.y - 6.0f, 12.0f, 12.0f);
        g.setColour (node.colour);
        g.fillEllipse (dot);
        g.setColour (nodeRing);
        g.drawEllipse (dot, 1.0f);

        // The pill floats 22 px above the dot, its centre never nearer than 9 px to the top.
        g.setFont (font);
        const float w = mirrak::juce_adapter::textWidth (font, node.label) + 10.0f;
        const float cy = std::max (pos.y - 22.0f, area.getY() + 9.0f);
        const juce::Rectangle<float> pill (pos.x - w / 2.0f, cy - 7.0f, w, 14.0f);
        g.setColour (node.colour.withAlpha (pillAlpha));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (pillText);
        g.drawText (node.label, pill, juce::Justification::centred, true);
    }
}
