// Retro horizontal sliders: probes at positions computed from the slider geometry.
#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/retro/RetroSlider.h"

#include <cmath>

using mirrak::juce_adapter::retro::drawSliderH;
using mirrak::juce_adapter::retro::SliderStyle;

namespace
{
const juce::Colour transparent (0x00000000);
const juce::Colour accent (0xff39f2ff);
constexpr SliderStyle allStyles[] = {SliderStyle::Neon, SliderStyle::Bar, SliderStyle::Chamfer,
                                     SliderStyle::Wedge, SliderStyle::Flat};

class RetroSlider : public ::testing::Test
{
protected:
    void TearDown() override { mirrak::juce_adapter::retro::glowEnabled = true; }

    static void setGlow (bool on) { mirrak::juce_adapter::retro::glowEnabled = on; }

    static juce::Image draw (SliderStyle style, float value,
                             juce::Rectangle<float> bounds = {10, 10, 300, 40}, float phase = 0.0f,
                             juce::Colour background = transparent)
    {
        return drawtest::render (320, 60, background, [&] (juce::Graphics& g)
                                 { drawSliderH (g, bounds, value, style, accent, phase); });
    }

    static int alphaOf (juce::uint32 argb) { return (int)(argb >> 24); }
};

// Bar geometry for bounds (10, 10, 300, 40): pitch 10, bar i from 10.8 + 10 i to 19 + 10 i, centre
// row 30. Column 14 + 10 i lies wholly inside bar i and clear of the value marker at the probed values.
int barColumn (int i)
{
    return 14 + 10 * i;
}
constexpr int centreRow = 30;

juce::uint32 expectedBarColour (int i)
{
    if (i >= 25)
        return 0xffff3b2a;
    if (i >= 20)
        return 0xffffcf2a;
    return accent.getARGB();
}
} // namespace

TEST_F (RetroSlider, BarLightsBarsUpToTheValue)
{
    for (bool glow : {false, true})
    {
        setGlow (glow);
        const struct
        {
            float value;
            int lastLit;
        } cases[] = {{0.0f, 0}, {0.5f, 14}, {1.0f, 29}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("glow ") + (glow ? "on" : "off") + ", value "
                          + juce::String (c.value));
            const auto image = draw (SliderStyle::Bar, c.value);
            for (int i = 0; i < 30; ++i)
            {
                SCOPED_TRACE ("bar " + std::to_string (i));
                if (i <= c.lastLit)
                {
                    EXPECT_PIXEL (image, barColumn (i), centreRow, expectedBarColour (i), 1);
                }
                else
                {
                    // Unlit: the bar colour at alpha 0x1a over the transparent background.
                    EXPECT_NEAR (alphaOf (drawtest::pixel (image, barColumn (i), centreRow)), 0x1a, 1);
                }
            }
        }
    }
}

TEST_F (RetroSlider, BarHalosFollowTheGlowSwitchAndThePhase)
{
    // Column 9 lies in the halo of bar 0 (8.8 to 21.0) left of the bar itself (from 10.8).
    // Row 17 lies in the halo of bar 29 (bar top 30 - 11 = 19, halo from 17) above the bar.
    const auto haloAlpha = [] (float f, float phase)
    {
        const float t = f + phase;
        const double a = 0.22 * (0.94 + 0.06 * std::sin (31.0 * t) * std::sin (7.3 * t));
        return (int)std::lround (255.0 * a);
    };
    for (float phase : {0.0f, 0.25f, 1.3f})
    {
        SCOPED_TRACE ("phase " + std::to_string (phase));
        setGlow (true);
        const auto image = draw (SliderStyle::Bar, 1.0f, {10, 10, 300, 40}, phase);
        EXPECT_NEAR (alphaOf (drawtest::pixel (image, 9, centreRow)), haloAlpha (0.0f, phase), 1);
        EXPECT_NEAR (alphaOf (drawtest::pixel (image, 304, 17)), haloAlpha (1.0f, phase), 1);
        EXPECT_PIXEL (image, barColumn (0), centreRow, accent.getARGB(), 1) << "a lit bar keeps its colour";
    }

    setGlow (false);
    const auto plain = draw (SliderStyle::Bar, 1.0f);
    EXPECT_PIXEL (plain, 9, centreRow, 0x00000000, 0);
    EXPECT_PIXEL (plain, 304, 17, 0x00000000, 0);

    // Unlit bars get no halo: bar 20 at value 0.5.
    setGlow (true);
    const auto half = draw (SliderStyle::Bar, 0.5f);
    EXPECT_PIXEL (half, 20 * 10 + 9, centreRow, 0x00000000, 0);
}

TEST_F (RetroSlider, ValuesOutsideTheRangeDrawAsTheEnds)
{
    for (bool glow : {true, false})
    {
        setGlow (glow);
        for (auto style : allStyles)
        {
            SCOPED_TRACE ("style " + std::to_string ((int)style) + (glow ? " glow" : ""));
            EXPECT_EQ (drawtest::maxDifference (draw (style, -0.3f), draw (style, 0.0f)), 0);
            EXPECT_EQ (drawtest::maxDifference (draw (style, 1.7f), draw (style, 1.0f)), 0);
            EXPECT_EQ (drawtest::maxDifference (draw (style, std::nanf ("")), draw (style, 0.0f)), 0);
            EXPECT_GT (drawtest::maxDifference (draw (style, 0.4f), draw (style, 0.0f)), 0);
        }
    }
}

TEST_F (RetroSlider, UnknownStylesDrawNothingAndWedgeAndFlatIgnoreGlow)
{
    for (int style : {5, -1, 100})
    {
        SCOPED_TRACE (style);
        const auto image = draw ((SliderStyle)style, 0.5f);
        EXPECT_TRUE (drawtest::inkBounds (image, transparent).isEmpty());
    }
    for (auto style : {SliderStyle::Wedge, SliderStyle::Flat})
    {
        setGlow (true);
        const auto on = draw (style, 0.6f);
        setGlow (false);
        EXPECT_EQ (drawtest::maxDifference (on, draw (style, 0.6f)), 0);
    }
    for (auto style : {SliderStyle::Neon, SliderStyle::Bar, SliderStyle::Chamfer})
    {
        setGlow (true);
        const auto on = draw (style, 0.6f);
        setGlow (false);
        EXPECT_GT (drawtest::maxDifference (on, draw (style, 0.6f)), 0) << "style " << (int)style;
    }
}

TEST_F (RetroSlider, NeonCentreDotWithoutGlowIsASmallWhiteDot)
{
    // Bounds (0.5, 0.5, 200, 40) at value 0.5 put the thumb centre at (100.5, 20.5), a pixel centre.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, 200.0f, 40.0f);
    setGlow (false);
    const auto plain = draw (SliderStyle::Neon, 0.5f, bounds);
    EXPECT_PIXEL (plain, 100, 20, 0xffffffff, 0);
    EXPECT_PIXEL (plain, 101, 20, 0xffffffff, 2) << "within 1.58 of the centre: inside the 3.2 dot";
    EXPECT_PIXEL (plain, 103, 20, 0xff06161c, 2) << "2.5 to 3.5 from the centre: the diamond's fill";
    EXPECT_PIXEL (plain, 102, 23, 0xff06161c, 2) << "inside the diamond, clear of its centre line";

    setGlow (true);
    const auto glowing = draw (SliderStyle::Neon, 0.5f, bounds);
    EXPECT_PIXEL (glowing, 100, 20, 0xffffffff, 0);
    // 2.5 to 3.5 from the centre: the 9.6 halo (2e) and part of the 5.76 one (59) over the fill.
    const auto p = juce::Colour (drawtest::pixel (glowing, 103, 20));
    EXPECT_GT (p.getRed(), 0x06 + 0x20);
}

TEST_F (RetroSlider, WedgeSegmentLinesEveryFourPixelsFromTheLeftEdge)
{
    // Wedge (20, 0, 10, 40): centre 20, from (20, 27) up to (30, 9), base at 27. At value 0 only the
    // wedge's own fill (alpha 1f) and the segment lines (66000000) are inside it. Row 24 is inside
    // the wedge from x 21.4 on; lines at columns 24 and 28, none between.
    setGlow (true);
    const auto image = draw (SliderStyle::Wedge, 0.0f, {20, 0, 10, 40});
    const double fill = 0x1f / 255.0, line = 0x66 / 255.0;
    const int withLine = (int)std::lround (255.0 * (line + fill * (1.0 - line)));
    const int withoutLine = 0x1f;
    for (int x : {24, 28})
        EXPECT_NEAR (alphaOf (drawtest::pixel (image, x, 24)), withLine, 2) << x;
    for (int x : {22, 23, 25, 26, 27})
        EXPECT_NEAR (alphaOf (drawtest::pixel (image, x, 24)), withoutLine, 2) << x;
    EXPECT_TRUE (drawtest::inkBounds (image, transparent).getRight() <= 31) << "nothing beyond the wedge";
}

TEST_F (RetroSlider, ChamferAndWedgeRestoreTheClip)
{
    for (auto style : allStyles)
        EXPECT_TRUE (
            drawtest::leavesStateRestored (120, 40, [&] (juce::Graphics& g)
                                           { drawSliderH (g, {10, 5, 100, 30}, 0.5f, style, accent, 0.0f); }))
            << "style " << (int)style;
}

TEST_F (RetroSlider, DegenerateBoundsRaiseNoAssertion)
{
    drawtest::AssertionCounter assertions;
    for (bool glow : {true, false})
    {
        setGlow (glow);
        for (auto style : allStyles)
            for (auto bounds : {juce::Rectangle<float> (10, 10, 0, 0), juce::Rectangle<float> (10, 10, 1, 40),
                                juce::Rectangle<float> (10, 10, 300, 0)})
                for (float v : {0.0f, 0.5f, 1.0f})
                    draw (style, v, bounds);
    }
    EXPECT_EQ (assertions.count(), 0) << assertions.first();
}
