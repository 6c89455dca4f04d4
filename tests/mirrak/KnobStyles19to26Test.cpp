// Knob styles Lvr, Tab, Wh, Knl, Skt, Rib, Chr and Arc, shaded and flat, and the ridge ring:
// pointer positions, colour use and the lit band, probed at positions computed from the geometry.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobProbes.h"
#include "tests/mirrak/KnobTestSupport.h"

#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs_flat/RidgeRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace knob_styles_19_to_26_test
{

using knobtest::Family;

namespace
{
constexpr juce::uint32 knobColour = 0xFF3A7BD5;
constexpr float radius = 60.0f;
constexpr double pi = juce::MathConstants<double>::pi;

enum Style
{
    Lvr = 19,
    Tab,
    Wh,
    Knl,
    Skt,
    Rib,
    Chr,
    Arc
};

struct PointerCase
{
    Family family;
    int id;
    const char* name;
    double mid; // distance of the pointer's mid-point, in R
    std::function<juce::uint32 (juce::uint32)> colour;
};

juce::uint32 same (juce::uint32 c)
{
    return c;
}

std::vector<PointerCase> pointerCases()
{
    using knobprobe::brighter;
    using knobprobe::darker;
    const double whCap = 0.64 * 0.86, knlCap = 0.7 * 0.86;
    return {
        // The lever's stripe runs from 0.57 R to 0.91 R (flat 0.58 R to 0.9 R).
        {Family::shaded, Lvr, "Lvr", 0.74, same},
        {Family::shaded, Tab, "Tab", (0.15 * 0.52 + 0.9) / 2, same},
        {Family::shaded, Wh, "Wh", 0.96 * whCap / 2, [] (auto c) { return darker (c, 0.6); }},
        {Family::shaded, Knl, "Knl", (0.08 + 0.96) / 2 * knlCap, [] (auto c) { return darker (c, 0.4); }},
        {Family::shaded, Skt, "Skt", (0.25 + 0.99) / 2 * 0.88, same},
        {Family::shaded, Rib, "Rib", (0.1 + 0.54) / 2 * 0.88, [] (auto) { return 0xFFF7F4E8u; }},
        {Family::shaded, Chr, "Chr", (0.08 * 0.68 * 0.84 + 0.98 * 0.84) / 2,
         [] (auto) { return 0xFFF5F2E6u; }},
        {Family::shaded, Arc, "Arc", (0.14 + 0.84) / 2 * 0.6, [] (auto c) { return brighter (c, 0.5); }},
        {Family::flat, Lvr, "Lvr", 0.74, same},
        {Family::flat, Tab, "Tab", (0.2 * 0.5 + 0.88) / 2, same},
        {Family::flat, Wh, "Wh", 0.96 * whCap / 2, [] (auto c) { return darker (c, 0.6); }},
        {Family::flat, Knl, "Knl", (0.1 + 0.96) / 2 * knlCap, [] (auto c) { return darker (c, 0.4); }},
        {Family::flat, Skt, "Skt", (0.32 + 0.99) / 2 * 0.86, same},
        {Family::flat, Rib, "Rib", (0.1 + 0.54) / 2 * 0.88, [] (auto) { return 0xFFF7F4E8u; }},
        {Family::flat, Chr, "Chr", (0.1 * 0.66 * 0.82 + 0.96 * 0.82) / 2, [] (auto) { return 0xFFF5F2E6u; }},
        {Family::flat, Arc, "Arc", (0.14 + 0.84) / 2 * 0.6, [] (auto c) { return brighter (c, 0.5); }},
    };
}

knobtest::KnobImage draw (Family family, int id, double v, juce::uint32 colour = knobColour)
{
    return knobtest::drawKnob (family, id, radius, v, juce::Colour (colour), true, true);
}

/** A drawer called with an exact angle rather than a knob position. */
knobtest::KnobImage drawAtAngle (Family family, int id, float angle)
{
    auto k = draw (family, id, 0.5);
    juce::Graphics g (k.image);
    g.fillAll (juce::Colour (knobtest::background));
    knobtest::drawKnobInto (g, family, id, k.centre, radius, angle, juce::Colour (knobColour), true, true);
    return k;
}

juce::Point<float> at (const knobtest::KnobImage& k, double d, double a)
{
    return knobtest::pointOn (k.centre, d, a);
}
} // namespace

TEST (KnobStyles19to26, PointersLieAtTheEndsOfTheSweep)
{
    for (const auto& c : pointerCases())
        for (const double v : {0.0, 1.0})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + c.name + " v "
                          + juce::String (v));
            const auto k = draw (c.family, c.id, v);
            const auto mid = at (k, c.mid * radius, (v * 1.6 - 0.8) * pi);
            const auto expected = juce::Colour (c.colour (knobColour));
            EXPECT_LE (knobtest::colourDistance (knobprobe::pixelAt (k.image, mid), expected), 3);
            EXPECT_GT (knobtest::colourDistance (
                           knobprobe::pixelAt (k.image, knobprobe::mirrored (k.centre, mid)), expected),
                       24);
        }
}

TEST (KnobStyles19to26, ChromeIgnoresTheKnobColour)
{
    for (const auto family : {Family::shaded, Family::flat})
        for (const double v : {0.0, 0.3})
        {
            SCOPED_TRACE (knobtest::familyName (family));
            EXPECT_TRUE (knobtest::identical (draw (family, Chr, v, 0xFF3A7BD5).image,
                                              draw (family, Chr, v, 0xFFE0A020).image));
            EXPECT_TRUE (knobtest::identical (draw (family, Chr, v, 0xFF3A7BD5).image,
                                              draw (family, Chr, v, knobtest::inactiveGrey).image));
        }
}

// With the pointer straight up (v = 0.5), styles whose only coloured layer is the pointer line (or
// the lever's stripe) differ between two knob colours only inside that line's box.
TEST (KnobStyles19to26, InactiveGreyChangesOnlyThePointerOfPointerColouredStyles)
{
    struct Case
    {
        Family family;
        int id;
        double d1, d2, w; // in R; the stripe of Lvr is its rectangle
    };
    const Case cases[] = {
        {Family::shaded, Lvr, 0.57, 0.91, 0.09},
        {Family::flat, Lvr, 0.58, 0.9, 0.08},
        {Family::shaded, Tab, 0.15 * 0.52, 0.9, 0.06},
        {Family::flat, Tab, 0.2 * 0.5, 0.88, 0.05},
        {Family::shaded, Wh, 0.0, 0.96 * 0.64 * 0.86, 0.07},
        {Family::flat, Wh, 0.0, 0.96 * 0.64 * 0.86, 0.07},
        {Family::shaded, Knl, 0.08 * 0.602, 0.96 * 0.602, 0.07},
        {Family::flat, Knl, 0.1 * 0.602, 0.96 * 0.602, 0.07},
        {Family::shaded, Skt, 0.25 * 0.88, 0.99 * 0.88, 0.075},
        {Family::flat, Skt, 0.32 * 0.86, 0.99 * 0.86, 0.08},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + juce::String (c.id));
        const auto a = draw (c.family, c.id, 0.5);
        const auto b = draw (c.family, c.id, 0.5, knobtest::inactiveGrey);
        const auto diff = knobprobe::differenceBounds (a.image, b.image);
        ASSERT_FALSE (diff.isEmpty());
        const double half = c.w * radius / 2 + 1.0;
        const juce::Rectangle<double> allowed (a.centre.x - half, a.centre.y - c.d2 * radius - 1.0, 2 * half,
                                               (c.d2 - c.d1) * radius + 2.0);
        EXPECT_TRUE (allowed.contains (diff.toDouble()))
            << diff.toString() << " outside " << allowed.toString();
    }
}

TEST (KnobStyles19to26, InactiveGreyRecoloursTheRibBodyButNotItsCreamPointer)
{
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto a = draw (family, Rib, 0.5);
        const auto b = draw (family, Rib, 0.5, knobtest::inactiveGrey);
        const auto pointer = at (a, 0.32 * 0.88 * radius, 0.0);
        EXPECT_EQ (knobprobe::pixelAt (a.image, pointer), knobprobe::pixelAt (b.image, pointer));
        EXPECT_EQ (knobprobe::pixelAt (a.image, pointer), juce::Colour (0xFFF7F4E8));
        for (const double d : {0.2, 0.4, 0.8}) // cap, body between ridges or ridge, ridges
        {
            const auto p = at (a, d * 0.88 * radius, -0.5 * pi);
            EXPECT_GT (
                knobtest::colourDistance (knobprobe::pixelAt (a.image, p), knobprobe::pixelAt (b.image, p)),
                10)
                << d;
        }
    }
}

TEST (KnobStyles19to26, ArcRecolourKeepsItsRedEndAndCap)
{
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto a = draw (family, Arc, 1.0);
        const auto b = draw (family, Arc, 1.0, knobtest::inactiveGrey);
        const auto red = at (a, 0.84 * radius, 0.7 * pi);
        const auto band = at (a, 0.84 * radius, 0.0);
        const auto cap = at (a, 0.4 * 0.6 * radius, -0.5 * pi);
        const auto pointer = at (a, 0.294 * radius, 0.8 * pi);
        EXPECT_EQ (knobprobe::pixelAt (a.image, red), knobprobe::pixelAt (b.image, red));
        EXPECT_EQ (knobprobe::pixelAt (a.image, cap), knobprobe::pixelAt (b.image, cap));
        EXPECT_NE (knobprobe::pixelAt (a.image, band), knobprobe::pixelAt (b.image, band));
        EXPECT_NE (knobprobe::pixelAt (a.image, pointer), knobprobe::pixelAt (b.image, pointer));
    }
}

TEST (KnobStyles19to26, ArcBandGrowsToThePointerAndTurnsRedBeyondItsThreshold)
{
    const double r1 = 0.84 * radius;
    const double glowOnly =
        r1 + 0.11 * radius; // outside the band (0.085 R) and track, inside the glow (0.136 R)
    const auto bg = knobtest::background;
    const auto track = knobprobe::over ((knobColour & 0x00FFFFFFu) | 0x24000000u, bg);
    const auto glow = knobprobe::over ((knobColour & 0x00FFFFFFu) | 0x38000000u, bg);
    const juce::uint32 red = 0xFFE4412C;
    const float aRed = 0.576f * juce::MathConstants<float>::pi;

    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        auto near = [] (const knobtest::KnobImage& k, juce::Point<float> p, juce::uint32 argb)
        { return knobtest::colourDistance (knobprobe::pixelAt (k.image, p), juce::Colour (argb)) <= 3; };

        // v = 0: the track alone, no glow, no band, nothing red.
        const auto zero = draw (family, Arc, 0.0);
        for (const double a : {-0.7, 0.0, 0.7})
        {
            EXPECT_TRUE (near (zero, at (zero, r1, a * pi), track)) << a;
            EXPECT_TRUE (near (zero, at (zero, glowOnly, a * pi), bg)) << a;
        }
        EXPECT_EQ (knobprobe::countNear (zero.image, red, 40), 0);

        // v = 1: band up to the threshold, red beyond it, glow beside the band.
        const auto one = draw (family, Arc, 1.0);
        EXPECT_TRUE (near (one, at (one, r1, 0.0), knobColour));
        EXPECT_TRUE (near (one, at (one, r1, 0.5 * pi), knobColour));
        EXPECT_TRUE (near (one, at (one, r1, 0.7 * pi), red));
        EXPECT_TRUE (near (one, at (one, glowOnly, 0.0), glow));

        // Just past the threshold: the band ends at the threshold and the red end runs to the pointer.
        const auto past = drawAtAngle (family, Arc, aRed + 0.1f);
        EXPECT_TRUE (near (past, at (past, r1, aRed - 0.05), knobColour));
        EXPECT_TRUE (near (past, at (past, r1, aRed + 0.05), red));

        // Within 0.001 rad of the threshold no red end is drawn: compared with the drawing at the
        // threshold itself, only the pointer near the cap may move.
        const auto atThreshold = drawAtAngle (family, Arc, aRed);
        const auto within = drawAtAngle (family, Arc, aRed + 0.0008f);
        EXPECT_EQ (knobprobe::countNear (atThreshold.image, red, 40), 0);
        float farthest = 0.0f;
        for (int y = 0; y < within.image.getHeight(); ++y)
            for (int x = 0; x < within.image.getWidth(); ++x)
                if (within.image.getPixelAt (x, y) != atThreshold.image.getPixelAt (x, y))
                    farthest = std::max (farthest, within.centre.getDistanceFrom ({x + 0.5f, y + 0.5f}));
        EXPECT_LT (farthest, 0.65f * radius);
    }
}

// Ridges turn with the knob and take their light from their own angle: turned by whole ridge steps
// the ring looks the same, turned by half a step it does not.
TEST (KnobStyles19to26, RidgeRingTurnsWithTheKnob)
{
    struct Case
    {
        Family family;
        int id;
        int count;
    };
    const Case cases[] = {{Family::shaded, Wh, 48},  {Family::flat, Wh, 44},    {Family::shaded, Knl, 64},
                          {Family::flat, Knl, 64},   {Family::shaded, Skt, 48}, {Family::flat, Skt, 48},
                          {Family::shaded, Rib, 36}, {Family::flat, Rib, 34}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + juce::String (c.id));
        const float step = juce::MathConstants<float>::twoPi / static_cast<float> (c.count);
        const auto base = drawAtAngle (c.family, c.id, 0.0f);
        auto differingOnRing = [&] (float turn, int& compared)
        {
            const auto turned = drawAtAngle (c.family, c.id, turn);
            int differing = 0;
            compared = 0;
            for (int k = 0; k < 720; ++k)
            {
                const double a = (k + 0.5) * pi / 360.0;
                // Away from both pointers, on the band every ring crosses (0.8 R).
                if (std::abs (std::remainder (a, 2 * pi)) < 0.6
                    || std::abs (std::remainder (a - turn, 2 * pi)) < 0.6)
                    continue;
                const auto p = at (base, 0.8 * radius, a);
                ++compared;
                if (knobtest::colourDistance (knobprobe::pixelAt (base.image, p),
                                              knobprobe::pixelAt (turned.image, p))
                    > 6)
                    ++differing;
            }
            return differing;
        };
        int compared = 0;
        EXPECT_LE (differingOnRing (4.0f * step, compared), compared / 20);
        EXPECT_GT (compared, 400);
        EXPECT_GT (differingOnRing (4.5f * step, compared), compared / 8);
    }
}

// Regression check only: compares with images these drawers produced when they were reviewed.
TEST (KnobStyles19to26, GoldenImagesRegressionCheck)
{
    knobgolden::expectMatchGoldens (Lvr, {"Lvr", "Tab", "Wh", "Knl", "Skt", "Rib", "Chr", "Arc"},
                                    knobgolden::strict);
}

// Four wide ridges at a turned angle: each ridge's colour is dark + (light - dark) L with
// L = 0.5 + k (cos a - sin a) clamped (k 0.38 shaded, 0.35 flat) for its own angle a; shaded
// ridges with L > 0.38 carry a translucent white glint along their axis.
TEST (KnobStyles19to26, RidgeRingShadesEachRidgeByItsAngle)
{
    const juce::uint32 dark = 0xFF202020, light = 0xFFE0E0E0, bg = knobtest::background;
    const float angle = 0.3f;
    const juce::Point<float> centre (100.0f, 100.0f);
    auto ridgeColour = [&] (double l)
    {
        const auto channel = static_cast<juce::uint32> (std::lround (0x20 + (0xE0 - 0x20) * l));
        return 0xFF000000u | (channel << 16) | (channel << 8) | channel;
    };
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto image = drawtest::render (
            200, 200, juce::Colour (bg),
            [&] (juce::Graphics& g)
            {
                if (family == Family::shaded)
                    mirrak::juce_adapter::knobs::drawRidgeRing (
                        {&g, centre, 90.0f, angle, juce::Colour (knobColour), true},
                        {4, 30.0f, 80.0f, 10.0f, 8.0f, 3.0f, juce::Colour (dark), juce::Colour (light)});
                else
                    mirrak::juce_adapter::knobs_flat::drawRidgeRing (
                        {&g, centre, 90.0f, angle, juce::Colour (knobColour), true},
                        {4, 30.0f, 80.0f, 8.0f, juce::Colour (dark), juce::Colour (light)});
            });
        const double k = family == Family::shaded ? 0.38 : 0.35;
        for (int i = 0; i < 4; ++i)
        {
            const double a = angle + i * pi / 2;
            const double l = std::clamp (0.5 + k * (std::cos (a) - std::sin (a)), 0.0, 1.0);
            auto expected = ridgeColour (l);
            if (family == Family::shaded && l > 0.38)
                expected = knobprobe::over (0x60FFFFFF, expected);
            const auto p = knobtest::pointOn (centre, 55.0, a);
            EXPECT_LE (knobtest::colourDistance (knobprobe::pixelAt (image, p), juce::Colour (expected)), 3)
                << "ridge " << i << " L " << l;
        }
    }
}

} // namespace knob_styles_19_to_26_test
