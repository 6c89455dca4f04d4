/*
 * Draws three kinds of level display with plain graphics calls: a needle meter, a seven-segment
 * readout and an LED column. Every size is worked out from the rectangle passed in, and nothing is
 * remembered between calls, so ballistics and peak hold must already be in the values handed over.
 * The needle meter is drawn in two layers, face and then needle with glass, which fit together
 * because both derive their layout from the same VuGeometry and so need the same area. Within each
 * display the painting order matters, as shadows and glows lie under the parts they belong to.
 */
#include "mirrak/juce_adapter/meters/MeterDrawing.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirrak::juce_adapter::meters
{
namespace
{
juce::ColourGradient verticalGradient (juce::Colour c1, float y1, juce::Colour c2, float y2, float x)
{
    // Both end points share x, which makes the gradient purely vertical; any x would give the same
    // picture.
    return juce::ColourGradient (c1, x, y1, c2, x, y2, false);
}

// Direction of an angle measured from straight up, clockwise positive (screen y points down).
juce::Point<float> direction (float a) noexcept
{
    return {std::sin (a), -std::cos (a)};
}

struct VuColours
{
    juce::uint32 faceTop, faceBottom, scale, redZone, needle;
};

constexpr VuColours creamColours{0xFFF8EECEu, 0xFFD4C07Eu, 0xFF1C1812u, 0xFFC0281Cu, 0xFF0E0C09u};
constexpr VuColours blackColours{0xFF2D261Au, 0xFF0A0907u, 0xFFFFB347u, 0xFFFF6A3Au, 0xFFFF8E2Bu};
} // namespace

namespace
{
// The face inside the bezel and the scale's pivot, radius and sweep for a meter filling area.
struct VuGeometry
{
    // The constructor computes pivot, radius and halfSweep from these four, and members are
    // initialised in declaration order, so they must stay declared first. For an area of 207 x 107
    // the face is 200 x 100, the radius 155 and the half sweep 0.43 x 200 / 155 = 0.555 rad, under
    // the 0.62 cap.
    float fx, fy, fw, fh;
    juce::Point<float> pivot;
    float radius, halfSweep;

    explicit VuGeometry (juce::Rectangle<float> area)
        : fx (area.getX() + 3.5f)
        , fy (area.getY() + 3.5f)
        , fw (std::max (area.getWidth() - 7.0f, 0.0f))
        , fh (std::max (area.getHeight() - 7.0f, 0.0f))
        // The pivot sits 0.85 fh below the face's bottom edge, so the scale arc (radius 1.55 fh)
        // tops out at 0.3 fh; the half sweep fits 0.43 fw of arc on each side, at most 0.62 rad.
        , pivot (fx + fw / 2.0f, fy + 1.85f * fh)
        , radius (1.55f * fh)
        , halfSweep (radius > 0.0f ? std::min (0.43f * fw / radius, 0.62f) : 0.62f)
    {
    }

    juce::Rectangle<float> face() const { return {fx, fy, fw, fh}; }
    // Maps a fraction of the scale to an angle: 0 is the left end, 0.5 straight up, 1 the right
    // end. The clamp keeps needle and marks on the arc for values outside that range.
    float angleOf (float f) const { return -halfSweep + 2.0f * halfSweep * std::clamp (f, 0.0f, 1.0f); }
    juce::Point<float> onScale (float r, float a) const { return pivot + direction (a) * r; }
};

const VuColours& coloursOf (VuFace face)
{
    // Any face other than Black gets the cream colours. The reference is to a namespace constant,
    // so it stays valid after the call.
    return face == VuFace::Black ? blackColours : creamColours;
}
} // namespace

void drawVuFace (juce::Graphics& g, juce::Rectangle<float> area, VuFace face)
{
    const auto& scheme = coloursOf (face);
    const juce::Colour faceTop (scheme.faceTop), faceBottom (scheme.faceBottom), scaleColour (scheme.scale),
        redZone (scheme.redZone);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const VuGeometry v (area);
    const float fx = v.fx, fy = v.fy, fw = v.fw, fh = v.fh;

    g.setColour (juce::Colour (0xFF08090Au));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0x35FFFFFFu));
    g.drawHorizontalLine (static_cast<int> (y + h - 1.0f), x + 2.0f, x + w - 2.0f);

    const auto faceArea = v.face();
    g.setGradientFill (verticalGradient (faceTop, fy, faceBottom, fy + fh, fx));
    g.fillRoundedRectangle (faceArea, 2.5f);

    {
        // The clip holds the square-cornered shadow strip and the scale inside the rounded face.
        // It has to end with this block, since the bezel outline drawn afterwards lies outside the
        // face and would be cut away.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path faceClip;
        faceClip.addRoundedRectangle (faceArea, 2.5f);
        g.reduceClipRegion (faceClip);

        g.setGradientFill (
            verticalGradient (juce::Colour (0x55000000u), fy, juce::Colour (0x00000000u), fy + 9.0f, fx));
        g.fillRect (juce::Rectangle<float> (fx, fy, fw, 9.0f));

        {
            // Path arcs measure angles clockwise from the top, as direction() does, so angleOf()
            // serves both. The two arcs meet at the 0 dB angle, and their butt ends keep the
            // thicker red one from reaching back over the other.
            juce::Path black, red;
            black.addCentredArc (v.pivot.x, v.pivot.y, v.radius, v.radius, 0.0f, v.angleOf (0.0f),
                                 v.angleOf (vuZeroDbFraction), true);
            red.addCentredArc (v.pivot.x, v.pivot.y, v.radius, v.radius, 0.0f, v.angleOf (vuZeroDbFraction),
                               v.angleOf (1.0f), true);
            g.setColour (scaleColour);
            g.strokePath (black, juce::PathStrokeType (0.025f * fh, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::butt));
            g.setColour (redZone);
            g.strokePath (red, juce::PathStrokeType (0.07f * fh, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::butt));
        }

        g.setFont (boldFont (0.15f * fh));
        for (const auto& mark : vuMarks)
        {
            g.setColour (mark.dB > 0.0f ? redZone : scaleColour);
            // Marks are spaced by amplitude, not by decibels: 0 dB falls exactly where the arcs
            // meet, and -6 dB at 0.501 of that fraction. A needle value must be scaled the same
            // way to agree with the marks.
            const float a = v.angleOf (std::pow (10.0f, mark.dB / 20.0f) * vuZeroDbFraction);
            const float tick = (mark.major ? 0.11f : 0.07f) * fh;
            // Ticks run inwards from the arc, while the labels are centred 0.12 fh outside it.
            g.drawLine (juce::Line<float> (v.onScale (v.radius, a), v.onScale (v.radius - tick, a)),
                        mark.major ? 1.4f : 1.0f);
            const auto labelBox = juce::Rectangle<float> (0.4f * fh, 0.2f * fh)
                                      .withCentre (v.onScale (v.radius + 0.12f * fh, a));
            g.drawText (juce::String (mark.label.data(), mark.label.size()), labelBox,
                        juce::Justification::centred, true);
        }

        g.setColour (scaleColour);
        g.setFont (boldFont (0.3f * fh));
        g.drawText ("VU",
                    juce::Rectangle<float> (fx, fy + 0.6f * fh, std::max (fw - 0.15f * fh, 0.0f), 0.4f * fh),
                    juce::Justification::centredRight, false);
    }

    // The bezel's outline: apart from the face, so it may come before the needle and glass.
    g.setColour (juce::Colour (0xFF040506u));
    g.drawRoundedRectangle (area, 4.0f, 1.5f);
}

void drawVuNeedle (juce::Graphics& g, juce::Rectangle<float> area, float needle, VuFace face)
{
    const VuGeometry v (area);
    const float fx = v.fx, fy = v.fy, fw = v.fw, fh = v.fh;
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path faceClip;
    faceClip.addRoundedRectangle (v.face(), 2.5f);
    g.reduceClipRegion (faceClip);

    // A non-finite value rests the needle at the left end; std::clamp would let a NaN through into
    // the coordinates.
    const float a = v.angleOf (std::isfinite (needle) ? needle : 0.0f);
    // The needle starts 0.45 x 1.55 = 0.70 fh from the pivot, which itself lies 0.85 fh below the
    // face. Its lower end is therefore always beneath the face's edge, and the clip makes it seem
    // to rise from there.
    const juce::Line<float> needleLine (v.onScale (0.45f * v.radius, a), v.onScale (1.01f * v.radius, a));
    g.setColour (juce::Colour (0x40000000u));
    g.drawLine (juce::Line<float> (needleLine.getStart() + juce::Point<float> (1.8f, 2.0f),
                                   needleLine.getEnd() + juce::Point<float> (1.8f, 2.0f)),
                1.8f);
    g.setColour (juce::Colour (coloursOf (face).needle));
    g.drawLine (needleLine, 1.6f);

    juce::Path glass;
    glass.startNewSubPath (fx, fy);
    glass.lineTo (fx + fw, fy);
    glass.lineTo (fx + fw, fy + 0.36f * fh);
    // The control point at 0.5 fh pulls the lower edge down to 0.43 fh in the middle, as a
    // quadratic curve goes only halfway to its control point.
    glass.quadraticTo (fx + fw / 2.0f, fy + 0.5f * fh, fx, fy + 0.36f * fh);
    glass.closeSubPath();
    g.setGradientFill (
        verticalGradient (juce::Colour (0x28FFFFFFu), fy, juce::Colour (0x00FFFFFFu), fy + 0.5f * fh, fx));
    g.fillPath (glass);
}

void drawVuMeter (juce::Graphics& g, juce::Rectangle<float> area, float needle, VuFace face)
{
    // The face is opaque and covers the whole area, so it must come before the needle.
    drawVuFace (g, area, face);
    drawVuNeedle (g, area, needle, face);
}

void drawSevenSegment (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                       juce::Colour colour, bool ghost)
{
    struct Cell
    {
        juce::juce_wchar character;
        bool point;
    };
    std::vector<Cell> cells;
    cells.reserve (static_cast<size_t> (text.length()));
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // A dot joins the character before it instead of taking a cell: "-12.5" makes four cells,
        // with the point on the 2. A dot at the very start has no such character and gets its own
        // cell.
        if (c == '.' && !cells.empty())
            cells.back().point = true;
        else
            cells.push_back ({c, false});
    }
    // Leaving here draws nothing at all, not even the ghost background, and keeps the division by
    // n below from meeting zero.
    if (cells.empty())
        return;

    if (ghost)
    {
        g.setColour (juce::Colour (0xFF0B0F0Cu));
        g.fillRoundedRectangle (area, 3.0f);
    }

    const float n = static_cast<float> (cells.size());
    const float m = 0.14f * area.getHeight();
    const float iw = std::max (area.getWidth() - 2.0f * m, 0.0f);
    const float ih = std::max (area.getHeight() - 2.0f * m, 0.0f);
    const float x0 = area.getX() + m, t = area.getY() + m, b = t + ih, c = (t + b) / 2.0f;
    const float cellWidth = iw / n;
    // Taking the smaller limit keeps strokes in proportion for both long and short texts. With
    // "-12.5" in 200 x 100, m is 14, cells are 43 wide and 72 high, and thick is min (7.92, 6.88)
    // = 6.88.
    const float thick = std::min (0.11f * ih, 0.16f * cellWidth);

    const auto glowColour = colour.withAlpha (static_cast<juce::uint8> (0x38));
    const auto ghostColour = colour.withAlpha (static_cast<juce::uint8> (0x12));

    for (size_t j = 0; j < cells.size(); ++j)
    {
        const float jf = static_cast<float> (j);
        const float left = x0 + jf * cellWidth + 0.12f * cellWidth;
        const float right = x0 + (jf + 1.0f) * cellWidth - 0.12f * cellWidth;
        // The order must stay a to g, because the loop below turns the index into the letter it
        // looks up. Ends are pulled in by thick, or half of it at the middle, so that neighbouring
        // strokes do not run into each other.
        const juce::Line<float> segments[7] = {
            {left + thick, t, right - thick, t},         // a
            {right, t + thick, right, c - thick / 2.0f}, // b
            {right, c + thick / 2.0f, right, b - thick}, // c
            {left + thick, b, right - thick, b},         // d
            {left, c + thick / 2.0f, left, b - thick},   // e
            {left, t + thick, left, c - thick / 2.0f},   // f
            {left + thick, c, right - thick, c},         // g
        };

        const auto ch = cells[j].character;
        // Characters other than digits and signs leave this empty: they keep their cell but light
        // no segment. Plus and minus look alike, both lighting only the middle bar.
        std::string_view lit;
        if (ch >= '0' && ch <= '9')
            lit = digitSegments[static_cast<size_t> (ch - '0')];
        else if (ch == '+' || ch == '-')
            lit = "g";

        for (size_t s = 0; s < 7; ++s)
        {
            if (lit.find (static_cast<char> ('a' + s)) != std::string_view::npos)
            {
                g.setColour (glowColour);
                g.drawLine (segments[s], 2.4f * thick);
                g.setColour (colour);
                g.drawLine (segments[s], thick);
            }
            else if (ghost)
            {
                g.setColour (ghostColour);
                g.drawLine (segments[s], thick);
            }
        }

        if (cells[j].point)
        {
            // The point sits at the bottom right corner of its cell's digit, so it takes no width
            // from the digits.
            const juce::Point<float> centre (right + 0.2f * thick, b);
            g.setColour (glowColour);
            g.fillEllipse (juce::Rectangle<float> (2.0f * thick, 2.0f * thick).withCentre (centre));
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (1.2f * thick, 1.2f * thick).withCentre (centre));
        }
    }
}

void drawLedLadder (juce::Graphics& g, juce::Rectangle<float> area, bool, float levelDb, float peakDb, int)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    constexpr int count = 24;
    constexpr float gap = 1.5f;
    // 24 LEDs have 23 gaps between them: a height of 154.5 leaves (154.5 - 34.5) / 24 = 5 for
    // each.
    const float ledHeight = (h - gap * (count - 1)) / count;

    // A non-finite reading shows as the bottom of the scale: nothing lit, peak on LED 0.
    const bool levelKnown = std::isfinite (levelDb);
    const float peakFraction =
        std::isfinite (peakDb) ? std::clamp ((peakDb + 48.0f) / 48.0f, 0.0f, 1.0f) : 0.0f;
    // Rounds to the nearest LED: a peak of -10 dB gives 38 / 48 x 23 = 18.2, so LED 18. Peaks at
    // or below -48 dB land on LED 0, which therefore stays lit even in silence.
    const int peakLed = static_cast<int> (std::floor (peakFraction * (count - 1) + 0.5f));

    for (int i = 0; i < count; ++i)
    {
        // Thresholds rise in 2 dB steps from -46 at the bottom to 0 at the top. The colour tests
        // below thus give 18 green, 4 amber and 2 red LEDs.
        const float threshold = 2.0f * static_cast<float> (i + 1) - 48.0f;
        const juce::Rectangle<float> led (
            x, y + h - static_cast<float> (i + 1) * ledHeight - gap * static_cast<float> (i), w, ledHeight);
        const juce::Colour colour (threshold > -3.0f    ? 0xFFE5382Au
                                   : threshold > -12.0f ? 0xFFF0B323u
                                                        : 0xFF3CCF5Au);
        // An LED lights from 1 dB below its threshold, so -10 dB lights LEDs 0 to 18. Without
        // levelKnown, a reading of plus infinity would light the whole column.
        const bool lit = levelKnown && levelDb >= threshold - 1.0f;
        if (lit || i == peakLed)
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x47)));
            // The glow reaches 1.2 beyond the LED, less than the 1.5 gap, so it never tints the
            // body of a neighbour.
            g.fillRoundedRectangle (led.expanded (1.2f), 2.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (led, 1.2f);
        }
        else
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x24)));
            g.fillRoundedRectangle (led, 1.2f);
        }
    }
}
} // namespace mirrak::juce_adapter::meters
