// Knob styles Dm, Sq, Seg, Vfd, Cyb, Fat and Pag, shaded and flat: pointers, the lit segments and
// lines of the digital styles, and the turned keycap, with expected values computed from the
// styles' stated fractions and colours.

#include "tests/mirrak/DrawingHarness.h"
#include "tests/mirrak/KnobGolden.h"
#include "tests/mirrak/KnobLayerProbes.h"

#include "mirrak/knobs/SharedRoutines.h"

namespace knob_styles_12_to_18_test
{

using knobtest::Family;
using layerprobe::brighter;

namespace
{
constexpr int Dm = 12, Sq = 13, Seg = 14, Vfd = 15, Cyb = 16, Fat = 17, Pag = 18;

const juce::Colour blue (0xFF3A7BD5);
constexpr double pi = juce::MathConstants<double>::pi;

// The frame knob's ring radius: 0.62 of its half width 0.9 R.
constexpr double cybRing = 0.62 * 0.9;

const layerprobe::PointerCase pointers[] = {
    {Family::shaded, Dm, "Dm", 0.68 * 0.8, 0.68 * 0.8, 0.15,
     [] (juce::Colour) { return juce::Colour (0xFFFAF7EA); }},
    {Family::shaded, Sq, "Sq", 0.1 * 0.78, 0.84 * 0.78, 0.08, [] (juce::Colour k) { return k; }},
    {Family::shaded, Seg, "Seg", 0.14 * 0.6, 0.84 * 0.6, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.5); }},
    {Family::shaded, Vfd, "Vfd", 0.1, 0.3, 0.07, [] (juce::Colour k) { return brighter (k, 0.7); }},
    {Family::shaded, Cyb, "Cyb", 0.18 * cybRing, 0.86 * cybRing, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::shaded, Fat, "Fat", 0.08 * 0.9, 0.97 * 0.9, 0.11, [] (juce::Colour k) { return k; }},
    {Family::shaded, Pag, "Pag", 0.2 * 0.88, 0.96 * 0.88, 0.075, [] (juce::Colour k) { return k; }},
    {Family::flat, Dm, "Dm", 0.68 * 0.8, 0.68 * 0.8, 0.14,
     [] (juce::Colour) { return juce::Colour (0xFFFAF7EA); }},
    {Family::flat, Sq, "Sq", 0.1 * 0.78, 0.84 * 0.78, 0.09, [] (juce::Colour k) { return k; }},
    {Family::flat, Seg, "Seg", 0.14 * 0.6, 0.84 * 0.6, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.5); }},
    {Family::flat, Vfd, "Vfd", 0.1, 0.3, 0.07, [] (juce::Colour k) { return brighter (k, 0.7); }},
    {Family::flat, Cyb, "Cyb", 0.18 * cybRing, 0.86 * cybRing, 0.07,
     [] (juce::Colour k) { return brighter (k, 0.4); }},
    {Family::flat, Fat, "Fat", 0.08 * 0.9, 0.97 * 0.9, 0.11, [] (juce::Colour k) { return k; }},
    {Family::flat, Pag, "Pag", 0.3 * 0.88, 0.54 * 0.88, 0.07, [] (juce::Colour k) { return k; }},
};

// Segment k of 21 sits at the middle of its drawn length (0.74 R to 0.96 R) on the angle
// (1.6 (k + 0.5) / 21 - 0.8) pi.
juce::Point<float> segmentPoint (int k, double R, juce::Point<float> centre)
{
    return knobtest::pointOn (centre, 0.85 * R, (1.6 * (k + 0.5) / 21.0 - 0.8) * pi);
}

// Sum of the channel differences of two images over the 5 x 5 pixels about p.
int windowDifference (const juce::Image& a, const juce::Image& b, juce::Point<float> p)
{
    int sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const int x = static_cast<int> (std::floor (p.x)) + dx,
                      y = static_cast<int> (std::floor (p.y)) + dy;
            sum += knobtest::colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y));
        }
    return sum;
}

const juce::Colour grey (knobtest::inactiveGrey);

// Where a style may show the knob colour, for a knob of radius R about centre at angle theta. Each
// shape is widened by half its pixel line width and 1.5 px of anti-aliasing.
template <int id, Family family>
bool nearPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    return layerprobe::nearTabledPointer (pointers, family, id, p, centre, R, theta);
}

// "Dm": the dome and its edge (r1 = 0.8 R), except under the cream dot, which covers it whole.
template <Family family>
bool dmDome (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    const double dotRadius = (family == Family::shaded ? 0.075 : 0.07) * R;
    const auto dot = knobtest::pointOn (centre, 0.68 * 0.8 * R, theta);
    if (p.getDistanceFrom (dot) <= dotRadius - 1.0)
        return false;
    return p.getDistanceFrom (centre) <= 0.8 * R + 0.55 + 1.5;
}

// "Seg": segments 0 to 17 with their glow (0.7 R to 0.99 R, 0.187 R wide) and the pointer; the
// red segments 18 to 20 keep their colour.
template <Family family>
bool segSegmentsAndPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    for (int k = 0; k < 18; ++k)
        if (layerprobe::nearSegment (p, centre, 0.7 * R, 0.99 * R, (1.6 * (k + 0.5) / 21.0 - 0.8) * pi,
                                     0.5 * 0.187 * R + 1.5))
            return true;
    return nearPointer<Seg, family> (p, centre, R, theta);
}

// "Vfd": the 17 fan lines (0.22 R to (0.4 + 0.46 k / 16) R, lit 3 px wide), the centre ring
// 0.16 R and the pointer.
template <Family family>
bool vfdFanRingAndPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    for (int k = 0; k <= 16; ++k)
    {
        const double f = k / 16.0;
        if (layerprobe::nearSegment (p, centre, 0.22 * R, (0.4 + 0.46 * f) * R, (1.6 * f - 0.8) * pi,
                                     1.5 + 1.5))
            return true;
    }
    return std::abs (p.getDistanceFrom (centre) - 0.16 * R) <= 0.5 + 1.5
           || nearPointer<Vfd, family> (p, centre, R, theta);
}

// "Cyb": the frame's glowing outline (4 px), the ring r1 = 0.62 h, the twelve notches from
// 1.08 r1 to 1.22 r1 on theta + i pi / 6, the pointer and its end dot (diameter 0.12 R).
template <Family family>
bool cybGlowRingNotchesAndPointer (juce::Point<float> p, juce::Point<float> centre, double R, double theta)
{
    const float h = static_cast<float> (0.9 * R), e = 0.62f * h;
    const double r1 = 0.62 * 0.9 * R;
    const auto at = [centre] (float x, float y) { return centre + juce::Point<float> (x, y); };
    if (layerprobe::nearOutline (
            p,
            {at (-e, -h), at (e, -h), at (h, -e), at (h, e), at (e, h), at (-e, h), at (-h, e), at (-h, -e)},
            2.0 + 1.5))
        return true;
    if (std::abs (p.getDistanceFrom (centre) - r1) <= 0.5 + 1.5)
        return true;
    for (int i = 0; i < 12; ++i)
        if (layerprobe::nearSegment (p, centre, 1.08 * r1, 1.22 * r1, theta + i * pi / 6.0, 0.55 + 1.5))
            return true;
    return nearPointer<Cyb, family> (p, centre, R, theta)
           || p.getDistanceFrom (knobtest::pointOn (centre, 0.86 * r1, theta)) <= 0.06 * R + 1.5;
}

const layerprobe::ColourUseCase colourUses[] = {
    {Family::shaded, Dm, "Dm", dmDome<Family::shaded>},
    {Family::shaded, Sq, "Sq", nearPointer<Sq, Family::shaded>},
    {Family::shaded, Seg, "Seg", segSegmentsAndPointer<Family::shaded>},
    {Family::shaded, Vfd, "Vfd", vfdFanRingAndPointer<Family::shaded>},
    {Family::shaded, Cyb, "Cyb", cybGlowRingNotchesAndPointer<Family::shaded>},
    {Family::shaded, Fat, "Fat", nearPointer<Fat, Family::shaded>},
    {Family::shaded, Pag, "Pag", nearPointer<Pag, Family::shaded>},
    {Family::flat, Dm, "Dm", dmDome<Family::flat>},
    {Family::flat, Sq, "Sq", nearPointer<Sq, Family::flat>},
    {Family::flat, Seg, "Seg", segSegmentsAndPointer<Family::flat>},
    {Family::flat, Vfd, "Vfd", vfdFanRingAndPointer<Family::flat>},
    {Family::flat, Cyb, "Cyb", cybGlowRingNotchesAndPointer<Family::flat>},
    {Family::flat, Fat, "Fat", nearPointer<Fat, Family::flat>},
    {Family::flat, Pag, "Pag", nearPointer<Pag, Family::flat>},
};
} // namespace

TEST (KnobStyles12to18, PointersPointToBothEndsOfTheSweepInTheirColour)
{
    for (const auto& c : pointers)
        layerprobe::expectPointer (c, blue);
}

// Segment k is lit when k / 21 <= v: segment 0 at the minimum, 0 to 10 at the middle, all at the
// maximum. Lit segments are opaque; unlit ones keep their colour at alpha 0x21 over the background.
TEST (KnobStyles12to18, SegmentsLightUpToThePosition)
{
    const double R = 60.0;
    const juce::Point<float> centre (80.0f, 80.0f);
    const juce::Colour red (0xFFE4412C), bg (knobtest::background);

    const auto p10 = segmentPoint (10, R, centre), p11 = segmentPoint (11, R, centre);
    EXPECT_NEAR (p10.x, 80.00, 0.005);
    EXPECT_NEAR (p10.y, 29.00, 0.005);
    EXPECT_NEAR (p11.x, 92.09, 0.005);
    EXPECT_NEAR (p11.y, 30.45, 0.005);

    for (const auto family : {Family::shaded, Family::flat})
        for (const auto& [v, lastLit] : {std::pair{0.0, 0}, std::pair{0.5, 10}, std::pair{1.0, 20}})
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " v " + std::to_string (v));
            const auto image = layerprobe::drawAt (family, Seg, static_cast<float> (R), v, blue, centre);
            for (int k = 0; k < 21; ++k)
            {
                SCOPED_TRACE (k);
                const auto colour = k >= 18 ? red : blue;
                const auto expected =
                    k <= lastLit ? colour
                                 : layerprobe::over (bg, colour.withAlpha (static_cast<juce::uint8> (0x21)));
                const auto pixel = layerprobe::pixelAt (image, segmentPoint (k, R, centre));
                EXPECT_LE (knobtest::colourDistance (pixel, expected), 3)
                    << drawtest::hex (pixel.getARGB()) << " expected " << drawtest::hex (expected.getARGB());
            }
        }
}

// Line k of 17 is lit when k / 16 <= v + 1/34: line 0 alone at the minimum, 0 to 8 at the middle,
// all at the maximum. A line looks the same in two poses exactly when it is lit in both or in
// neither; probed at 0.37 R, beyond the pointer and inside the shortest line.
TEST (KnobStyles12to18, PhosphorLinesLightUpToThePosition)
{
    const double R = 60.0;
    const juce::Point<float> centre (80.0f, 80.0f);
    for (const auto family : {Family::shaded, Family::flat})
    {
        SCOPED_TRACE (knobtest::familyName (family));
        const auto low = layerprobe::drawAt (family, Vfd, static_cast<float> (R), 0.0, blue, centre);
        const auto mid = layerprobe::drawAt (family, Vfd, static_cast<float> (R), 0.5, blue, centre);
        const auto high = layerprobe::drawAt (family, Vfd, static_cast<float> (R), 1.0, blue, centre);
        for (int k = 0; k <= 16; ++k)
        {
            SCOPED_TRACE (k);
            const auto p = knobtest::pointOn (centre, 0.37 * R, (1.6 * k / 16.0 - 0.8) * pi);
            const int midToHigh = windowDifference (mid, high, p),
                      lowToHigh = windowDifference (low, high, p);
            if (k <= 8)
                EXPECT_EQ (midToHigh, 0);
            else
                EXPECT_GT (midToHigh, 60);
            if (k == 0)
                EXPECT_EQ (lowToHigh, 0);
            else
                EXPECT_GT (lowToHigh, 60);
        }
    }
}

// At 0.8 pi the cap square, its light corner and the legend line turn by 144 degrees about the
// centre; the round contact shadow does not (outside the turned cap the image is the shadow alone),
// and nothing drawn afterwards is turned.
TEST (KnobStyles12to18, ShadedKeycapTurnsAllButItsShadow)
{
    const float R = 60.0f, r1 = 0.78f * R;
    const juce::Point<float> centre (80.0f, 80.0f);
    const double theta = 0.8 * pi;
    const auto turned = [&] (double x, double y)
    {
        return juce::Point<float> (
            static_cast<float> (centre.x + x * std::cos (theta) - y * std::sin (theta)),
            static_cast<float> (centre.y + x * std::sin (theta) + y * std::cos (theta)));
    };

    juce::Image image (juce::Image::ARGB, 160, 160, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (knobtest::background));
        knobtest::drawKnobInto (g, Family::shaded, Sq, centre, R, static_cast<float> (theta), blue, true,
                                true);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 20, 4);
    }
    for (const auto p : {juce::Point<int> (0, 0), juce::Point<int> (19, 0), juce::Point<int> (0, 3),
                         juce::Point<int> (19, 3)})
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xFFFFFFFFu) << p.toString();
    EXPECT_NE (image.getPixelAt (20, 0).getARGB(), 0xFFFFFFFFu);

    // Cap corners between the dish (0.8 r1) and the edge: light at the turned upper left.
    const juce::Colour capLight (0xFF42454A), capDark (0xFF090A0C);
    for (const double s : {-1.0, 1.0})
    {
        const auto p = turned (0.9 * s * r1, 0.9 * s * r1);
        const auto expected = layerprobe::mix (capLight, capDark, (1.0 + 0.9 * s) / 2.0);
        EXPECT_LE (knobtest::colourDistance (layerprobe::pixelAt (image, p), expected), 4)
            << drawtest::hex (layerprobe::pixelAt (image, p).getARGB()) << " expected "
            << drawtest::hex (expected.getARGB());
    }

    juce::Image shadowOnly (juce::Image::ARGB, 160, 160, true, juce::SoftwareImageType());
    {
        juce::Graphics g (shadowOnly);
        g.fillAll (juce::Colour (knobtest::background));
        mirrak::juce_adapter::knobs::Ctx ctx{&g, centre, R, static_cast<float> (theta), blue, true};
        mirrak::juce_adapter::knobs::shadow (ctx, 1.1f * r1, 1.2f);
    }
    int compared = 0, differing = 0;
    for (int y = 4; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
        {
            // Back into the cap's frame: outside the square of half side r1 + 2 px.
            const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
            const double u = dx * std::cos (theta) + dy * std::sin (theta);
            const double w = -dx * std::sin (theta) + dy * std::cos (theta);
            if (std::max (std::abs (u), std::abs (w)) <= r1 + 2.0)
                continue;
            ++compared;
            differing += image.getPixelAt (x, y) != shadowOnly.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_GT (compared, 1000);
    EXPECT_EQ (differing, 0);
}

// Regression check only (stored images, see knobgolden::lenient).
TEST (KnobStyles12to18, MatchStoredImages)
{
    knobgolden::expectMatchGoldens (Dm, {"Dm", "Sq", "Seg", "Vfd", "Cyb", "Fat", "Pag"}, knobgolden::lenient);
}

TEST (KnobStyles12to18, InactiveGreyChangesOnlyTheLayersDrawnInTheKnobColour)
{
    for (const auto& c : colourUses)
        layerprobe::expectColourUse (c, blue, grey);

    // Each listed layer changes, and the fixed parts inside them stay (v 0.3: theta = -0.32 pi,
    // segments 0 to 6 and fan lines 0 to 9 lit).
    const double theta = -0.32 * pi, r1 = 0.62 * 0.9;
    const auto segment = [] (int k) { return (1.6 * (k + 0.5) / 21.0 - 0.8) * pi; };
    layerprobe::expectColourProbes (
        {
            {Dm, 0.4 * 0.8, 0.5 * pi, true, "dome"},
            {Dm, 0.8, pi, true, "dome edge"},
            {Dm, 0.68 * 0.8, theta, false, "cream dot"},
            {Dm, 0.95, 0.0, false, "scale dot"},
            {Seg, 0.85, segment (3), true, "lit segment 3"},
            {Seg, 0.85, segment (12), true, "unlit segment 12"},
            {Seg, 0.85, segment (19), false, "red segment 19"},
            {Seg, 0.49 * 0.6, theta, true, "pointer"},
            {Seg, 0.3, pi, false, "body"},
            {Vfd, (0.22 + 0.4 + 0.46 / 16) / 2, -0.7 * pi, true, "lit line 1"},
            {Vfd, (0.22 + 0.4 + 0.46 * 14 / 16) / 2, 0.6 * pi, true, "unlit line 14"},
            {Vfd, 0.16, pi, true, "centre ring"},
            {Vfd, 0.2, theta, true, "pointer"},
            {Vfd, 0.6, pi, false, "glass"},
            {Vfd, 0.92, pi, false, "rim"},
            {Cyb, 0.9, 0.5 * pi, true, "frame glow"},
            {Cyb, 0.8, 0.5 * pi, false, "frame"},
            {Cyb, r1, pi, true, "ring"},
            {Cyb, 1.15 * r1, theta + pi / 6, true, "notch"},
            {Cyb, 0.52 * r1, theta, true, "pointer"},
            {Cyb, 0.3 * r1, theta + pi, false, "inside the ring"},
        },
        blue, grey);
}

} // namespace knob_styles_12_to_18_test
