// Knob styles N, A, FS and Mtl, shaded and flat: pointer directions, where the knob colour shows,
// the turning crown of "A" and the fixed-width flat "A" pointer. Positions and colours come from
// the styles' fractions of R, worked out here.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobTestSupport.h"

#include <cmath>
#include <functional>

namespace knob_styles_n_to_mtl_test
{

namespace
{
using knobtest::Family;

constexpr double pi = juce::MathConstants<double>::pi;
const juce::Colour orange (0xFFCE9435);

// darker (k): each of red, green and blue x becomes x / (1 + k), truncated.
juce::uint32 darker (juce::uint32 argb, double k)
{
    auto channel = [&] (int shift)
    { return static_cast<juce::uint32> (((argb >> shift) & 0xff) / (1.0 + k)); };
    return (argb & 0xff000000u) | (channel (16) << 16) | (channel (8) << 8) | channel (0);
}

double distanceToSegment (juce::Point<double> p, juce::Point<double> a, juce::Point<double> b)
{
    const auto ab = b - a;
    const double t = juce::jlimit (0.0, 1.0, (p - a).getDotProduct (ab) / ab.getDotProduct (ab));
    return p.getDistanceFrom (a + ab * t);
}
} // namespace

TEST (KnobStylesNtoMtl, PointersPointAtMinus144ZeroAndPlus144Degrees)
{
    struct Case
    {
        Family family;
        int id;
        double probe; // a distance along the pointer, in R, over a part of another colour
        juce::uint32 pointer;
    };
    // N: collar r1 = 0.82 R, grip r2 = 0.78 r1, pointer from 1.01 r2 (0.646 R) to 0.99 r1 (0.812 R).
    // N flat: r1 = 0.8 R, pointer 0.630 R to 0.792 R. A: pointer from 0.78 r1 (0.577 R) over the cap
    // (r2 = 0.636 R) to 0.94 R. FS: r1 = 0.86 R, pointer from 0.086 R over the cap (0.568 R).
    // FS flat: r1 = 0.84 R, cap 0.554 R. Mtl: top r2 = 0.78 r1 = 0.671 R (flat 0.654 R), pointer
    // in the knob colour darkened by 0.35 (flat 0.2).
    const Case cases[] = {
        {Family::shaded, 1, 0.73, 0xFF0A0B0C},
        {Family::flat, 1, 0.71, 0xFF0A0B0C},
        {Family::shaded, 2, 0.60, 0xFFF7F5EC},
        {Family::shaded, 3, 0.43, 0xFF0A0C0D},
        {Family::flat, 3, 0.42, 0xFF101213},
        {Family::shaded, 4, 0.34, darker (orange.getARGB(), 0.35)},
        {Family::flat, 4, 0.33, darker (orange.getARGB(), 0.2)},
    };
    const float radius = 100.0f;
    for (const auto& c : cases)
        for (const double v : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " style " + juce::String (c.id)
                          + " v " + juce::String (v));
            const auto knob = knobtest::drawKnob (c.family, c.id, radius, v, orange, true, true);
            const double degrees = (v - 0.5) * 288.0;
            const auto on = knobtest::pointOn (knob.centre, c.probe * radius, degrees * pi / 180.0);
            EXPECT_PIXEL_AT (knob.image, on.x, on.y, c.pointer, 2);
            for (const double aside : {-20.0, 20.0, 180.0})
            {
                const auto off =
                    knobtest::pointOn (knob.centre, c.probe * radius, (degrees + aside) * pi / 180.0);
                EXPECT_GT (knobtest::colourDistance (knob.image.getPixelAt ((int)off.x, (int)off.y),
                                                     juce::Colour (c.pointer)),
                           40)
                    << "at " << aside << " degrees from the pointer";
            }
        }
}

TEST (KnobStylesNtoMtl, FlatAPointerIsATranslucentLineOf1Point2PixelsAtAnySize)
{
    // Flat "A": pointer line 0x88000000 from 0.8 r1 to 0.93 R (r1 = 0.74 R) over the silver blade,
    // which spans about +-0.26 R at 0.85 R from the centre. Across a row the silver varies
    // linearly, so the pixels 3.5 px either side give the unpointered value; each pixel's
    // darkening then gives the fraction of it the line covers: p = base (1 - coverage 0x88 / 255).
    for (const float radius : {30.0f, 100.0f, 200.0f})
    {
        SCOPED_TRACE (radius);
        const auto knob = knobtest::drawKnob (Family::flat, 2, radius, 0.5, orange, true, true);
        const int cx = static_cast<int> (knob.centre.x);
        const int y = static_cast<int> (std::floor (knob.centre.y - 0.85f * radius));
        auto green = [&] (int x) { return static_cast<double> (knob.image.getPixelAt (x, y).getGreen()); };
        const double left = green (cx - 4), right = green (cx + 3);
        double width = 0.0;
        for (int x = cx - 3; x <= cx + 2; ++x)
        {
            const double base = left + (right - left) * (x - (cx - 4)) / 7.0;
            width += (1.0 - green (x) / base) / (0x88 / 255.0);
        }
        EXPECT_NEAR (width, 1.2, 0.15);
    }

    // Its direction at both ends of the sweep: darker on the line than 4 px to either side.
    for (const double v : {0.0, 1.0})
    {
        SCOPED_TRACE (v);
        const float radius = 100.0f;
        const auto knob = knobtest::drawKnob (Family::flat, 2, radius, v, orange, true, true);
        const double a = (v - 0.5) * 1.6 * pi;
        const auto on = knobtest::pointOn (knob.centre, 0.85 * radius, a);
        const juce::Point<float> across (static_cast<float> (4.0 * std::cos (a)),
                                         static_cast<float> (4.0 * std::sin (a)));
        const auto lum = [&] (juce::Point<float> p)
        { return knob.image.getPixelAt ((int)p.x, (int)p.y).getPerceivedBrightness(); };
        EXPECT_LT (lum (on), 0.8f * lum (on + across));
        EXPECT_LT (lum (on), 0.8f * lum (on - across));
    }
}

TEST (KnobStylesNtoMtl, CrownOfATurnsWithTheKnob)
{
    // Blade towards the pointer out to 0.97 R, 0.4 R wide at its tip; lobes of radius 0.126 R at
    // 0.74 R on the pointer angle +-1.72 rad (about +-98.5 degrees).
    const float radius = 100.0f;
    const auto bg = juce::Colour (knobtest::background);
    for (const auto family : {Family::shaded, Family::flat})
        for (const double v : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE (juce::String (knobtest::familyName (family)) + " v " + juce::String (v));
            const auto knob = knobtest::drawKnob (family, 2, radius, v, orange, true, true);
            const double a = (v - 0.5) * 1.6 * pi;
            auto at = [&] (double d, double angle)
            {
                const auto p = knobtest::pointOn (knob.centre, d * radius, angle);
                return knob.image.getPixelAt ((int)p.x, (int)p.y);
            };
            // Blade beside the pointer (0.1 R off its line), lobes just outside the body disc.
            EXPECT_GT (knobtest::colourDistance (at (0.9, a + 0.11), bg), 40);
            EXPECT_GT (knobtest::colourDistance (at (0.82, a + 1.72), bg), 40);
            EXPECT_GT (knobtest::colourDistance (at (0.82, a - 1.72), bg), 40);
            // Opposite the blade and between a lobe and the blade, beyond the body: background or
            // the shadow at most.
            EXPECT_LT (knobtest::colourDistance (at (0.84, a + pi), bg), 25);
            EXPECT_LT (knobtest::colourDistance (at (0.84, a - 0.95), bg), 25);
        }
}

TEST (KnobStylesNtoMtl, TheKnobColourShowsOnlyWhereTheStyleUsesIt)
{
    // Drawn in the knob colour and in the inactive grey (without the widget's layer): the two
    // images may differ only on the parts the style colours. Tolerance: 1.5 px of antialiasing.
    struct Case
    {
        Family family;
        int id;
        const char* what;
        std::function<bool (double distanceFromCentre, double distanceFromPointer)> coloured;
    };
    const double R = 60.0;
    const Case cases[] = {
        // Caps: N r4 = 0.44 r1 (r1 0.82 R, flat 0.8 R), FS r3 = 0.66 r1 (r1 0.86 R, flat 0.84 R).
        {Family::shaded, 1, "N cap", [=] (double d, double) { return d <= 0.44 * 0.82 * R + 2.0; }},
        {Family::flat, 1, "N cap", [=] (double d, double) { return d <= 0.44 * 0.8 * R + 2.0; }},
        {Family::shaded, 3, "FS cap", [=] (double d, double) { return d <= 0.66 * 0.86 * R + 2.0; }},
        {Family::flat, 3, "FS cap", [=] (double d, double) { return d <= 0.66 * 0.84 * R + 2.0; }},
        // A: the cap (r2 = 0.86 x 0.74 R) and the scale dots at 0.97 R, diameter 0.05 R.
        {Family::shaded, 2, "A cap and dots", [=] (double d, double)
         { return d <= 0.86 * 0.74 * R + 2.0 || std::abs (d - 0.97 * R) <= 0.025 * R + 1.5; }},
        {Family::flat, 2, "A cap and dots", [=] (double d, double)
         { return d <= 0.86 * 0.74 * R + 2.0 || std::abs (d - 0.97 * R) <= 0.025 * R + 1.5; }},
        // Mtl: only the pointer line (half its width plus its shadow's offset).
        {Family::shaded, 4, "Mtl pointer",
         [=] (double, double p) { return p <= 0.5 * (0.065 * R + 0.6) + 0.61 + 1.5; }},
        {Family::flat, 4, "Mtl pointer",
         [=] (double, double p) { return p <= 0.5 * (0.07 * R + 0.6) + 1.0 + 1.5; }},
    };
    const double v = 0.3, a = (v * 1.6 - 0.8) * pi;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (knobtest::familyName (c.family)) + " " + c.what);
        const auto active = knobtest::drawKnob (c.family, c.id, (float)R, v, orange, true, true);
        const auto grey = knobtest::drawKnob (c.family, c.id, (float)R, v,
                                              juce::Colour (knobtest::inactiveGrey), true, true);
        const juce::Point<double> centre = active.centre.toDouble();
        const auto p0 = knobtest::pointOn (active.centre, 0.0, a).toDouble();
        const auto p1 = knobtest::pointOn (active.centre, R, a).toDouble();
        int differing = 0, outside = 0;
        for (int y = 0; y < active.image.getHeight(); ++y)
            for (int x = 0; x < active.image.getWidth(); ++x)
                if (active.image.getPixelAt (x, y) != grey.image.getPixelAt (x, y))
                {
                    ++differing;
                    const juce::Point<double> p (x + 0.5, y + 0.5);
                    if (!c.coloured (p.getDistanceFrom (centre), distanceToSegment (p, p0, p1)))
                        ++outside;
                }
        EXPECT_GT (differing, 20);
        EXPECT_EQ (outside, 0);
    }
}

} // namespace knob_styles_n_to_mtl_test
