// Retro meter faces: first elements at silence, the glow switch (halos, scan rows), the scope's
// alarm and short histories, and the seven-segment readouts. Probe positions are computed from the
// face geometry at the layout width 290 (F = 150) unless stated.

#include "tests/editor/MeterPanelFixture.h"

#include "editor/MeterPanel.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"

#include "tests/mirrak/DrawingHarness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct RetroMeterFacesTest : MeterPanelFixture
{
    void TearDown() override
    {
        mirrak::juce_adapter::retro::glowEnabled = true;
        MeterPanelFixture::TearDown();
    }

    /** Ticks with a constant output magnitude on both channels. */
    void tickAt (float magnitude, int ticks = 1)
    {
        for (int t = 0; t < ticks; ++t)
        {
            feed (proc->outputMeter, magnitude, magnitude);
            panel->tick();
        }
    }

    juce::Image shot (int face, bool glow)
    {
        mirrak::juce_adapter::retro::glowEnabled = glow;
        panel->faceId = face;
        drawtest::AssertionCounter assertions;
        auto image = drawtest::render (panel->getWidth(), 132, juce::Colours::black,
                                       [&] (juce::Graphics& g) { panel->paint (g); });
        EXPECT_EQ (assertions.count(), 0) << assertions.first();
        return image;
    }

    static int red (const juce::Image& i, float x, float y)
    {
        return juce::Colour (drawtest::pixelAt (i, x, y)).getRed();
    }
    static int green (const juce::Image& i, float x, float y)
    {
        return juce::Colour (drawtest::pixelAt (i, x, y)).getGreen();
    }

    /** Share of the pixels (within area) where the seven-segment renderings of expected and other
        differ, on which image's brightest channel agrees with the rendering of expected. */
    static double readoutAgreement (const juce::Image& image, juce::Rectangle<float> area,
                                    const juce::String& expected, const juce::String& other)
    {
        const auto draw = [&] (const juce::String& text)
        {
            return drawtest::render (image.getWidth(), image.getHeight(), juce::Colours::black,
                                     [&] (juce::Graphics& g)
                                     {
                                         mirrak::juce_adapter::meters::drawSevenSegment (
                                             g, area, text, juce::Colours::white, false);
                                     });
        };
        const auto a = draw (expected), b = draw (other);
        int count = 0, agree = 0;
        const auto box = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const bool litA = juce::Colour (drawtest::pixel (a, x, y)).getRed() > 160;
                const bool litB = juce::Colour (drawtest::pixel (b, x, y)).getRed() > 160;
                const bool dark = juce::Colour (drawtest::pixel (a, x, y)).getRed() < 40
                                  || juce::Colour (drawtest::pixel (b, x, y)).getRed() < 40;
                if (litA == litB || !dark)
                    continue;
                ++count;
                const juce::Colour c (drawtest::pixel (image, x, y));
                if ((std::max ({c.getRed(), c.getGreen(), c.getBlue()}) > 128) == litA)
                    ++agree;
            }
        EXPECT_GT (count, 20) << expected << " vs " << other;
        return count > 0 ? static_cast<double> (agree) / count : 0.0;
    }
};
} // namespace

TEST_F (RetroMeterFacesTest, WedgeColumnsAndChassisLightTheirFirstElementAtSilence)
{
    tickAt (0.0f);
    // Wedge: U = 134, bar width 134/26 x 0.68; bar 0 at x 20 (t = 0), bar 1 at 20 + (U - 4)/25, both
    // lower ends at 108; probes right of the highlight (0.35 of the width). Columns: x0 = 34, pitch 118/22;
    // column 0 at x 35, column 1 one pitch on. Chassis: inner 108, bar 0 at x 33 (rows 63..99), bar 1 at 33 +
    // 108/27 (68..99). y avoids the scan rows trunc (44 + 2.5 n) (and trunc (55 + 2.5 n) for the chassis).
    const float wedgeW = 134.0f / 26.0f * 0.68f, pitch = 118.0f / 22.0f;
    const float chassisW = 108.0f / 28.0f * 0.62f;
    struct Case
    {
        int face;
        float litX, unlitX, y;
        juce::uint32 colour;
    };
    const Case cases[]{
        {4, 20.0f + wedgeW * 0.7f, 20.0f + 130.0f / 25.0f + wedgeW * 0.7f, 105.0f, 0xffd6ff2e},
        {8, 35.0f + (pitch - 2.0f) / 2.0f, 35.0f + pitch + (pitch - 2.0f) / 2.0f, 65.0f, 0xff35e04a},
        {12, 33.0f + chassisW / 2.0f, 37.0f + chassisW / 2.0f, 79.0f, 0xff39f2ff}};
    for (bool glow : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.face) + (glow ? " glow" : " plain"));
            const auto image = shot (c.face, glow);
            // With glow the body carries the flicker (0.88..1) over a dark face.
            EXPECT_PIXEL_AT (image, c.litX, c.y, c.colour, glow ? 40 : 6);
            EXPECT_LT (green (image, c.unlitX, c.y), 80);
        }
}

TEST_F (RetroMeterFacesTest, MountainsLightTheirOutermostLinesAndNeonbarsNothingAtSilence)
{
    tickAt (0.0f);
    // U = 134, centre 87, half 55, slant 2.68. Line 21 (t = 1) of the left mountain runs from
    // (22, 117) to (24.68, 109.08); line 20 (t = 20/21) from x 87 - (55 x 20/21 + 10), lit only from
    // a level of 1/21. The right mountain mirrors them around 87.
    const auto xAt = [] (float x0, float slant, float y)
    { return x0 + slant * (117.0f - y) / (66.0f * (0.92f - 0.8f)); };
    const float outer = 55.0f + 10.0f, next = 55.0f * 20.0f / 21.0f + 10.0f;
    const float nextRise = 66.0f * (0.92f - 0.8f * 20.0f / 21.0f);
    for (bool glow : {false, true})
    {
        SCOPED_TRACE (glow);
        const auto image = shot (5, glow);
        EXPECT_GT (green (image, xAt (87.0f - outer, 2.68f, 113.0f), 113.0f), 180);
        EXPECT_GT (green (image, xAt (87.0f + outer, -2.68f, 113.0f), 113.0f), 180);
        const float nx = 87.0f - next + 2.68f * 4.0f / nextRise;
        EXPECT_LT (green (image, nx, 113.0f), 90);
    }

    // Neonbars at W 490 (F 350, U 322, bars 7.38 wide): bar 0 spans x 26..33.4, its track
    // 112 - 37.2 .. 112. Dark at silence, lit at full scale.
    panel->setSize (490, 132);
    const float x = 26.0f + 322.0f / 24.0f * 0.55f * 0.7f;
    for (bool glow : {false, true})
    {
        SCOPED_TRACE (glow);
        EXPECT_LT (green (shot (9, glow), x, 100.0f), 80);
    }
    tickAt (1.0f);
    EXPECT_GT (green (shot (9, false), x, 100.0f), 200);
}

TEST_F (RetroMeterFacesTest, HalosAndScanRowsOnlyWithGlow)
{
    tickAt (1.0f);
    // Columns at full scale: column 0 of the left row is x 35..38.36, y 51..81, opaque ff35e04a;
    // its halo starts 1.6 above. Row 54 is a scan row (trunc 51.5), 55 is not; 50 lies in the halo.
    const float x = 36.5f;
    const auto lit = shot (8, true);
    EXPECT_LT (green (lit, x, 54.0f), green (lit, x, 55.0f) - 12);
    EXPECT_GT (green (lit, x, 50.0f), 30);
    const auto plain = shot (8, false);
    EXPECT_EQ (drawtest::pixelAt (plain, x, 54.0f), drawtest::pixelAt (plain, x, 55.0f));
    EXPECT_PIXEL_AT (plain, x, 55.0f, 0xff35e04a, 2);
    EXPECT_LT (green (plain, x, 50.0f), 20);
}

TEST_F (RetroMeterFacesTest, ScopeAlarmBlinksOnlyWhileLatched)
{
    tickAt (0.0f);
    // Alarm bar (12, 47, F, 14) in aaff2a3a; probe left of its text, off the grid and scan rows.
    for (bool latched : {false, true})
        for (float clock : {0.3f, 0.6f, 1.1f, 1.4f, 2.0f})
        {
            SCOPED_TRACE (juce::String ((int)latched) + " clock " + juce::String (clock));
            panel->clipLatched = latched;
            panel->clock = clock;
            const bool on = latched && std::fmod (clock, 0.8f) < 0.5f;
            const int r = red (shot (11, true), 20.0f, 55.0f);
            if (on)
                EXPECT_GT (r, 150);
            else
                EXPECT_LT (r, 40);
        }
}

TEST_F (RetroMeterFacesTest, ScopeWithAnEmptyAndAOneValueHistory)
{
    panel->history.clear();
    // Head dot at (F + 9, 84 - 35.2 v); envelope of one value 0.5: the triangle (12, 66.4),
    // (162, 84), (12, 101.6); at (40, 72) its gradient alpha is about 0x23.
    for (bool glow : {false, true})
    {
        SCOPED_TRACE (glow);
        panel->history.clear();
        const auto empty = shot (11, glow);
        panel->history.add (0.5f);
        const auto one = shot (11, glow);
        // The outline's glow reaches the head's column: compare with the empty history.
        EXPECT_GT (green (one, 159.0f, 66.0f), 200);
        EXPECT_GT (green (one, 159.0f, 66.0f), green (empty, 159.0f, 66.0f) + 100);
        EXPECT_GT (green (one, 40.0f, 72.0f), green (empty, 40.0f, 72.0f) + 20);
    }
}

TEST_F (RetroMeterFacesTest, ReadoutsShowTheirRanges)
{
    tickAt (0.0f);
    // Lcd cells: cw = 136 x 0.5 - 3 = 65, digits in (x + 5, 56, 55, 44) at x 19 and 90.
    const juce::Rectangle<float> rmsCell (24.0f, 56.0f, 55.0f, 44.0f), peakCell (95.0f, 56.0f, 55.0f, 44.0f);
    for (float db : {-99.0f, -90.5f, -89.5f, -12.3f})
    {
        SCOPED_TRACE (db);
        panel->rmsDb = db;
        panel->holdDb = db;
        const auto image = shot (6, false);
        const juce::String expected = db >= -90.0f ? juce::String (db, 1) : juce::String ("--");
        const juce::String other = db >= -90.0f ? juce::String ("--") : juce::String ("-88.8");
        EXPECT_GT (readoutAgreement (image, rmsCell, expected, other), 0.9);
        EXPECT_GT (readoutAgreement (image, peakCell, expected, other), 0.9);
    }

    // Gauge: c = (87, 118), R = 69, readout in (c.x - 0.275 R, 118 - 0.37 R, 0.55 R, 0.3 R), trunc (99 p).
    // Hexring: Rh = 38.4, readout 0.9 Rh x 0.46 Rh centred at (87, 84 + 0.05 Rh), trunc (100 p).
    const float R = 69.0f, Rh = 38.4f;
    const juce::Rectangle<float> gauge (87.0f - 0.275f * R, 118.0f - 0.37f * R, 0.55f * R, 0.3f * R);
    const auto hex = juce::Rectangle<float> (0.9f * Rh, 0.46f * Rh).withCentre ({87.0f, 84.0f + 0.05f * Rh});
    for (float p : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE (p);
        panel->peakFraction = p;
        const juce::String g (static_cast<int> (p * 99.0f)), h (static_cast<int> (p * 100.0f));
        EXPECT_GT (
            readoutAgreement (shot (7, false), gauge, g, juce::String (static_cast<int> (p * 99.0f) + 1)),
            0.9);
        EXPECT_GT (
            readoutAgreement (shot (10, false), hex, h, juce::String (static_cast<int> (p * 100.0f) - 1)),
            0.9);
    }
}
