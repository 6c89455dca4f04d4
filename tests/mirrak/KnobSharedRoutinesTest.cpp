// The routines both knob families share: the dotted scale and its mark colours, the arc stroke.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobTestSupport.h"

#include "mirrak/knobs/SharedRoutines.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include <cmath>
#include <type_traits>

namespace
{
namespace knobs = mirrak::juce_adapter::knobs;
namespace knobs_flat = mirrak::juce_adapter::knobs_flat;

constexpr juce::uint32 grey = 0xFF808080;
constexpr int side = 240;
const juce::Point<float> centre{120.0f, 120.0f};
constexpr float radius = 100.0f;

// Calls the shaded or the flat twin with its own context type.
template <typename Fn>
juce::Image drawShared (knobtest::Family family, bool darkMarks, Fn&& fn)
{
    return drawtest::render (
        side, side, juce::Colour (grey),
        [&] (juce::Graphics& g)
        {
            if constexpr (std::is_invocable_v<Fn, const knobs::Ctx&>)
                if (family == knobtest::Family::shaded)
                    fn (knobs::Ctx{&g, centre, radius, 0.0f, juce::Colours::red, darkMarks});
            if constexpr (std::is_invocable_v<Fn, const knobs_flat::Ctx&>)
                if (family == knobtest::Family::flat)
                    fn (knobs_flat::Ctx{&g, centre, radius, 0.0f, juce::Colours::red, darkMarks});
        });
}

void dotsOf (const knobs::Ctx& ctx, float k, int n, float d, juce::Colour c)
{
    knobs::dots (ctx, k, n, d, c);
}
void dotsOf (const knobs_flat::Ctx& ctx, float k, int n, float d, juce::Colour c)
{
    knobs_flat::dots (ctx, k, n, d, c);
}
void arcOf (const knobs::Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c)
{
    knobs::arcStroke (ctx, r, a0, a1, w, c);
}
void arcOf (const knobs_flat::Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c)
{
    knobs_flat::arcStroke (ctx, r, a0, a1, w, c);
}
} // namespace

TEST (KnobSharedRoutines, DotsSitAcrossTheSweepInTheMarkColour)
{
    struct Case
    {
        juce::uint32 colour;
        bool darkMarks;
        juce::uint32 drawn;
    };
    // Perceived brightness sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2): 0xE9EEF2 about 0.93 (light),
    // 0x101010 about 0.063 (dark), 0x808080 about 0.50 (neither).
    const Case cases[] = {
        {0xFFE9EEF2, true, 0xFF252A2D}, {0xFFE9EEF2, false, 0xFFE9EEF2}, {0xFF101010, false, 0xFFE6EAEC},
        {0xFF101010, true, 0xFF101010}, {0xFF7F7F7F, true, 0xFF252A2D},  {0xFF7F7F7F, false, 0xFF7F7F7F},
        {0x80E9EEF2, true, 0x80252A2D},
    };
    const float k = 0.94f, d = 8.0f;
    const double pi = juce::MathConstants<double>::pi;
    for (const auto family : {knobtest::Family::shaded, knobtest::Family::flat})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (family)) + " " + drawtest::hex (c.colour)
                          + (c.darkMarks ? " dark" : " light"));
            const auto image = drawShared (family, c.darkMarks, [&] (const auto& ctx)
                                           { dotsOf (ctx, k, 21, d, juce::Colour (c.colour)); });
            // Expected pixel: the mark colour composited over grey.
            const auto expected = juce::Colour (grey).overlaidWith (juce::Colour (c.drawn)).getARGB();
            // Dots 0, 10 and 20 at -144, 0 and +144 degrees, 0.94 R out; 288 / 20 = 14.4 degrees apart.
            for (const double degrees : {-144.0, -129.6, 0.0, 14.4, 144.0})
            {
                const auto p = knobtest::pointOn (centre, k * radius, degrees * pi / 180.0);
                EXPECT_PIXEL_AT (image, p.x, p.y, expected, 2);
            }
            // Half-way between two dots, beyond either end and in the gap at the bottom: nothing.
            for (const double degrees : {-136.8, 7.2, 151.2, -151.2, 180.0})
            {
                const auto p = knobtest::pointOn (centre, k * radius, degrees * pi / 180.0);
                EXPECT_PIXEL_AT (image, p.x, p.y, grey, 0);
            }
            // 21 dots of diameter 8 and nothing else: the ink spans the dots' extent.
            juce::Rectangle<float> extent;
            for (int i = 0; i <= 20; ++i)
            {
                const auto p = knobtest::pointOn (centre, k * radius, (-144.0 + 14.4 * i) * pi / 180.0);
                const auto dot = juce::Rectangle<float> (d, d).withCentre (p);
                extent = i == 0 ? dot : extent.getUnion (dot);
            }
            const auto ink = knobtest::inkBounds (image, juce::Colour (grey)).toFloat();
            EXPECT_NEAR (ink.getX(), extent.getX(), 1.0);
            EXPECT_NEAR (ink.getY(), extent.getY(), 1.0);
            EXPECT_NEAR (ink.getRight(), extent.getRight(), 1.0);
            EXPECT_NEAR (ink.getBottom(), extent.getBottom(), 1.0);
        }
}

TEST (KnobSharedRoutines, ArcStrokeCoversItsAnglesAndNothingWhenEmpty)
{
    const double pi = juce::MathConstants<double>::pi;
    for (const auto family : {knobtest::Family::shaded, knobtest::Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto empty = drawShared (family, false, [] (const auto& ctx)
                                       { arcOf (ctx, 80.0f, 0.5f, 0.5f, 6.0f, juce::Colours::white); });
        EXPECT_TRUE (knobtest::inkBounds (empty, juce::Colour (grey)).isEmpty());
        const auto reversed = drawShared (family, false, [] (const auto& ctx)
                                          { arcOf (ctx, 80.0f, 1.0f, 0.2f, 6.0f, juce::Colours::white); });
        EXPECT_TRUE (knobtest::inkBounds (reversed, juce::Colour (grey)).isEmpty());
        const auto nearlyEmpty =
            drawShared (family, false, [] (const auto& ctx)
                        { arcOf (ctx, 80.0f, 0.5f, 0.5009f, 6.0f, juce::Colours::white); });
        EXPECT_TRUE (knobtest::inkBounds (nearlyEmpty, juce::Colour (grey)).isEmpty());

        // From -90 degrees (left) to 0 (up): white on that quarter, untouched elsewhere.
        const auto arc =
            drawShared (family, false, [&] (const auto& ctx)
                        { arcOf (ctx, 80.0f, float (-pi / 2), 0.0f, 6.0f, juce::Colours::white); });
        for (const double degrees : {-80.0, -45.0, -10.0})
        {
            const auto p = knobtest::pointOn (centre, 80.0, degrees * pi / 180.0);
            EXPECT_PIXEL_AT (arc, p.x, p.y, 0xFFFFFFFF, 2);
        }
        for (const double degrees : {-100.0, 10.0, 90.0, 180.0})
        {
            const auto p = knobtest::pointOn (centre, 80.0, degrees * pi / 180.0);
            EXPECT_PIXEL_AT (arc, p.x, p.y, grey, 0);
        }
        // Butt ends: the stroke stops at the end angle (no cap reaching past straight up).
        EXPECT_PIXEL_AT (arc, centre.x + 2.5f, centre.y - 80.0f, grey, 0);
    }
}

TEST (KnobSharedRoutines, ShadowsStackTheirRingsUnderTheBody)
{
    // Over the centre every ring overlaps: grey darkened by each black ring in turn, with the
    // software renderer's 8-bit blend c (256 - alpha) / 256, truncated.
    auto darkened = [] (int channel, std::initializer_list<std::pair<int, int>> layers)
    {
        int c = channel;
        for (const auto& [alpha, times] : layers)
            for (int i = 0; i < times; ++i)
                c = c * (256 - alpha) / 256;
        return static_cast<juce::uint32> (c);
    };
    auto opaqueGrey = [] (juce::uint32 c) { return 0xFF000000u | (c << 16) | (c << 8) | c; };

    const auto shaded = drawShared (knobtest::Family::shaded, false,
                                    [] (const knobs::Ctx& ctx) { knobs::shadow (ctx, 40.0f, 1.0f); });
    // Four tight rings at 0x38, six soft ones at 0x0E.
    EXPECT_PIXEL_AT (shaded, centre.x, centre.y, opaqueGrey (darkened (0x80, {{0x38, 4}, {0x0E, 6}})), 1);
    // The widest soft ring, r + 4.2 moved by (2, 3.2), ends 1 px above this point.
    EXPECT_PIXEL_AT (shaded, centre.x + 2.0f, centre.y + 3.2f - 40.0f - 5.7f, grey, 0);

    const auto flat = drawShared (knobtest::Family::flat, false,
                                  [] (const knobs_flat::Ctx& ctx) { knobs_flat::shadow (ctx, 40.0f); });
    // Five rings at 0x0B, all moved by (+1, +3).
    EXPECT_PIXEL_AT (flat, centre.x, centre.y, opaqueGrey (darkened (0x80, {{0x0B, 5}})), 1);
    EXPECT_PIXEL_AT (flat, centre.x + 1.0f, centre.y + 3.0f - 45.5f, grey, 0);
}

TEST (KnobSharedRoutines, RoutinesAreQuietAtAnySizeAndRestoreTheState)
{
    const juce::Colour c1 (0xFFC08A50), c2 (0xFF5A3418), c3 (0xFFD8A468), c4 (0xFF7A4A22), c5 (0x40301808);
    for (const float radius : {0.0f, 1.0f, 30.0f, 200.0f})
    {
        SCOPED_TRACE (radius);
        drawtest::AssertionCounter assertions;
        auto shadedAll = [&] (juce::Graphics& g)
        {
            const knobs::Ctx ctx{&g, {220.0f, 220.0f}, radius, 1.0f, juce::Colour (0xFFCE9435), true};
            knobs::shadow (ctx, radius, 1.2f);
            knobs::barrelWall (ctx, radius, 0.0f, 0.0f, c1, c2);
            knobs::anisotropicSheen (ctx, radius, 0.32f);
            knobs::anisotropicSheen (ctx, radius, 7.0f);
            knobs::woodKnob (ctx, c1, c2, c3, c4, c5);
            knobs::rim (ctx, radius, c1, 1.5f);
            knobs::arcStroke (ctx, radius, -2.0f, 2.0f, 2.0f, c1);
        };
        auto flatAll = [&] (juce::Graphics& g)
        {
            const knobs_flat::Ctx ctx{&g, {220.0f, 220.0f}, radius, 1.0f, juce::Colour (0xFFCE9435), true};
            knobs_flat::shadow (ctx, radius);
            knobs_flat::woodKnob (ctx, c1, c2, c3, c4, c5);
            knobs_flat::arcStroke (ctx, radius, -2.0f, 2.0f, 2.0f, c1);
        };
        EXPECT_TRUE (drawtest::leavesStateRestored (440, 440, shadedAll));
        EXPECT_TRUE (drawtest::leavesStateRestored (440, 440, flatAll));
        EXPECT_EQ (assertions.count(), 0) << assertions.first();
    }
}
