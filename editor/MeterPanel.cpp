#include "editor/MeterPanel.h"

#include "editor/MeterFaceParts.h"
#include "editor/Theme.h"
#include "editor/Visibility.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tickSeconds = 1.0f / 30.0f;
constexpr float releasePerTick = 24.0f * tickSeconds;  // 0.80000007 dB in single precision
constexpr float holdFallPerTick = 12.0f * tickSeconds; // 0.40000004 dB
constexpr float holdSeconds = 1.5f;
constexpr float silenceDb = -99.0f;
constexpr int historyLength = 90;
// Needle: an RMS of -18 dBFS (0.12589) sits at 0 VU (0.7079 of the scale); a critically damped
// second-order follower with natural frequency 14 / s, advanced exactly over one tick.
constexpr double rmsAtZeroVu = 0.12589;
constexpr double zeroVuFraction = 0.7079;
constexpr double needleOmega = 14.0;
constexpr double needleDt = static_cast<double> (1.0f / 30.0f); // 0.03333333507180214
const double needleDecay = std::exp (-14.0 * (1.0 / 30.0));     // 0.6270890700106089

float levelDb (float linear) noexcept
{
    return linear > 0.00001f ? 20.0f * std::log10 (linear) : silenceDb;
}
} // namespace

const std::array<MeterPanel::Face, 16> MeterPanel::faces{{
    {0, "cream", "VU needle, cream face", false},
    {1, "black", "VU needle, black amber face", false},
    {14, "ppm", "PPM needle (1-7 scale)", false},
    {15, "ladder", "Stereo LED ladders", false},
    {13, "flat", "Flat bars (clean, no glow)", false},
    {2, "arc", "Segmented arc (digital)", false},
    {3, "fan", "Vector fan (phosphor)", false},
    {4, "wedge", "80s dash: bar-graph wedge", true},
    {5, "mountains", "80s dash: green vector mountains (L/R)", true},
    {6, "lcd", "80s dash: orange LCD panel", true},
    {7, "gauge", "80s dash: arc gauge with scale", true},
    {8, "columns", "80s dash: colour bar columns (L/R)", true},
    {9, "neonbars", "Cyberpunk: neon bars", true},
    {10, "hexring", "Cyberpunk: hex ring", true},
    {11, "scope", "Cyberpunk: glitch scope", true},
    {12, "chassis", "Cyberpunk: yellow chassis", true},
}};

int MeterPanel::faceIdForKey (const juce::String& key)
{
    for (const auto& face : faces)
        if (key == face.key)
            return face.id;
    return 0;
}

MeterPanel::MeterPanel (CorvaneProcessor& p)
    : processor (p)
{
    setTooltip ("Output level. Click the CLIP lamp to reset it.");
    startTimerHz (30);
}

MeterPanel::~MeterPanel()
{
    stopTimer();
}

void MeterPanel::timerCallback()
{
    if (visibility::isShowing (*this))
        tick();
}

void MeterPanel::tick()
{
    // 1. Take both records, word by word (input left, input right, output left, output right).
    const auto inL = processor.inputMeter.take (0);
    const auto inR = processor.inputMeter.take (1);
    const auto outTake = std::array{processor.outputMeter.take (0), processor.outputMeter.take (1)};

    // A non-finite sample must not freeze the meter: a non-finite peak counts as full scale for
    // this tick (the lamp latches), a non-finite mean square as silence.
    auto peakOf = [] (float p) { return std::isfinite (p) ? p : 1.0f; };
    const float inPeak[2]{peakOf (inL.peak), peakOf (inR.peak)};
    const float outPeak[2]{peakOf (outTake[0].peak), peakOf (outTake[1].peak)};

    // 2. Levels.
    const float inLevel[2]{levelDb (inPeak[0]), levelDb (inPeak[1])};
    const float outLevel[2]{levelDb (outPeak[0]), levelDb (outPeak[1])};

    // 3. Ballistics: instant attack, 24 dB/s release.
    auto follow = [] (float& shown, float level)
    { shown = level >= shown ? level : std::max (shown - releasePerTick, level); };
    follow (inDb[0], inLevel[0]);
    follow (outDb[0], outLevel[0]);
    follow (inDb[1], inLevel[1]);
    follow (outDb[1], outLevel[1]);

    // 4. Clip latch.
    if (outPeak[0] >= 0.999f || outPeak[1] >= 0.999f)
        clipLatched = true;

    // 5. Peak hold of the output: 1.5 s, then 12 dB/s.
    const float loudest = std::max (outLevel[0], outLevel[1]);
    if (loudest >= holdDb)
    {
        holdDb = loudest;
        holdTime = holdSeconds;
    }
    else
    {
        holdTime -= tickSeconds;
        if (holdTime <= 0.0f)
            holdDb = std::max (holdDb - holdFallPerTick, silenceDb);
    }

    // 6. RMS of the output.
    float meanSquare[2];
    for (int c = 0; c < 2; ++c)
    {
        const auto ms = static_cast<float> (outTake[static_cast<std::size_t> (c)].meanSquare());
        meanSquare[c] = std::isfinite (ms) ? ms : 0.0f;
    }
    const float rms = std::sqrt (std::max (0.0f, (meanSquare[0] + meanSquare[1]) / 2.0f));
    rmsDb = levelDb (rms);

    // 7. Needle.
    const double target = juce::jlimit (0.0, 1.0, static_cast<double> (rms) / rmsAtZeroVu * zeroVuFraction);
    const double d = needle - target;
    const double k = needleOmega * d + needleVelocity;
    needle = (k * needleDt + d) * needleDecay + target;
    needleVelocity = (needleVelocity - needleOmega * k * needleDt) * needleDecay;

    // 8. Animation clock.
    clock += tickSeconds;

    // 9. Fractions and history.
    for (int c = 0; c < 2; ++c)
        channelFraction[c] = juce::jlimit (0.0f, 1.0f, (outDb[c] + 48.0f) / 48.0f);
    peakFraction = std::max (channelFraction[0], channelFraction[1]);
    history.add (peakFraction);
    if (history.size() > historyLength)
        history.remove (0);

    // 10. Repaint only when the shown values moved.
    const float signature = static_cast<float> (needle) * 100.0f + inDb[0] + inDb[1] + outDb[0] + outDb[1]
                            + holdDb + (clipLatched ? 1000.0f : 0.0f);
    if (std::abs (signature - lastSignature) > 0.05f)
    {
        lastSignature = signature;
        ++tickRepaintCount;
        // Under an opaque page nothing of the panel shows; closing the page repaints what it covered.
        if (!visibility::isCovered (*this))
            repaint();
    }
}

void MeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const juce::Point<float> lamp (static_cast<float> (getWidth()) - 20.0f, 52.0f);
    if (e.position.getDistanceFrom (lamp) < 14.0f)
    {
        clipLatched = false;
        repaint();
    }
}

void MeterPanel::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    const float F = std::max (W - 140.0f, 120.0f);
    const float R = 12.0f + F + 10.0f;

    // Plate, titles and labels: drawn again only for a new size, place, palette or finish.
    StaticKey key{getWidth(), getHeight(), {}, Theme::panelFinish, faceId == 0 || faceId == 1 ? faceId : -1};
    const auto palette = Theme::palette();
    for (std::size_t i = 0; i < palette.size(); ++i)
        key.palette[i] = palette[i].getARGB();
    // Kept only over a backdrop, where the layer is opaque and its image gives exactly the pixels
    // of drawing it straight.
    bool layered = false;
    if (paintBackdrop)
        layered = staticLayer.draw (g, getLocalBounds().toFloat(), key,
                                    [this, W, H, R] (juce::Graphics& l)
                                    {
                                        paintBackdrop (l);
                                        paintStatic (l, W, H, R);
                                    });
    else
        paintStatic (g, W, H, R);

    paintFace (g, F);
    // The needle faces keep to their face; the others may draw into the bars' area beneath them.
    if (!layered || (faceId != 0 && faceId != 1) || !paintKeptBars (g, W, R, key))
        paintBars (g, W, R);

    const juce::String readout = holdDb > -90.0f ? juce::String (holdDb, 1) : juce::String ("--");
    mirrak::juce_adapter::meters::drawSevenSegment (g, {R, 44.0f, W - 42.0f - R, 26.0f}, readout,
                                                    juce::Colour (0xff39ff7a), true);

    paintClipLamp (g, W);
}

void MeterPanel::paintStatic (juce::Graphics& g, float W, float H, float R) const
{
    using mirrak::juce_adapter::boldFont;
    using mirrak::juce_adapter::plainFont;
    mirrak::juce_adapter::drawPanel (g, {1.0f, 1.0f, std::max (0.0f, W - 2.0f), std::max (0.0f, H - 2.0f)},
                                     Theme::panelTop, Theme::panelBottom, Theme::panelFinish);
    g.setColour (Theme::faceAccent.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.fillRect (10.0f, 10.0f, 3.0f, 15.0f);

    g.setColour (Theme::textDark);
    g.setFont (boldFont (11.5f));
    g.drawText ("LEVEL", juce::Rectangle<float> (18.0f, 8.0f, 100.0f, 20.0f),
                juce::Justification::centredLeft, true);
    g.setColour (Theme::textMid);
    g.setFont (plainFont (9.0f));
    g.drawText ("OUTPUT RMS / PEAK", juce::Rectangle<float> (18.0f, 27.0f, 140.0f, 14.0f),
                juce::Justification::centredLeft, true);

    // The labels beside the bars, under the readout and under the lamp: none of them meets what
    // the ticks change (face, bars, readout, lamp), so they belong to this layer.
    const int rowX = static_cast<int> (R);
    g.setColour (Theme::textMid);
    g.setFont (boldFont (8.0f));
    g.drawText ("IN", rowX, 86, 22, 12, juce::Justification::centredLeft, true);
    g.drawText ("OUT", rowX, 103, 24, 12, juce::Justification::centredLeft, true);
    g.drawText ("PEAK dBFS", rowX, 71, static_cast<int> (W - 42.0f - R), 11, juce::Justification::centred,
                true);

    // The lamp's caption, in the colour the lamp's highlight leaves set.
    g.setColour (juce::Colour (0x66ffffff));
    g.drawText ("CLIP", static_cast<int> (W) - 38, 63, 36, 11, juce::Justification::centred, true);

    // A needle face's dial (paintFace draws its needle and glass over it).
    if (faceId == 0 || faceId == 1)
    {
        using mirrak::juce_adapter::meters::VuFace;
        const float F = std::max (W - 140.0f, 120.0f);
        mirrak::juce_adapter::meters::drawVuFace (g,
                                                  {meterface::faceX, meterface::faceY, F, meterface::faceH},
                                                  faceId == 0 ? VuFace::Cream : VuFace::Black);
    }
}

namespace
{
// The top edges of the four bar rows in drawing order: input left, output left, input right,
// output right.
constexpr std::array<float, 4> barRowY{87.0f, 104.0f, 93.5f, 110.5f};
// Rows 0 and 2 (input) and rows 1 and 3 (output) overlap with their glows; the two pairs do not
// meet: each pair's area, lit glows included, lies within these bands of the panel.
constexpr std::array<std::array<int, 2>, 2> barGroupRows{{{0, 2}, {1, 3}}};
constexpr std::array<std::array<float, 2>, 2> barGroupBands{{{85.0f, 100.5f}, {102.0f, 117.5f}}};
constexpr std::size_t keptBarPictures = 16;

// The bars' 18 segments across a panel of width W with rows from R: the first segment's left
// edge and the segments' width (1.5 apart).
struct BarSegments
{
    float x0, s;
};
BarSegments barSegments (float W, float R) noexcept
{
    return {R + 22.0f, (W - 12.0f - R - 22.0f - 25.5f) / 18.0f};
}
} // namespace

std::array<std::uint32_t, 4> MeterPanel::barMasks() const
{
    const float levels[4]{inDb[0], outDb[0], inDb[1], outDb[1]};
    const float marks[4]{inDb[0], holdDb, inDb[1], holdDb};
    std::array<std::uint32_t, 4> masks{};
    for (std::size_t r = 0; r < 4; ++r)
    {
        const float markPosition =
            std::isfinite (marks[r]) ? juce::jlimit (0.0f, 1.0f, (marks[r] + 48.0f) / 48.0f) : 0.0f;
        const int markIndex = static_cast<int> (std::floor (17.0f * markPosition + 0.5f));
        for (int i = 0; i < 18; ++i)
        {
            const float t = -48.0f + static_cast<float> (i + 1) * 48.0f / 18.0f;
            if (levels[r] >= t - 4.0f / 3.0f || i == markIndex)
                masks[r] |= 1u << i;
        }
    }
    return masks;
}

void MeterPanel::paintBars (juce::Graphics& g, float W, float R) const
{
    const auto masks = barMasks();
    for (int r = 0; r < 4; ++r)
        paintBarRow (g, W, R, r, masks[static_cast<std::size_t> (r)]);
}

bool MeterPanel::paintKeptBars (juce::Graphics& g, float W, float R, const StaticKey& key)
{
    const auto device = devicepixels::deviceTransform (g);
    if (!device)
        return false;
    const auto [x0, s] = barSegments (W, R);
    const float left = x0 - 2.0f, right = x0 + 17.0f * (s + 1.5f) + s + 2.0f;
    if (!(right > left))
        return false;
    const auto masks = barMasks();
    const auto& under = staticLayer.getPlacement();
    for (std::size_t group = 0; group < 2; ++group)
    {
        const auto& band = barGroupBands[group];
        const auto place = devicepixels::place (*device, {left, band[0], right - left, band[1] - band[0]});
        const auto& p = place.pixels;
        if (p.getX() < 0 || p.getY() < 0 || p.isEmpty())
            return false;
        auto& kept = keptBars[group];
        if (!(kept.key == key) || !kept.place.sameUpToWholePixels (place))
        {
            kept.pictures.clear();
            kept.key = key;
        }
        kept.place = place;
        const auto rows = barGroupRows[group];
        const auto pattern = static_cast<std::uint64_t> (masks[static_cast<std::size_t> (rows[0])]) << 32
                             | masks[static_cast<std::size_t> (rows[1])];
        auto found = std::find_if (kept.pictures.begin(), kept.pictures.end(),
                                   [pattern] (const KeptBars::Picture& k) { return k.pattern == pattern; });
        if (found == kept.pictures.end())
        {
            // The pair drawn through the device transform over the static layer's pixels, on the
            // device-addressed scratch: exactly what drawing them straight over that layer gives.
            if (kept.pictures.size() < keptBarPictures)
                found = kept.pictures.emplace (kept.pictures.end());
            else
                found = std::min_element (kept.pictures.begin(), kept.pictures.end(),
                                          [] (const KeptBars::Picture& a, const KeptBars::Picture& b)
                                          { return a.lastUse < b.lastUse; });
            auto& scratch = devicepixels::deviceScratch (p);
            devicepixels::copyPixels (staticLayer.getImage(), under.pixels.getPosition(), scratch, {}, p);
            {
                juce::Graphics d (scratch);
                d.reduceClipRegion (p);
                d.addTransform (place.device);
                for (const int r : rows)
                    paintBarRow (d, W, R, r, masks[static_cast<std::size_t> (r)]);
            }
            found->pattern = pattern;
            if (found->image.getWidth() != p.getWidth() || found->image.getHeight() != p.getHeight())
                found->image = juce::Image (juce::Image::ARGB, p.getWidth(), p.getHeight(), false,
                                            juce::SoftwareImageType());
            devicepixels::copyPixels (scratch, {}, found->image, p.getPosition());
        }
        found->lastUse = ++kept.uses;
        devicepixels::drawAt (g, found->image, place);
    }
    return true;
}

void MeterPanel::paintBarRow (juce::Graphics& g, float W, float R, int row, std::uint32_t lit)
{
    const auto [x0, s] = barSegments (W, R);
    const float y = barRowY[static_cast<std::size_t> (row)];
    for (int i = 0; i < 18; ++i)
    {
        const float t = -48.0f + static_cast<float> (i + 1) * 48.0f / 18.0f;
        const juce::Colour colour (t > -3.0f ? 0xffe5382au : t > -12.0f ? 0xfff0b323u : 0xff3ccf5au);
        const float x = x0 + static_cast<float> (i) * (s + 1.5f);
        if ((lit >> i) & 1u)
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x47)));
            g.fillRoundedRectangle (x - 1.2f, y - 1.2f, std::max (s + 2.4f, 0.0f), 7.4f, 2.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (x, y, s, 5.0f, 1.2f);
        }
        else
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x24)));
            g.fillRoundedRectangle (x, y, s, 5.0f, 1.2f);
        }
    }
}

void MeterPanel::paintClipLamp (juce::Graphics& g, float W) const
{
    const float cx = W - 20.0f;
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillEllipse (cx - 7.0f, 45.0f, 14.0f, 14.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bec0), cx - 5.5f, 46.5f,
                                             juce::Colour (0xff3a3f42), cx + 5.5f, 57.5f, false));
    g.fillEllipse (cx - 6.5f, 45.5f, 13.0f, 13.0f);
    juce::Colour inner (0xff861f19), outer (0xff6a1814);
    if (clipLatched)
    {
        g.setColour (juce::Colour (0x4cff3b30));
        g.fillEllipse (cx - 11.0f, 41.0f, 22.0f, 22.0f);
        inner = juce::Colour (0xffff8b85);
        outer = juce::Colour (0xffd43128);
    }
    g.setGradientFill (juce::ColourGradient (inner, cx - 1.65f, 49.8f, outer, cx + 5.5f, 57.5f, true));
    g.fillEllipse (cx - 5.5f, 46.5f, 11.0f, 11.0f);
    g.setColour (juce::Colour (0x66ffffff));
    g.fillEllipse (cx - 3.025f, 47.875f, 4.4f, 2.475f);
}
