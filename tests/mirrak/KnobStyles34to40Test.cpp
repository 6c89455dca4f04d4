// Knob styles Ivr, Mpl, Led, Dbl, Mini, Tl and Glw, shaded and flat: pointers, the lit LEDs and the
// neon value glow, with expected values computed from the styles' stated fractions and colours.

#include "DrawingHarness.h"
#include "KnobLayerProbes.h"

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
        for (const double v : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " v " + std::to_string (v));
            const auto image = layerprobe::drawAt (family, Led, static_cast<float> (R), v, blue, centre);
            const int lastLit = v == 0.0 ? 0 : (v == 0.5 ? 7 : 14);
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

// Regression check only (stored images, see expectMatchesGolden).
TEST (KnobStyles34to40, MatchStoredImages)
{
    const char* codes[] = {"Ivr", "Mpl", "Led", "Dbl", "Mini", "Tl", "Glw"};
    for (const auto family : {Family::shaded, Family::flat})
        for (int id = Ivr; id <= Glw; ++id)
            layerprobe::expectMatchesGolden (family, id, codes[id - Ivr]);
}
