// Knob styles Grd, Dsh, Mic, Ebn, Wnt and Rck, shaded and flat: pointers, use of the knob colour,
// the value bars of the dash knob, the pointer colour rule of the rack knob, the grid rows of the
// neon knob and the brass cap of the ebony knob, with expected values computed from the styles'
// stated fractions and colours.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobLayerProbes.h"

namespace knob_styles_41_to_46_test
{

using knobtest::Family;
using layerprobe::brighter;

namespace
{
constexpr int Grd = 41, Dsh = 42, Mic = 43, Ebn = 44, Wnt = 45, Rck = 46;

const juce::Colour blue (0xFF3A7BD5), amber (0xFFCE9435), grey (knobtest::inactiveGrey);
constexpr double pi = juce::MathConstants<double>::pi;

// The wooden top face is 0.8 x 0.86 R; its pointer runs from 0.16 to 0.92 of it.
constexpr double woodTop = 0.8 * 0.86;

const layerprobe::PointerCase pointers[] = {
    {Family::shaded, Grd, "Grd", 0.1 * 0.8, 0.96 * 0.8, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.8); }},
    {Family::shaded, Dsh, "Dsh", 0.1 * 0.5, 0.95 * 0.5, 0.06,
     [] (juce::Colour) { return juce::Colour (0xFFFF8A26); }},
    {Family::shaded, Mic, "Mic", 0.05 * 0.7, 0.93, 0.065,
     [] (juce::Colour) { return juce::Colour (0xFFF8F4E6); }},
    {Family::shaded, Ebn, "Ebn", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Wnt, "Wnt", 0.1 * 0.74 * 0.86, 0.94 * 0.74 * 0.86, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Rck, "Rck", 0.12 * 0.88, 0.97 * 0.88, 0.075, [] (juce::Colour k) { return k; }},
    {Family::flat, Grd, "Grd", 0.1 * 0.8, 0.96 * 0.8, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.8); }},
    {Family::flat, Dsh, "Dsh", 0.1 * 0.5, 0.95 * 0.5, 0.06,
     [] (juce::Colour) { return juce::Colour (0xFFFF8A26); }},
    {Family::flat, Mic, "Mic", 0.05 * 0.7, 0.93, 0.06,
     [] (juce::Colour) { return juce::Colour (0xFFF8F4E6); }},
    {Family::flat, Ebn, "Ebn", 0.16 * woodTop, 0.92 * woodTop, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.3); }},
    {Family::flat, Wnt, "Wnt", 0.12 * 0.78 * 0.82, 0.94 * 0.78 * 0.82, 0.065,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::flat, Rck, "Rck", 0.16 * 0.86, 0.96 * 0.86, 0.085, [] (juce::Colour k) { return k; }},
};

template <int id, Family family>
bool nearPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    return layerprobe::nearTabledPointer (pointers, family, id, p, centre, R, theta);
}

// "Grd": the dots, and the face with its grid, glow, rim and pointer.
bool grdDotsAndFace (juce::Point<float> p, juce::Point<float> centre, double R, double)
{
    return layerprobe::nearDots (p, centre, 0.95 * R, 21, 0.04 * R, 1.5)
           || p.getDistanceFrom (centre) <= 0.8 * R + 0.65 + 1.5;
}

// "Dsh": bars 0 to 12 (the last three are red whatever the knob colour).
bool dshColouredBars (juce::Point<float> p, juce::Point<float> centre, double R, double)
{
    for (int i = 0; i <= 12; ++i)
    {
        const double m = i / 15.0;
        if (layerprobe::nearSegment (p, centre, 0.6 * R, (0.7 + 0.28 * m) * R, (1.6 * m - 0.8) * pi,
                                     0.0375 * R + 1.5))
            return true;
    }
    return false;
}

// "Mic": body and crown (the crown reaches 0.96 R with a half-width w at its tip).
template <int halfWidthPercent>
bool micBodyAndCrown (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    const double r1 = 0.7 * R, w = halfWidthPercent / 100.0 * R;
    const juce::Point<float> u (static_cast<float> (std::sin (theta)),
                                static_cast<float> (-std::cos (theta)));
    const juce::Point<float> q (-u.y, u.x);
    const auto tip = centre + u * static_cast<float> (0.96 * R);
    return p.getDistanceFrom (centre) <= r1 + 2.0
           || layerprobe::nearPolygon (p,
                                       {centre + q * static_cast<float> (0.9 * r1),
                                        tip + q * static_cast<float> (w), tip - q * static_cast<float> (w),
                                        centre - q * static_cast<float> (0.9 * r1)},
                                       1.5);
}

const layerprobe::ColourUseCase colourUses[] = {
    {Family::shaded, Grd, "Grd", grdDotsAndFace},
    {Family::shaded, Dsh, "Dsh", dshColouredBars},
    {Family::shaded, Mic, "Mic", micBodyAndCrown<22>},
    {Family::shaded, Ebn, "Ebn", nearPointer<Ebn, Family::shaded>},
    {Family::shaded, Wnt, "Wnt", nearPointer<Wnt, Family::shaded>},
    {Family::shaded, Rck, "Rck", nearPointer<Rck, Family::shaded>},
    {Family::flat, Grd, "Grd", grdDotsAndFace},
    {Family::flat, Dsh, "Dsh", dshColouredBars},
    {Family::flat, Mic, "Mic", micBodyAndCrown<24>},
    {Family::flat, Ebn, "Ebn", nearPointer<Ebn, Family::flat>},
    {Family::flat, Wnt, "Wnt", nearPointer<Wnt, Family::flat>},
    {Family::flat, Rck, "Rck", nearPointer<Rck, Family::flat>},
};
} // namespace

TEST (KnobStyles41to46, PointersPointToBothEndsOfTheSweepInTheirColour)
{
    for (const auto& c : pointers)
        layerprobe::expectPointer (c, blue);
}

TEST (KnobStyles41to46, InactiveGreyChangesOnlyTheLayersDrawnInTheKnobColour)
{
    for (const auto& c : colourUses)
        layerprobe::expectColourUse (c, blue, grey);
}

// Bar i (m = i/15) lies on (1.6 m - 0.8) pi from 0.6 R to (0.7 + 0.28 m) R and is lit when
// m <= v + 1/32: bar 0 alone at v 0, bars 0 to 7 at v 0.5, all at v 1. Bars 13 to 15 are red.
TEST (KnobStyles41to46, DshLightsTheBarsUpToTheKnobPosition)
{
    const float R = 60.0f;
    const juce::Point<float> centre (80.0f, 80.0f);
    const juce::Colour red (0xFFFF3B2A);
    struct Case
    {
        double v;
        int lastLit;
    };
    for (const auto family : {Family::shaded, Family::flat})
        for (const auto knob : {blue, amber})
            for (const auto c : {Case{0.0, 0}, Case{0.5, 7}, Case{1.0, 15}})
            {
                SCOPED_TRACE (std::string (knobtest::familyName (family)) + " v " + std::to_string (c.v) + " "
                              + drawtest::hex (knob.getARGB()).toStdString());
                const auto image = layerprobe::drawAt (family, Dsh, R, c.v, knob, centre);
                for (int i = 0; i < 16; ++i)
                {
                    SCOPED_TRACE ("bar " + std::to_string (i));
                    const double m = i / 15.0;
                    const auto p = knobtest::pointOn (centre, (0.65 + 0.14 * m) * R, (1.6 * m - 0.8) * pi);
                    const auto base = i >= 13 ? red : knob;
                    const auto face = layerprobe::diagonalAt (centre, 0.98 * R, juce::Colour (0xFF15110C),
                                                              juce::Colour (0xFF050404), p);
                    const auto expected =
                        i <= c.lastLit
                            ? base
                            : layerprobe::over (face, base.withAlpha (static_cast<juce::uint8> (0x1F)));
                    EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (image, p), expected), 4)
                        << drawtest::hex (layerprobe::pixelAt (image, p).getARGB()) << " expected "
                        << drawtest::hex (expected.getARGB());
                }
            }
}

// The pointer takes the knob colour unless its perceived brightness
// sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) is at most 0.2: 0x30 grey is 0.188, 0x40 grey 0.251 and
// the inactive grey about 0.44.
TEST (KnobStyles41to46, RckPointerTurnsOffWhiteOnlyForATooDarkColour)
{
    struct Case
    {
        Family family;
        juce::uint32 knob, pointer;
        double d1, d2;
    };
    const Case cases[] = {
        {Family::shaded, 0xFF303030, 0xFFF6F6F2, 0.12 * 0.88, 0.97 * 0.88},
        {Family::shaded, 0xFF404040, 0xFF404040, 0.12 * 0.88, 0.97 * 0.88},
        {Family::shaded, knobtest::inactiveGrey, knobtest::inactiveGrey, 0.12 * 0.88, 0.97 * 0.88},
        {Family::flat, 0xFF303030, 0xFFF2F2F0, 0.16 * 0.86, 0.96 * 0.86},
        {Family::flat, 0xFF404040, 0xFF404040, 0.16 * 0.86, 0.96 * 0.86},
        {Family::flat, knobtest::inactiveGrey, knobtest::inactiveGrey, 0.16 * 0.86, 0.96 * 0.86},
    };
    const float R = 60.0f;
    const juce::Point<float> centre (80.0f, 80.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (knobtest::familyName (c.family)) + " "
                      + drawtest::hex (c.knob).toStdString());
        const auto image = layerprobe::drawAt (c.family, Rck, R, 1.0, juce::Colour (c.knob), centre);
        const auto mid = knobtest::pointOn (centre, 0.5 * (c.d1 + c.d2) * R, 0.8 * pi);
        EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (image, mid), juce::Colour (c.pointer)), 3)
            << drawtest::hex (layerprobe::pixelAt (image, mid).getARGB());
    }
}

// Cross line j (1 to 4; row 5 falls on the clipped edge) fills the whole pixel row floor (cy + 0.05 r1 + 0.95
// r1 (j/5)^2) in the knob colour at alpha 0x47 over the face, and the row above it shows the face alone, also
// when the centre sits between pixels. Probed half-way between the two middle converging lines.
TEST (KnobStyles41to46, GrdCrossLinesFillWholePixelRows)
{
    const float R = 60.0f, r1 = 0.8f * R;
    for (const auto family : {Family::shaded, Family::flat})
        for (const auto centre : {juce::Point<float> (80.0f, 80.0f), juce::Point<float> (80.3f, 80.45f)})
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " centre "
                          + centre.toString().toStdString());
            const auto image = layerprobe::drawAt (family, Grd, R, 0.5, blue, centre);
            const double horizon = centre.y + 0.05 * r1;
            for (int j = 1; j <= 4; ++j) // row 5 is the face's lowest edge, clipped by the rim
            {
                SCOPED_TRACE ("row " + std::to_string (j));
                const int row = static_cast<int> (std::floor (horizon + 0.95 * r1 * (j / 5.0) * (j / 5.0)));
                for (const int y : {row, row - 1})
                {
                    const double s = (y + 0.5 - horizon) / (0.95 * r1);
                    const auto x = static_cast<int> (std::floor (centre.x + 0.5 * r1 * (0.09 + 0.41 * s)));
                    const juce::Point<float> p (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f);
                    const auto face = layerprobe::diagonalAt (centre, r1, juce::Colour (0xFF0A0F16),
                                                              juce::Colour (0xFF020306), p);
                    const auto expected =
                        y == row ? layerprobe::over (face, blue.withAlpha (static_cast<juce::uint8> (0x47)))
                                 : face;
                    EXPECT_LE (knobtest::colourDistance (image.getPixelAt (x, y), expected), 3)
                        << "pixel " << x << ", " << y << ": "
                        << drawtest::hex (image.getPixelAt (x, y).getARGB()) << " expected "
                        << drawtest::hex (expected.getARGB());
                }
            }
        }
}

// The brass cap (radius 0.46 of the top face) hides the pointer's inner part: at 0.3 of the top
// face along the pointer the pixel is the same for any knob colour; at 0.7 the pointer shows.
TEST (KnobStyles41to46, EbnCapCoversTheInnerPointer)
{
    const float R = 60.0f;
    const double r2 = woodTop * R;
    const juce::Point<float> centre (80.0f, 80.0f);
    for (const auto family : {Family::shaded, Family::flat})
        for (const double v : {0.2, 0.5, 0.9})
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " v " + std::to_string (v));
            const auto a = layerprobe::drawAt (family, Ebn, R, v, blue, centre);
            const auto b = layerprobe::drawAt (family, Ebn, R, v, amber, centre);
            const double theta = (v * 1.6 - 0.8) * pi;
            const auto inner = knobtest::pointOn (centre, 0.3 * r2, theta);
            const auto outer = knobtest::pointOn (centre, 0.7 * r2, theta);
            EXPECT_EQ (layerprobe::pixelAt (a, inner), layerprobe::pixelAt (b, inner));
            EXPECT_GT (
                knobtest::colourDistance (layerprobe::pixelAt (a, outer), layerprobe::pixelAt (b, outer)),
                40);
        }
}

// Regression check only (stored images, see knobgolden::lenient).
TEST (KnobStyles41to46, MatchStoredImages)
{
    knobgolden::expectMatchGoldens (Grd, {"Grd", "Dsh", "Mic", "Ebn", "Wnt", "Rck"}, knobgolden::lenient);
}

} // namespace knob_styles_41_to_46_test
