// Knob styles Wd, Bk, Pie, Snk, Slv, Rd and Ptr, shaded and flat: pointers, use of the knob
// colour, flute glints and the joined body of the shaded pointer knob, with expected values
// computed from the styles' stated fractions and colours.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobLayerProbes.h"

namespace knob_styles_5_to_11_test
{

using knobtest::Family;
using layerprobe::brighter;
using layerprobe::darker;

namespace
{
constexpr int Wd = 5, Bk = 6, Pie = 7, Snk = 8, Slv = 9, Rd = 10, Ptr = 11;

const juce::Colour blue (0xFF3A7BD5), amber (0xFFCE9435), grey (knobtest::inactiveGrey);

// The wooden top face is 0.8 x 0.86 R; its pointer runs from 0.16 to 0.92 of it.
constexpr double woodTop = 0.8 * 0.86;

const layerprobe::PointerCase pointers[] = {
    {Family::shaded, Wd, "Wd", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Bk, "Bk", 0.22 * 0.6, 0.92, 0.06, [] (juce::Colour k) { return k; }},
    {Family::shaded, Pie, "Pie", 0.12 * 0.68 * 0.9, 0.98 * 0.9, 0.065, [] (juce::Colour k) { return k; }},
    {Family::shaded, Snk, "Snk", 0.1 * 0.8, 0.94 * 0.8, 0.075,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Slv, "Slv", 0.12 * 0.74 * 0.66, 0.8 * 0.66, 0.065,
     [] (juce::Colour) { return juce::Colour (0xFF0C0E10); }},
    {Family::shaded, Rd, "Rd", 0.64 * 0.84, 0.98 * 0.84, 0.07,
     [] (juce::Colour) { return juce::Colour (0xFFF1EFE6); }},
    {Family::shaded, Ptr, "Ptr", 0.05 * 0.6, 0.86, 0.07, [] (juce::Colour k) { return darker (k, 0.6); }},
    {Family::flat, Wd, "Wd", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.3); }},
    {Family::flat, Bk, "Bk", 0.25 * 0.6, 0.9, 0.055, [] (juce::Colour k) { return k; }},
    {Family::flat, Pie, "Pie", 0.1 * 0.7 * 0.9, 0.98 * 0.9, 0.065, [] (juce::Colour k) { return k; }},
    {Family::flat, Snk, "Snk", 0.12 * 0.78, 0.84 * 0.78, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::flat, Slv, "Slv", 0.1 * 0.64, 0.76 * 0.64, 0.075,
     [] (juce::Colour k) { return darker (k, 0.5); }},
    {Family::flat, Rd, "Rd", 0.66 * 0.84, 0.96 * 0.84, 0.07,
     [] (juce::Colour) { return juce::Colour (0xFFF1EFE6); }},
    {Family::flat, Ptr, "Ptr", 0.05 * 0.6, 0.86, 0.07, [] (juce::Colour k) { return darker (k, 0.6); }},
};

// Where a style may show the knob colour: within the pointer (half its width plus 1.5 px of
// anti-aliasing) for most; the dots and the cap for "Rd".
template <int id, Family family>
bool nearPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    return layerprobe::nearTabledPointer (pointers, family, id, p, centre, R, theta);
}

bool rdDotsOrCap (juce::Point<float> p, juce::Point<float> centre, double R, double)
{
    return layerprobe::nearDots (p, centre, 0.95 * R, 11, 0.045 * R, 1.5)
           || p.getDistanceFrom (centre) <= 0.6 * 0.84 * R + 2.0;
}

const layerprobe::ColourUseCase colourUses[] = {
    {Family::shaded, Wd, "Wd", nearPointer<Wd, Family::shaded>},
    {Family::shaded, Bk, "Bk", nearPointer<Bk, Family::shaded>},
    {Family::shaded, Pie, "Pie", nearPointer<Pie, Family::shaded>},
    {Family::shaded, Snk, "Snk", nearPointer<Snk, Family::shaded>},
    {Family::shaded, Rd, "Rd", rdDotsOrCap},
    {Family::shaded, Ptr, "Ptr", nearPointer<Ptr, Family::shaded>},
    {Family::flat, Wd, "Wd", nearPointer<Wd, Family::flat>},
    {Family::flat, Bk, "Bk", nearPointer<Bk, Family::flat>},
    {Family::flat, Pie, "Pie", nearPointer<Pie, Family::flat>},
    {Family::flat, Snk, "Snk", nearPointer<Snk, Family::flat>},
    {Family::flat, Slv, "Slv", nearPointer<Slv, Family::flat>},
    {Family::flat, Rd, "Rd", rdDotsOrCap},
    {Family::flat, Ptr, "Ptr", nearPointer<Ptr, Family::flat>},
};
} // namespace

TEST (KnobStyles5to11, PointersPointToBothEndsOfTheSweepInTheirColour)
{
    for (const auto& c : pointers)
        layerprobe::expectPointer (c, blue);
}

TEST (KnobStyles5to11, InactiveGreyChangesOnlyTheLayersDrawnInTheKnobColour)
{
    for (const auto& c : colourUses)
        layerprobe::expectColourUse (c, blue, grey);
}

TEST (KnobStyles5to11, ShadedSlvIgnoresTheKnobColour)
{
    for (const double v : {0.0, 0.3, 1.0})
    {
        SCOPED_TRACE (v);
        const auto a = knobtest::drawKnob (Family::shaded, Slv, 40.0f, v, blue, true, true);
        const auto b = knobtest::drawKnob (Family::shaded, Slv, 40.0f, v, amber, true, true);
        const auto c = knobtest::drawKnob (Family::shaded, Slv, 40.0f, v, grey, true, true);
        EXPECT_TRUE (knobtest::identical (a.image, b.image));
        EXPECT_TRUE (knobtest::identical (a.image, c.image));
    }
}

// With the knob straight up, flute 0 of a 48-flute ring points up (light 0.5 + 0.38 = 0.88) and
// carries a glint; flute 18 points to 135 degrees (light clamped to 0) and is the dark flute colour
// alone. The centre sits on a pixel centre so flute 0 covers whole pixels of column 80.
TEST (KnobStyles5to11, ShadedFluteGlintOnlyWhereTheFluteIsLit)
{
    const float R = 60.0f, r1 = 0.8f * R;
    const juce::Point<float> centre (80.5f, 80.5f);
    const auto image = layerprobe::drawAt (Family::shaded, Snk, R, 0.5, blue, centre);

    const juce::Colour dark (0xFF080809), light (0xFF4A4E52);
    const auto lit = layerprobe::mix (dark, light, 0.88);
    const auto up = layerprobe::pixelAt (image, knobtest::pointOn (centre, 0.905 * r1, 0.0));
    // The glint (0x60 white over about half the pixel) lifts every channel well above the flute.
    EXPECT_GT (up.getRed(), lit.getRed() + 12) << drawtest::hex (up.getARGB());
    EXPECT_GT (up.getGreen(), lit.getGreen() + 12);
    EXPECT_GT (up.getBlue(), lit.getBlue() + 12);

    const auto lowerRight = layerprobe::pixelAt (
        image, knobtest::pointOn (centre, 0.905 * r1, 0.75 * juce::MathConstants<double>::pi));
    EXPECT_LE (knobtest::colourDistance (lowerRight, dark), 8) << drawtest::hex (lowerRight.getARGB());
}

// Circle and plate are one solid shape under the non-zero rule: where they overlap (beside the
// pointer, above the highlight) the body shows its gradient, not the background.
TEST (KnobStyles5to11, ShadedPtrBodyIsSolidWhereCircleAndPlateOverlap)
{
    const float R = 60.0f, r1 = 0.6f * R;
    const juce::Point<float> centre (80.0f, 80.0f);
    const auto image = layerprobe::drawAt (Family::shaded, Ptr, R, 0.5, blue, centre);
    for (const float side : {-0.2f, 0.2f})
    {
        const juce::Point<float> p (centre.x + side * R, centre.y - 0.5f * R);
        const auto expected = layerprobe::diagonalAt (centre, 0.707 * r1, juce::Colour (0xFFF6F8F8),
                                                      juce::Colour (0xFF757D82), p);
        EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (image, p), expected), 4)
            << drawtest::hex (layerprobe::pixelAt (image, p).getARGB()) << " expected "
            << drawtest::hex (expected.getARGB());
    }
}

// Regression check only (stored images, see knobgolden::lenient).
TEST (KnobStyles5to11, MatchStoredImages)
{
    knobgolden::expectMatchGoldens (Wd, {"Wd", "Bk", "Pie", "Snk", "Slv", "Rd", "Ptr"}, knobgolden::lenient);
}

} // namespace knob_styles_5_to_11_test
