// Knob styles Ivr, Mpl, Led, Dbl, Mini, Tl and Glw, shaded and flat: pointers, the lit LEDs and the
// neon value glow, with expected values computed from the styles' stated fractions and colours.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobLayerProbes.h"

namespace knob_styles_34_to_40_test
{

using knobtest::Family;
using layerprobe::brighter;
using layerprobe::darker;

namespace
{
constexpr int Ivr = 34, Mpl = 35, Led = 36, Dbl = 37, Mini = 38, Tl = 39, Glw = 40;

const juce::Colour blue (0xFF3A7BD5);
constexpr double pi = juce::MathConstants<double>::pi;

// The wooden top face is 0.8 x 0.86 R; its pointer runs from 0.16 to 0.92 of it.
constexpr double woodTop = 0.8 * 0.86;
constexpr double ivrCap = 0.74 * 0.86, dblInner = 0.52 * 0.9;

const layerprobe::PointerCase pointers[] = {
    {Family::shaded, Ivr, "Ivr", 0.1 * ivrCap, 0.96 * ivrCap, 0.07,
     [] (juce::Colour k) { return darker (k, 0.7); }},
    {Family::shaded, Mpl, "Mpl", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Led, "Led", 0.1 * 0.66, 0.9 * 0.66, 0.075,
     [] (juce::Colour) { return juce::Colour (0xFFF1EFE6); }},
    {Family::shaded, Dbl, "Dbl", 0.3 * dblInner, 0.58 * dblInner, 0.055,
     [] (juce::Colour) { return juce::Colour (0xFFF7F4E8); }},
    {Family::shaded, Mini, "Mini", 0.1 * 0.46, 0.88 * 0.46, 0.09,
     [] (juce::Colour k) { return brighter (k, 0.6); }},
    {Family::shaded, Tl, "Tl", 0.0, 0.96 * 0.8, 0.08, [] (juce::Colour k) { return brighter (k, 0.6); }},
    {Family::shaded, Glw, "Glw", 0.3 * 0.7, 0.88 * 0.7, 0.06,
     [] (juce::Colour k) { return brighter (k, 0.7); }},
    {Family::flat, Ivr, "Ivr", 0.1 * ivrCap, 0.96 * ivrCap, 0.07,
     [] (juce::Colour k) { return darker (k, 0.7); }},
    {Family::flat, Mpl, "Mpl", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.3); }},
    {Family::flat, Led, "Led", 0.14 * 0.66, 0.84 * 0.66, 0.07,
     [] (juce::Colour) { return juce::Colour (0xFFF1EFE6); }},
    {Family::flat, Dbl, "Dbl", 1.05 * dblInner, 0.96 * 0.9, 0.06,
     [] (juce::Colour) { return juce::Colour (0xFF15181A); }},
    {Family::flat, Mini, "Mini", 0.1 * 0.46, 0.88 * 0.46, 0.09,
     [] (juce::Colour k) { return brighter (k, 0.6); }},
    {Family::flat, Tl, "Tl", 0.0, 0.96 * 0.8, 0.08, [] (juce::Colour k) { return brighter (k, 0.6); }},
    {Family::flat, Glw, "Glw", 0.3 * 0.7, 0.88 * 0.7, 0.06,
     [] (juce::Colour k) { return brighter (k, 0.7); }},
};

const juce::Colour grey (knobtest::inactiveGrey);

// Where a style may show the knob colour, for a knob of radius R about centre at angle theta. Each
// shape is widened by half its pixel line width and 1.5 px of anti-aliasing.
template <int id, Family family>
bool nearPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    return layerprobe::nearTabledPointer (pointers, family, id, p, centre, R, theta);
}

// "Led": the 15 LEDs at 0.86 R, lit with a halo of radius 0.1 R.
bool ledRing (juce::Point<float> p, juce::Point<float> centre, double R, double)
{
    return layerprobe::nearDots (p, centre, 0.86 * R, 15, 0.2 * R, 1.5);
}

// "Dbl": the cap r3 = 0.62 x 0.52 x 0.9 R and its edge, except under the cream pointer, which
// covers it from the centre to 0.58 of the inner knob.
template <Family family>
bool dblCap (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    const double halfWidth = 0.5 * (family == Family::shaded ? 0.055 : 0.05) * R;
    if (layerprobe::insideBar (p, centre, 0.0, 0.58 * dblInner * R, theta, halfWidth, 1.0))
        return false;
    return p.getDistanceFrom (centre) <= 0.62 * dblInner * R + 0.4 + 1.5;
}

// "Glw": the rim r1 = 0.7 R (1.2 px), the track and value glow about 0.88 R (up to 0.28 R wide),
// the glow dot (radius 0.12 R at 0.86 r1 on theta) and the pointer.
template <Family family>
bool glwRimArcsDotAndPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    const double d = p.getDistanceFrom (centre);
    return std::abs (d - 0.7 * R) <= 0.6 + 1.5 || std::abs (d - 0.88 * R) <= 0.14 * R + 1.5
           || p.getDistanceFrom (knobtest::pointOn (centre, 0.86 * 0.7 * R, theta)) <= 0.12 * R + 1.5
           || nearPointer<Glw, family> (p, centre, R, theta);
}

const layerprobe::ColourUseCase colourUses[] = {
    {Family::shaded, Ivr, "Ivr", nearPointer<Ivr, Family::shaded>},
    {Family::shaded, Mpl, "Mpl", nearPointer<Mpl, Family::shaded>},
    {Family::shaded, Led, "Led", ledRing},
    {Family::shaded, Dbl, "Dbl", dblCap<Family::shaded>},
    {Family::shaded, Mini, "Mini", nearPointer<Mini, Family::shaded>},
    {Family::shaded, Tl, "Tl", nearPointer<Tl, Family::shaded>},
    {Family::shaded, Glw, "Glw", glwRimArcsDotAndPointer<Family::shaded>},
    {Family::flat, Ivr, "Ivr", nearPointer<Ivr, Family::flat>},
    {Family::flat, Mpl, "Mpl", nearPointer<Mpl, Family::flat>},
    {Family::flat, Led, "Led", ledRing},
    {Family::flat, Dbl, "Dbl", dblCap<Family::flat>},
    {Family::flat, Mini, "Mini", nearPointer<Mini, Family::flat>},
    {Family::flat, Tl, "Tl", nearPointer<Tl, Family::flat>},
    {Family::flat, Glw, "Glw", glwRimArcsDotAndPointer<Family::flat>},
};
} // namespace

TEST (KnobStyles34to40, PointersPointToBothEndsOfTheSweepInTheirColour)
{
    for (const auto& c : pointers)
        layerprobe::expectPointer (c, blue);
}

// LED i (u = i / 14, at 0.86 R) is lit when u <= v + 1/30: at v = 0.5 LEDs 0 to 7, not 8. The
// centre of a lit LED is colour.brighter (0.3); an unlit one is the colour at alpha 0x29 over the
// background.
TEST (KnobStyles34to40, LedsLightUpToThePosition)
{
    const double R = 60.0;
    const juce::Point<float> centre (80.0f, 80.0f);
    const auto lit = brighter (blue, 0.3);
    const auto unlit = layerprobe::over (juce::Colour (knobtest::background),
                                         blue.withAlpha (static_cast<juce::uint8> (0x29)));
    for (const auto family : {Family::shaded, Family::flat})
        for (const auto& [v, lastLit] : {std::pair{0.0, 0}, std::pair{0.5, 7}, std::pair{1.0, 14}})
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " v " + std::to_string (v));
            const auto image = layerprobe::drawAt (family, Led, static_cast<float> (R), v, blue, centre);
            for (int i = 0; i < 15; ++i)
            {
                SCOPED_TRACE (i);
                const auto p = knobtest::pointOn (centre, 0.86 * R, (1.6 * i / 14.0 - 0.8) * pi);
                const auto expected = i <= lastLit ? lit : unlit;
                EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (image, p), expected), 3)
                    << drawtest::hex (layerprobe::pixelAt (image, p).getARGB()) << " expected "
                    << drawtest::hex (expected.getARGB());
            }
        }
}

// At the minimum only the faint track (alpha 0x24) lies on the arc of radius 0.88 R; at the
// maximum the value arc covers it in the full colour.
TEST (KnobStyles34to40, NeonValueGlowOnlyPastTheStart)
{
    const double R = 60.0;
    const juce::Point<float> centre (80.0f, 80.0f);
    const auto track = layerprobe::over (juce::Colour (knobtest::background),
                                         blue.withAlpha (static_cast<juce::uint8> (0x24)));
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto low = layerprobe::drawAt (family, Glw, static_cast<float> (R), 0.0, blue, centre);
        const auto high = layerprobe::drawAt (family, Glw, static_cast<float> (R), 1.0, blue, centre);
        for (const double a : {-0.4 * pi, 0.0, 0.6 * pi})
        {
            SCOPED_TRACE (a);
            const auto p = knobtest::pointOn (centre, 0.88 * R, a);
            EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (low, p), track), 3)
                << drawtest::hex (layerprobe::pixelAt (low, p).getARGB());
            EXPECT_GT (knobtest::colourDistance (layerprobe::pixelAt (high, p), track), 40)
                << drawtest::hex (layerprobe::pixelAt (high, p).getARGB());
        }
    }
}

// Regression check only (stored images, see knobgolden::lenient).
TEST (KnobStyles34to40, MatchStoredImages)
{
    knobgolden::expectMatchGoldens (Ivr, {"Ivr", "Mpl", "Led", "Dbl", "Mini", "Tl", "Glw"},
                                    knobgolden::lenient);
}

TEST (KnobStyles34to40, InactiveGreyChangesOnlyTheLayersDrawnInTheKnobColour)
{
    for (const auto& c : colourUses)
        layerprobe::expectColourUse (c, blue, grey);

    // Each listed layer changes, and the fixed parts inside them stay (v 0.3: theta = -0.32 pi,
    // LEDs 0 to 4 lit).
    const double theta = -0.32 * pi, r3 = 0.62 * dblInner;
    const auto led = [] (int i) { return (1.6 * i / 14.0 - 0.8) * pi; };
    layerprobe::expectColourProbes (
        {
            {Led, 0.86, led (2), true, "lit LED 2"},
            {Led, 0.86, led (12), true, "unlit LED 12"},
            {Led, 0.3 * 0.66, 0.5 * pi, false, "body"},
            {Dbl, 0.5 * r3, 0.5 * pi, true, "cap"},
            {Dbl, r3, pi, true, "cap edge"},
            {Dbl, 0.8 * dblInner, 0.5 * pi, false, "inner knob"},
            {Glw, 0.7, pi, true, "rim"},
            {Glw, 0.88, 0.6 * pi, true, "track"},
            {Glw, 0.98, -0.7 * pi, true, "value glow"},
            {Glw, 0.86 * 0.7, theta + 0.133, true, "glow dot"},
            {Glw, 0.4, theta, true, "pointer"},
            {Glw, 0.35, pi, false, "glass"},
        },
        blue, grey);
}

// The cream pointer of "Dbl" lies over its cap and keeps its colour whatever the knob colour.
TEST (KnobStyles34to40, DblPointerStaysCreamOverTheRecolouredCap)
{
    const float R = 60.0f;
    const double theta = -0.32 * pi;
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto a = layerprobe::drawAt (family, Dbl, R, 0.3, blue);
        const auto b = layerprobe::drawAt (family, Dbl, R, 0.3, grey);
        const auto p = knobtest::pointOn ({80.0f, 80.0f}, 0.29 * dblInner * R, theta);
        EXPECT_EQ (layerprobe::pixelAt (a, p), juce::Colour (0xFFF7F4E8));
        EXPECT_EQ (layerprobe::pixelAt (b, p), juce::Colour (0xFFF7F4E8));
    }
}

} // namespace knob_styles_34_to_40_test
