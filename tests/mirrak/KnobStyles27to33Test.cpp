// Knob styles Brg, Neo, Hex, Yel, Key, Brz and Chk, shaded and flat: pointer positions, the bar
// graph's lit bars, the neon glow, the chicken head's pointer colour and colour use, probed at
// positions computed from the geometry.

#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobProbes.h"
#include "tests/mirrak/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace knob_styles_27_to_33_test
{

using knobtest::Family;

namespace
{
// Most tests draw with this opaque blue, then derive the expected pixel from the same value or
// compare with a drawing in inactiveGrey.
constexpr juce::uint32 knobColour = 0xFF3A7BD5;
// Geometry is written in fractions of R and multiplied by this at the probe, so one pixel is 1/60
// R. Margins given directly in pixels, such as the 1.0 and 1.5 below, do not scale with it.
constexpr float radius = 60.0f;
constexpr double pi = juce::MathConstants<double>::pi;

// The values are the ids handed to drawKnob and run on from 27, so Chk is 33. The golden test
// starts from Brg and names the styles in this same order, so inserting or reordering an entry
// affects it too.
enum Style
{
    Brg = 27,
    Neo,
    Hex,
    Yel,
    Key,
    Brz,
    Chk
};

// v is the knob position from 0 to 1, not an angle; 0.5 puts the pointer straight up.
knobtest::KnobImage draw (Family family, int id, double v, juce::uint32 colour = knobColour)
{
    return knobtest::drawKnob (family, id, radius, v, juce::Colour (colour), true, true);
}

// d is in pixels, so callers multiply their R fractions by radius first; a is in radians with 0
// straight up.
juce::Point<float> at (const knobtest::KnobImage& k, double d, double a)
{
    return knobtest::pointOn (k.centre, d, a);
}

int distance (const knobtest::KnobImage& k, juce::Point<float> p, juce::uint32 argb)
{
    return knobtest::colourDistance (knobprobe::pixelAt (k.image, p), juce::Colour (argb));
}

// The old alpha is masked off before the new one is shifted in, so 0xFF3A7BD5 with 0xCC gives
// 0xCC3A7BD5. alpha has to fit in one byte, since higher bits are lost in the shift.
juce::uint32 withAlphaByte (juce::uint32 argb, juce::uint32 alpha)
{
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}
} // namespace

// Two checks work as a pair: the pointer's mid-point must have the expected colour, and the
// mirrored point must clearly lack it. Without the second, a face painted all over in the
// pointer's colour would pass.
TEST (KnobStyles27to33, PointersLieAtTheEndsOfTheSweep)
{
    using knobprobe::brighter;
    using knobprobe::darker;
    struct Case
    {
        Family family;
        int id;
        const char* name;
        double mid; // distance of the pointer's mid-point, in R
        // Maps the knob colour to the colour expected at the probe; rows with a fixed pointer
        // colour, such as Yel, ignore the argument.
        std::function<juce::uint32 (juce::uint32)> colour;
    };
    auto same = [] (juce::uint32 c) { return c; };
    // Inner and outer ends are averaged and then scaled, so hexMid is 0.36 * 0.92 = 0.3312 R,
    // about 19.9 pixels from the centre.
    const double hexMid = (0.12 + 0.6) / 2 * 0.92, yelMid = 0.6 * 0.34 * 1.6 * 0.9;
    // The scale factor may apply to both ends or to one. Brg scales both, 0.49 * 0.54 = 0.2646 R,
    // while in Chk only the inner end is scaled: (0.03 + 0.92) / 2 = 0.475 R.
    const Case cases[] = {
        {Family::shaded, Brg, "Brg", (0.14 + 0.84) / 2 * 0.54, [] (auto c) { return brighter (c, 0.5); }},
        // The value dot's bright core, centred at 0.8 R on the pointer's angle.
        {Family::shaded, Neo, "Neo dot", 0.8, [] (auto c) { return brighter (c, 0.7); }},
        {Family::shaded, Hex, "Hex", hexMid, [] (auto c) { return brighter (c, 0.5); }},
        {Family::shaded, Yel, "Yel", yelMid, [] (auto) { return 0xFF6CF2F8u; }},
        {Family::shaded, Key, "Key", (0.1 + 0.66) / 2 * 0.8, same},
        {Family::shaded, Brz, "Brz", (0.08 + 0.96) / 2 * 0.74 * 0.86,
         [] (auto c) { return darker (c, 0.7); }},
        {Family::shaded, Chk, "Chk", (0.05 * 0.6 + 0.92) / 2, same},
        {Family::flat, Brg, "Brg", (0.14 + 0.84) / 2 * 0.54, [] (auto c) { return brighter (c, 0.5); }},
        {Family::flat, Neo, "Neo dot", 0.8, [] (auto c) { return brighter (c, 0.7); }},
        {Family::flat, Hex, "Hex", hexMid, [] (auto c) { return brighter (c, 0.5); }},
        {Family::flat, Yel, "Yel", yelMid, [] (auto) { return 0xFF6CF2F8u; }},
        {Family::flat, Key, "Key", (0.1 + 0.66) / 2 * 0.8, same},
        {Family::flat, Brz, "Brz", (0.1 + 0.96) / 2 * 0.76 * 0.84, [] (auto c) { return darker (c, 0.7); }},
        {Family::flat, Chk, "Chk", (0.05 * 0.58 + 0.88) / 2, same},
    };
    for (const auto& c : cases)
        for (const double v : {0.0, 1.0})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + c.name + " v "
                          + juce::String (v));
            const auto k = draw (c.family, c.id, v);
            // The sweep covers 1.6 pi centred on straight up: v = 0 gives -0.8 pi and v = 1 gives
            // +0.8 pi.
            const auto mid = at (k, c.mid * radius, (v * 1.6 - 0.8) * pi);
            const auto expected = c.colour (knobColour);
            EXPECT_LE (distance (k, mid, expected), 3);
            EXPECT_GT (distance (k, knobprobe::mirrored (k.centre, mid), expected), 24);
        }
}

TEST (KnobStyles27to33, NeoPointerLineIsTranslucentKnobColour)
{
    // 0xCC of the knob colour over the face, which is near black (0xFF0A0F14 to 0xFF020305).
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto k = draw (family, Neo, 0.5);
        // 0xFF06090C lies midway between the two face colours. At alpha 0xCC the face contributes
        // only a fifth of the result, so its gradient moves a channel by less than 2, which the
        // tolerance of 4 absorbs.
        EXPECT_LE (distance (k, at (k, 0.39 * 0.8 * radius, 0.0),
                             knobprobe::over (withAlphaByte (knobColour, 0xCC), 0xFF06090C)),
                   4);
    }
}

TEST (KnobStyles27to33, BarGraphLightsBarsUpToTheValue)
{
    const auto bg = knobtest::background;
    const juce::uint32 red = 0xFFE4412C;
    // Bars start at 0.64 R and lengthen with their centre position b. For bar 0, b is 0.0357, the
    // length 0.109 R, and the probe sits at 0.695 R and -0.743 pi.
    auto barMid = [] (const knobtest::KnobImage& k, int i)
    {
        const double b = (i + 0.5) / 14.0;
        return at (k, (0.64 + (0.26 * b + 0.1) / 2) * radius, (1.6 * b - 0.8) * pi);
    };
    // A bar lights when v reaches its start, i / 14, not its centre. So bar 0 is lit even at v =
    // 0, and v = 0.5 lights bars 0 to 7 because 7 / 14 equals it exactly. Unlit bars show their
    // own colour, red included, faintly over the background.
    auto expected = [&] (int i, double v)
    {
        const auto colour = i >= 12 ? red : knobColour;
        return i / 14.0 <= v ? colour : knobprobe::over (withAlphaByte (colour, 0x24), bg);
    };
    // The third position stops just short of 13 / 14, so bar 12 must be lit and bar 13 must not,
    // which pins the threshold.
    for (const auto family : {Family::shaded, Family::flat})
        for (const double v : {0.0, 0.5, 13.0 / 14.0 - 1e-3, 1.0})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (family)) + " v " + juce::String (v));
            const auto k = draw (family, Brg, v);
            for (int i = 0; i < 14; ++i)
                EXPECT_LE (distance (k, barMid (k, i), expected (i, v)), 3) << "bar " << i;
        }
    // The bar lengths: bar 0 ends at 0.64 R + 0.109 R, bar 13 at 0.64 R + 0.351 R.
    const auto k = draw (Family::shaded, Brg, 1.0);
    // The lengths are written out rather than taken from barMid, as a separate check on 0.26 * b +
    // 0.1.
    for (const auto& [i, length] : {std::pair{0, 0.10928571}, std::pair{13, 0.35071429}})
    {
        const double a = (1.6 * (i + 0.5) / 14.0 - 0.8) * pi;
        // Brackets the bar's end: 2 pixels inside must still be bar colour, 1.5 pixels outside
        // must be background. For bar 0 the end is at 44.96 pixels, so the probes sit at 42.96 and
        // 46.46.
        EXPECT_LE (distance (k, at (k, (0.64 + length) * radius - 2.0, a), expected (i, 1.0)), 3) << i;
        EXPECT_LE (distance (k, at (k, (0.64 + length) * radius + 1.5, a), bg), 3) << i;
    }
}

TEST (KnobStyles27to33, NeoHasNoGlowAtTheStartOfTheSweep)
{
    const double glowOnly = 0.8 * radius + 0.06 * radius; // beyond the ring and value arc, inside the glow
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto zero = draw (family, Neo, 0.0);
        const auto one = draw (family, Neo, 1.0);
        // These angles stay well away from both sweep ends at 0.8 pi, where the value dot sits in
        // the two drawings.
        for (const double a : {-0.5, 0.0, 0.5})
        {
            EXPECT_LE (distance (zero, at (zero, glowOnly, a * pi), knobtest::background), 1) << a;
            EXPECT_LE (distance (one, at (one, glowOnly, a * pi),
                                 knobprobe::over (withAlphaByte (knobColour, 0x33), knobtest::background)),
                       3)
                << a;
        }
        // The thin ring is there at v = 0, just outside the face's edge.
        EXPECT_GT (distance (zero, at (zero, 0.8 * radius + 0.6, 0.0), knobtest::background), 10);
    }
}

TEST (KnobStyles27to33, ChickenHeadPointerTurnsCreamOnADarkKnobInTheShadedFormOnly)
{
    const auto mid = (0.05 * 0.6 + 0.92) / 2 * radius;
    const auto flatMid = (0.05 * 0.58 + 0.88) / 2 * radius;
    // Both values share the same dark RGB and differ only in alpha, so a translucent dark knob
    // must turn cream as well.
    for (const juce::uint32 dark : {0xFF101010u, 0x80101010u})
    {
        const auto k = draw (Family::shaded, Chk, 0.5, dark);
        EXPECT_LE (distance (k, at (k, mid, 0.0), 0xFFF7F5EB), 2) << std::hex << dark;
    }
    // The inactive grey must not trigger the switch to cream, or an inactive knob would lose its
    // grey pointer.
    const auto grey = draw (Family::shaded, Chk, 0.5, knobtest::inactiveGrey);
    EXPECT_LE (distance (grey, at (grey, mid, 0.0), knobtest::inactiveGrey), 2);
    const auto flat = draw (Family::flat, Chk, 0.5, 0xFF101010);
    EXPECT_LE (distance (flat, at (flat, flatMid, 0.0), 0xFF101010), 2);
}

// An inactive knob (ctx.colour 0xFF697170) recolours only the layers drawn in the knob colour.
TEST (KnobStyles27to33, InactiveGreyChangesOnlyTheKnobColouredLayers)
{
    // Styles whose only knob-coloured layer is the pointer: with the pointer straight up, the two
    // drawings differ only inside the pointer line's box.
    struct PointerOnly
    {
        Family family;
        int id;
        double d1, d2, w; // in R
    };
    const PointerOnly pointerOnly[] = {
        {Family::shaded, Key, 0.08, 0.528, 0.09},
        {Family::flat, Key, 0.08, 0.528, 0.09},
        {Family::shaded, Brz, 0.08 * 0.6364, 0.96 * 0.6364, 0.065},
        {Family::flat, Brz, 0.1 * 0.6384, 0.96 * 0.6384, 0.07},
        {Family::shaded, Chk, 0.05 * 0.6, 0.92, 0.065},
        {Family::flat, Chk, 0.05 * 0.58, 0.88, 0.06},
    };
    for (const auto& c : pointerOnly)
    {
        SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + juce::String (c.id));
        const auto a = draw (c.family, c.id, 0.5);
        const auto b = draw (c.family, c.id, 0.5, knobtest::inactiveGrey);
        const auto diff = knobprobe::differenceBounds (a.image, b.image);
        // Without a difference the pointer would be ignoring the knob colour, and the box check
        // after this would say nothing about it.
        ASSERT_FALSE (diff.isEmpty());
        // One pixel of slack on each side allows for antialiased edges. For Key the half width is
        // 0.09 * 60 / 2 + 1 = 3.7 pixels.
        const double half = c.w * radius / 2 + 1.0;
        const juce::Rectangle<double> allowed (a.centre.x - half, a.centre.y - c.d2 * radius - 1.0, 2 * half,
                                               (c.d2 - c.d1) * radius + 2.0);
        EXPECT_TRUE (allowed.contains (diff.toDouble()))
            << diff.toString() << " outside " << allowed.toString();
    }

    // The rest by probes: (point, changes?) at v = 1 (pointer at +144 degrees).
    struct Probe
    {
        int id;
        double d, a; // in R and in units of pi
        bool changes;
        const char* what;
    };
    // The scale of the Yel rows, the same 0.9 that closes yelMid above.
    const double h = 0.9;
    // For Hex, cos (pi / 6) turns the corner distance 0.92 R into the distance to the middle of a
    // side, 0.797 R. For Yel, 0.6 * sqrt (2) on a diagonal is a point 0.6 across and 0.6 down,
    // before scaling by h.
    const Probe probes[] = {
        {Brg, 0.64 + 0.05, (1.6 * 12.5 / 14 - 0.8), false, "red bar 12"},
        {Brg, 0.64 + 0.05, (1.6 * 5.5 / 14 - 0.8), true, "bar 5"},
        {Brg, 0.2, -0.5, false, "cap"},
        {Brg, (0.14 + 0.84) / 2 * 0.54, 0.8, true, "pointer"},
        {Neo, 0.3, -0.5, false, "face"},
        {Neo, 0.8, 0.0, true, "value arc"},
        {Neo, 0.62 * 0.8, -0.5, true, "inner ring"},
        {Neo, 0.39 * 0.8, 0.8, true, "pointer"},
        {Hex, 0.75, -0.5, true, "glass"},
        {Hex, 0.92 * std::cos (pi / 6), 0.5, true, "frame"},
        {Yel, 0.9 * h, 1.0, true, "chassis"},
        {Yel, 0.6 * std::sqrt (2.0) * h, -0.75, false, "screen"},
        {Yel, 0.34 * 1.6 * h, -0.5, false, "screen ring"},
        {Yel, 0.6 * 0.34 * 1.6 * h, 0.8, false, "pointer"},
    };
    for (const auto family : {Family::shaded, Family::flat})
        for (const auto& p : probes)
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (family)) + " " + juce::String (p.id) + " "
                          + p.what);
            const auto a = draw (family, p.id, 1.0);
            const auto b = draw (family, p.id, 1.0, knobtest::inactiveGrey);
            const auto point = at (a, p.d * radius, p.a * pi);
            const int d = knobtest::colourDistance (knobprobe::pixelAt (a.image, point),
                                                    knobprobe::pixelAt (b.image, point));
            // Unchanged layers must match exactly, while recoloured ones must differ by more than
            // 10, so a faint tint fails either way.
            if (p.changes)
                EXPECT_GT (d, 10);
            else
                EXPECT_EQ (d, 0);
        }
}

TEST (KnobStyles27to33, FixedPartsDoNotTurn)
{
    // The bars, the hexagons and the chassis stay put: away from the pointer, drawings at two
    // positions agree (the lit bars aside).
    for (const auto family : {Family::shaded, Family::flat})
        for (const int id : {Hex, Yel})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (family)) + " " + juce::String (id));
            const auto a = draw (family, id, 0.2);
            const auto b = draw (family, id, 0.8);
            // One box around every differing pixel, so a single stray change outside the central
            // square of 1.24 R fails the test. The pointers stand at -0.48 pi and +0.48 pi.
            const auto diff = knobprobe::differenceBounds (a.image, b.image);
            // Both pointers end within 0.6 x 0.92 R (+ shadow) of the centre.
            EXPECT_TRUE (juce::Rectangle<float> (2 * 0.62f * radius, 2 * 0.62f * radius)
                             .withCentre (a.centre)
                             .contains (diff.toFloat()))
                << diff.toString();
        }
}

// Regression check only: compares with images these drawers produced when they were reviewed.
TEST (KnobStyles27to33, GoldenImagesRegressionCheck)
{
    knobgolden::expectMatchGoldens (Brg, {"Brg", "Neo", "Hex", "Yel", "Key", "Brz", "Chk"},
                                    knobgolden::strict);
}

} // namespace knob_styles_27_to_33_test
