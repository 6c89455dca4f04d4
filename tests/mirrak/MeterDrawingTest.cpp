// VU meter, seven-segment text and LED ladder, probed at positions computed from their geometry.

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/meters/MeterDrawing.h"

#include <cmath>
#include <limits>

namespace meter_drawing_test
{

namespace
{
namespace meters = mirrak::juce_adapter::meters;
using drawtest::over;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

juce::Image vu (float needle, meters::VuFace face = meters::VuFace::Cream)
{
    return drawtest::render (207, 107, juce::Colour (0xff000000), [&] (juce::Graphics& g)
                             { meters::drawVuMeter (g, {0, 0, 207, 107}, needle, face); });
}

// Geometry of the meter in (0, 0, 207, 107): face (3.5, 3.5, 200, 100), pivot 1.85 fh below the
// face top, scale radius 1.55 fh, half sweep min (0.43 fw / R, 0.62).
constexpr float pivotX = 3.5f + 100.0f, pivotY = 3.5f + 185.0f, radius = 155.0f;
const float halfSweep = std::min (0.43f * 200.0f / 155.0f, 0.62f);

juce::Point<float> onScale (float fraction, float r)
{
    const float a = -halfSweep + 2.0f * halfSweep * fraction;
    return {pivotX + r * std::sin (a), pivotY - r * std::cos (a)};
}

bool dark (juce::uint32 argb)
{
    return ((argb >> 16) & 0xff) < 0x70 && ((argb >> 8) & 0xff) < 0x70;
}
} // namespace

TEST (VuMeter, GeometryOfPivotRadiusAndSweep)
{
    EXPECT_NEAR (halfSweep, 0.55484f, 1e-5f);
    const auto tip = onScale (0.7079f, 1.01f * radius);
    EXPECT_NEAR (tip.x, 139.30f, 0.01f);
    EXPECT_NEAR (tip.y, 36.10f, 0.01f);

    // The needle at fraction f covers the point 0.8 R along its angle; with the needle elsewhere
    // the cream face shows there.
    struct Case
    {
        float needle, fraction;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.7079f, 0.7079f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.needle);
        const auto p = onScale (c.fraction, 0.8f * radius);
        EXPECT_TRUE (dark (drawtest::pixelAt (vu (c.needle), p.x, p.y)))
            << drawtest::hex (drawtest::pixelAt (vu (c.needle), p.x, p.y));
        EXPECT_FALSE (dark (drawtest::pixelAt (vu (c.needle < 0.25f ? 0.9f : 0.1f), p.x, p.y)));
    }
}

TEST (VuMeter, ScaleArcsInScaleAndRedZoneColours)
{
    struct Case
    {
        meters::VuFace face;
        juce::uint32 scale, red;
    };
    for (const auto& c : {Case{meters::VuFace::Cream, 0xff1c1812, 0xffc0281c},
                          Case{meters::VuFace::Black, 0xffffb347, 0xffff6a3a}})
    {
        SCOPED_TRACE (static_cast<int> (c.face));
        const auto image = vu (0.0f, c.face);
        const auto black = onScale (0.27f, radius); // 2.5 px wide, between the -10 and -7 dB ticks
        const auto red = onScale (0.85f, radius);   // 7 px wide, between +1 and +2 dB
        EXPECT_PIXEL_AT (image, black.x, black.y, c.scale, 12); // the pixel may reach past the edge
        EXPECT_PIXEL_AT (image, red.x, red.y, c.red, 4);
    }
}

TEST (VuMeter, NeedleOutsideTheScaleOrNotFinitePinsToTheEnds)
{
    const auto atZero = vu (0.0f), atOne = vu (1.0f);
    EXPECT_GT (drawtest::maxDifference (atZero, atOne), 64);
    EXPECT_EQ (drawtest::maxDifference (vu (-1.0f), atZero), 0);
    EXPECT_EQ (drawtest::maxDifference (vu (2.0f), atOne), 0);
    for (float bad : {notANumber, infinity, -infinity})
    {
        SCOPED_TRACE (bad);
        drawtest::AssertionCounter assertions;
        EXPECT_EQ (drawtest::maxDifference (vu (bad), atZero), 0);
        EXPECT_EQ (assertions.count(), 0) << assertions.first();
    }
}

TEST (VuMeter, NeedleIsClippedAtTheFaceEdge)
{
    // On the black face the needle is orange; below the face it would cross the bezel at y = 105.5.
    const auto image = vu (0.0f, meters::VuFace::Black);
    const float a = -halfSweep;
    const float r = (pivotY - 105.5f) / std::cos (a);
    EXPECT_PIXEL_AT (image, pivotX + r * std::sin (a), 105.5f, 0xff08090a, 3);
    const float rInside = (pivotY - 95.5f) / std::cos (a);
    EXPECT_FALSE (dark (drawtest::pixelAt (image, pivotX + rInside * std::sin (a), 95.5f)));
}

namespace
{
constexpr juce::uint32 segColour = 0xff39ff7a, plate = 0xff0b0f0c, paper = 0xff000000;

juce::Image sevenSegment (const juce::String& text, bool ghost)
{
    return drawtest::render (
        160, 40, juce::Colour (paper), [&] (juce::Graphics& g)
        { meters::drawSevenSegment (g, {0, 0, 160, 40}, text, juce::Colour (segColour), ghost); });
}

// Cell layout in (0, 0, 160, 40): margin 0.14 h, inner 148.8 x 28.8, cell width 148.8 / n,
// thickness min (0.11 x 28.8, 0.16 G).
struct Cells
{
    float g, t, left0 = 5.6f, top = 5.6f, bottom = 34.4f, middle = 20.0f;
    explicit Cells (int n)
        : g (148.8f / static_cast<float> (n))
        , t (std::min (0.11f * 28.8f, 0.16f * g))
    {
    }
    float left (int j) const { return left0 + static_cast<float> (j) * g + 0.12f * g; }
    float right (int j) const { return left0 + static_cast<float> (j + 1) * g - 0.12f * g; }
    // Midpoints of the seven segments a to g of cell j.
    juce::Point<float> mid (int j, char s) const
    {
        const float l = left (j), r = right (j), cx = (l + r) / 2.0f;
        switch (s)
        {
            case 'a':
                return {cx, top};
            case 'b':
                return {r, (top + t + middle - t / 2) / 2};
            case 'c':
                return {r, (middle + t / 2 + bottom - t) / 2};
            case 'd':
                return {cx, bottom};
            case 'e':
                return {l, (middle + t / 2 + bottom - t) / 2};
            case 'f':
                return {l, (top + t + middle - t / 2) / 2};
            default:
                return {cx, middle};
        }
    }
};

// Lit segments show the colour; unlit ones the dim ghost over the plate, or nothing. With exact
// false (narrow cells, where a neighbour's glow reaches the probe) unlit only has to stay dim.
void expectSegments (const juce::Image& image, const Cells& cells, int j, const std::string& lit, bool ghost,
                     bool exact = true)
{
    for (char s = 'a'; s <= 'g'; ++s)
    {
        SCOPED_TRACE (std::string ("cell ") + std::to_string (j) + " segment " + s);
        const auto p = cells.mid (j, s);
        const bool on = lit.find (s) != std::string::npos;
        const auto expected = on      ? segColour
                              : ghost ? over (plate, (0x12u << 24) | (segColour & 0xffffffu))
                                      : paper;
        if (on || exact)
            EXPECT_PIXEL_AT (image, p.x, p.y, expected, 3);
        else
            EXPECT_LT ((drawtest::pixelAt (image, p.x, p.y) >> 8) & 0xff, 0x50u);
    }
}
} // namespace

TEST (SevenSegment, DigitsSignsAndAPointFoldedOntoThePreviousCell)
{
    const Cells four (4);
    EXPECT_NEAR (four.right (2) + 0.2f * four.t, 113.37f, 0.01f);
    for (bool ghost : {false, true})
    {
        SCOPED_TRACE (ghost);
        const auto image = sevenSegment ("-12.5", ghost);
        expectSegments (image, four, 0, "g", ghost);
        expectSegments (image, four, 1, "bc", ghost);
        expectSegments (image, four, 2, "abged", ghost);
        expectSegments (image, four, 3, "afgcd", ghost);
        EXPECT_PIXEL_AT (image, 113.37f, 34.4f, segColour, 3);
        EXPECT_FALSE (drawtest::pixelAtIs (image, four.right (1) + 0.2f * four.t, 34.4f, segColour, 40));
    }
    // Every digit lights its own segments.
    const Cells ten (10);
    const auto digits = sevenSegment ("0123456789", false);
    const char* table[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                           "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    for (int d = 0; d < 10; ++d)
        expectSegments (digits, ten, d, table[d], false, false);
}

TEST (SevenSegment, LeadingPointLettersAndEmptyText)
{
    const Cells two (2);
    const auto leading = sevenSegment (".5", false);
    expectSegments (leading, two, 0, "", false);
    expectSegments (leading, two, 1, "afgcd", false);
    EXPECT_GE (drawtest::inkBounds (leading, juce::Colour (paper)).getX(), 74);

    // A letter and a two-byte code point each take a cell and light nothing; "+" lights g; dots
    // in a row mark one point.
    const Cells three (3);
    const auto mixed = sevenSegment (juce::String (juce::CharPointer_UTF8 ("A\xc2\xb5..+")), true);
    expectSegments (mixed, three, 0, "", true);
    expectSegments (mixed, three, 1, "", true);
    expectSegments (mixed, three, 2, "g", true);
    EXPECT_PIXEL_AT (mixed, three.right (1) + 0.2f * three.t, 34.4f, segColour, 3);

    const auto blank = drawtest::render (160, 40, juce::Colour (paper), nullptr);
    EXPECT_EQ (drawtest::maxDifference (sevenSegment ("", true), blank), 0);
    EXPECT_EQ (drawtest::maxDifference (sevenSegment ("", false), blank), 0);
}

namespace
{
constexpr juce::uint32 ladderBg = 0xff101010;

juce::Image ladder (float level, float peak)
{
    return drawtest::render (10, 107, juce::Colour (ladderBg), [&] (juce::Graphics& g)
                             { meters::drawLedLadder (g, {0.0f, 0.0f, 10.0f, 106.5f}, level, peak); });
}

// LED i of the ladder in a 106.5-px area: height (106.5 - 23 x 1.5) / 24 = 3, bottom LED at the
// bottom; threshold 2 (i + 1) - 48 dB picks the colour.
juce::uint32 ledColour (int i)
{
    const int threshold = 2 * (i + 1) - 48;
    return threshold > -3 ? 0xffe5382a : threshold > -12 ? 0xfff0b323 : 0xff3ccf5a;
}

float ledCentreY (int i)
{
    return 106.5f - 3.0f * static_cast<float> (i + 1) - 1.5f * static_cast<float> (i) + 1.5f;
}

// Which LEDs show at full colour; the others must show at alpha 0x24.
void expectLit (const juce::Image& image, const std::vector<int>& litLeds)
{
    for (int i = 0; i < 24; ++i)
    {
        SCOPED_TRACE (i);
        const bool lit = std::find (litLeds.begin(), litLeds.end(), i) != litLeds.end();
        const auto colour = ledColour (i);
        EXPECT_PIXEL_AT (image, 5.0f, ledCentreY (i),
                         lit ? colour : over (ladderBg, (colour & 0xffffffu) | 0x24000000u), 2);
    }
}
} // namespace

TEST (LedLadder, LevelLightsLedsOneDecibelBelowTheirThreshold)
{
    std::vector<int> all;
    for (int i = 0; i < 24; ++i)
        all.push_back (i);
    expectLit (ladder (-1.0f, -100.0f), all);
    expectLit (ladder (-47.5f, -100.0f), {0});                                    // peak floor marks LED 0
    expectLit (ladder (-25.0f, -100.0f), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); // -24 needs -25
    expectLit (ladder (-25.01f, -100.0f), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

TEST (LedLadder, PeakMarksTheNearestLed)
{
    struct Case
    {
        float peak;
        int led;
    };
    for (const auto& c : {Case{0.0f, 23}, Case{-3.0f, 22}, Case{-24.0f, 12}, Case{-48.0f, 0},
                          Case{-200.0f, 0}, Case{12.0f, 23}})
    {
        SCOPED_TRACE (c.peak);
        expectLit (ladder (-100.0f, c.peak), {c.led});
    }
}

TEST (LedLadder, NonFiniteReadingsShowAsTheBottomOfTheScale)
{
    const auto floor = ladder (-100.0f, -100.0f);
    for (float bad : {notANumber, infinity, -infinity})
    {
        SCOPED_TRACE (bad);
        drawtest::AssertionCounter assertions;
        EXPECT_EQ (drawtest::maxDifference (ladder (bad, -100.0f), floor), 0);
        EXPECT_EQ (drawtest::maxDifference (ladder (-100.0f, bad), floor), 0);
        EXPECT_EQ (drawtest::maxDifference (ladder (bad, bad), floor), 0);
        EXPECT_EQ (assertions.count(), 0) << assertions.first();
    }
}

} // namespace meter_drawing_test
