// Glow strokes and the arc gauge's segments, on a black background where each pixel's channels
// show how much of the colour was laid on it.

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/retro/Glow.h"

#include <cmath>
#include <limits>

namespace
{
namespace retro = mirrak::juce_adapter::retro;
using drawtest::over;

constexpr juce::uint32 black = 0xff000000, colour = 0xff2040c0;

class GlowSwitch
{
public:
    explicit GlowSwitch (bool on)
        : saved (retro::glowEnabled)
    {
        retro::glowEnabled = on;
    }
    ~GlowSwitch() { retro::glowEnabled = saved; }

private:
    bool saved;
};

// A horizontal stroke along y = 50.5 from x = 40 to 160: row 50 holds the centre line, and row
// 50 + d lies d - 0.5 .. d + 0.5 away from it.
juce::Image line (bool glow, float intensity, float width = 6.0f)
{
    GlowSwitch on (glow);
    return drawtest::render (200, 100, juce::Colour (black),
                             [&] (juce::Graphics& g)
                             {
                                 juce::Path p;
                                 p.startNewSubPath (40.0f, 50.5f);
                                 p.lineTo (160.0f, 50.5f);
                                 retro::glowStroke (g, p, juce::Colour (colour), width, intensity);
                             });
}

juce::uint32 withAlphaByte (juce::uint32 c, juce::uint32 alpha)
{
    return (alpha << 24) | (c & 0xffffffu);
}

juce::uint32 brighter (juce::uint32 c, float a)
{
    juce::uint32 out = c & 0xff000000u;
    for (int s = 0; s < 24; s += 8)
        out |=
            static_cast<juce::uint32> (255.0f - (255.0f - static_cast<float> ((c >> s) & 0xff)) / (1.0f + a))
            << s;
    return out;
}
} // namespace

TEST (GlowStroke, HalosCoreAndHighlightStackOutwardsFromTheLine)
{
    // Width 6: halo half widths 22.2, 17.4, 12.6, 7.8; core 3; highlight 1.05.
    // Intensity 1: alphas round (255 x 0.05 k) = 0x0D, 0x1A, 0x26, 0x33.
    const auto image = line (true, 1.0f);
    const juce::uint32 alphas[] = {0x0d, 0x1a, 0x26, 0x33};
    juce::uint32 stacked[5] = {black};
    for (int k = 0; k < 4; ++k)
        stacked[k + 1] = over (stacked[k], withAlphaByte (colour, alphas[k]));
    const int distanceByHalos[] = {24, 20, 15, 10, 5}; // 0, 1, 2, 3, 4 halos cover these rows
    for (int halos = 0; halos <= 4; ++halos)
    {
        SCOPED_TRACE (halos);
        // Each layer's blend rounds down by up to one step.
        EXPECT_PIXEL (image, 100, 50 + distanceByHalos[halos], stacked[halos], 4);
        EXPECT_PIXEL (image, 100, 50 - distanceByHalos[halos], stacked[halos], 4);
    }
    EXPECT_PIXEL (image, 100, 52, colour, 2); // core
    EXPECT_PIXEL (image, 100, 50, over (colour, withAlphaByte (brighter (colour, 0.7f), 0xe6)), 2);
}

TEST (GlowStroke, IntensityScalesTheHalosAndSaturates)
{
    // Intensity 5: alphas 0.25, 0.5, 0.75, 1 -> 64, 128, 191, 255; the last halo is opaque.
    const auto strong = line (true, 5.0f);
    EXPECT_PIXEL (strong, 100, 55, colour, 1);
    const auto three = over (over (over (black, withAlphaByte (colour, 64)), withAlphaByte (colour, 128)),
                             withAlphaByte (colour, 191));
    EXPECT_PIXEL (strong, 100, 60, three, 4);
    // From intensity 20 on every halo is opaque.
    EXPECT_GT (drawtest::maxDifference (line (true, 10.0f), strong), 16);
    EXPECT_EQ (drawtest::maxDifference (line (true, 40.0f), line (true, 20.0f)), 0);
    EXPECT_PIXEL (line (true, 20.0f), 100, 70, colour, 1);

    // Intensity 0 (and NaN or below 0) leaves the halos fully transparent.
    const auto none = line (true, 0.0f);
    for (int d : {5, 10, 15, 20})
        EXPECT_PIXEL (none, 100, 50 + d, black, 0);
    EXPECT_EQ (drawtest::maxDifference (line (true, std::numeric_limits<float>::quiet_NaN()), none), 0);
    EXPECT_EQ (drawtest::maxDifference (line (true, -3.0f), none), 0);
}

TEST (GlowStroke, RoundEndsWithGlowAndOneSquareStrokeWithout)
{
    const auto glowing = line (true, 0.0f);
    const auto plain = line (false, 1.0f);
    // The core's round cap reaches 3 px past the end at x = 160; a butt end stops there.
    EXPECT_PIXEL (glowing, 161, 50, colour, 12);
    EXPECT_PIXEL (plain, 161, 50, black, 0);
    EXPECT_PIXEL (plain, 159, 50, colour, 1);
    // Without glow: no halos, no highlight.
    EXPECT_PIXEL (plain, 100, 50, colour, 1);
    EXPECT_PIXEL (plain, 100, 56, black, 0);
    EXPECT_EQ (drawtest::inkBounds (plain, juce::Colour (black)), juce::Rectangle<int> (40, 47, 120, 7));
}

TEST (GlowStroke, EmptyPathDrawsNothing)
{
    const auto blank = drawtest::render (40, 40, juce::Colour (black), nullptr);
    for (bool glow : {true, false})
    {
        GlowSwitch on (glow);
        const auto image =
            drawtest::render (40, 40, juce::Colour (black), [] (juce::Graphics& g)
                              { retro::glowStroke (g, {}, juce::Colour (colour), 3.0f, 1.0f); });
        EXPECT_EQ (drawtest::maxDifference (image, blank), 0);
    }
}

namespace
{
constexpr juce::uint32 amber = 0xffffa31a;

juce::Image arc (float from, float to)
{
    return drawtest::render (200, 120, juce::Colour (black),
                             [&] (juce::Graphics& g)
                             {
                                 const auto gauge = retro::drawArcGauge (g, {100.0f, 100.0f});
                                 gauge (from, to, 50.0f, 4.0f, juce::Colour (amber));
                             });
}

// Point at position f of the upper half circle of radius 50 around (100, 100): angle (f - 0.5) pi
// from straight up, clockwise.
juce::Point<float> along (float f)
{
    const double a = (f - 0.5) * juce::MathConstants<double>::pi;
    return {static_cast<float> (100.0 + 50.0 * std::sin (a)),
            static_cast<float> (100.0 - 50.0 * std::cos (a))};
}
} // namespace

TEST (ArcGauge, SegmentRunsOverTheUpperHalfCircleWithButtEnds)
{
    const auto half = arc (0.0f, 1.0f);
    EXPECT_PIXEL_AT (half, 100.0f, 50.5f, amber, 2);
    EXPECT_PIXEL_AT (half, 50.0f, 98.5f, amber, 2); // left end, cut square at y = 100
    EXPECT_PIXEL_AT (half, 50.0f, 101.5f, black, 0);
    EXPECT_PIXEL_AT (half, 150.0f, 98.5f, amber, 2);
    EXPECT_PIXEL_AT (half, 150.0f, 101.5f, black, 0);

    const auto middle = arc (0.25f, 0.75f);
    for (float f : {0.3f, 0.5f, 0.7f})
    {
        const auto p = along (f);
        EXPECT_PIXEL_AT (middle, p.x, p.y, amber, 2) << f;
    }
    for (float f : {0.1f, 0.9f})
    {
        const auto p = along (f);
        EXPECT_PIXEL_AT (middle, p.x, p.y, black, 0) << f;
    }
    // Backwards over the same span: the same pixels, up to the antialiasing of the flattened arc.
    const auto backwards = arc (0.75f, 0.25f);
    EXPECT_EQ (drawtest::inkBounds (backwards, juce::Colour (black)),
               drawtest::inkBounds (middle, juce::Colour (black)));
    for (float f : {0.3f, 0.5f, 0.7f})
    {
        const auto p = along (f);
        EXPECT_PIXEL_AT (backwards, p.x, p.y, amber, 2) << f;
    }
}

TEST (ArcGauge, EqualPositionsDrawNothingAndNonFinitePositionsCountAsZero)
{
    const auto blank = drawtest::render (200, 120, juce::Colour (black), nullptr);
    EXPECT_EQ (drawtest::maxDifference (arc (0.3f, 0.3f), blank), 0);
    EXPECT_EQ (drawtest::maxDifference (arc (1.0f, 1.0f), blank), 0);

    drawtest::AssertionCounter assertions;
    const float notANumber = std::numeric_limits<float>::quiet_NaN(),
                infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (drawtest::maxDifference (arc (notANumber, 0.5f), arc (0.0f, 0.5f)), 0);
    EXPECT_EQ (drawtest::maxDifference (arc (0.5f, infinity), arc (0.5f, 0.0f)), 0);
    EXPECT_EQ (drawtest::maxDifference (arc (notANumber, notANumber), blank), 0);
    EXPECT_EQ (assertions.count(), 0) << assertions.first();
}
