// Properties every panel, key, meter and glow routine shares: at any size from empty to large, and
// with non-finite values, no framework assertion fires, the same call draws the same pixels, the
// graphics state is restored and nothing lands outside the routine's reach. Also writes the
// contact sheet of these routines for a person to look over.

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/Panels.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"
#include "mirrak/juce_adapter/retro/Glow.h"

#include <functional>
#include <limits>
#include <vector>

namespace
{
namespace ja = mirrak::juce_adapter;
namespace meters = mirrak::juce_adapter::meters;
namespace retro = mirrak::juce_adapter::retro;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Routine
{
    std::string name;
    // How far the routine may draw beyond its area: left, top, right, bottom.
    float left, top, right, bottom;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw;
    // Smallest height at which the routine's fixed gaps fit into its area.
    float fitsFrom = 0.0f;
};

juce::Path zigzag (juce::Rectangle<float> area)
{
    juce::Path p;
    p.startNewSubPath (area.getBottomLeft());
    for (int i = 1; i <= 100; ++i)
    {
        const float t = static_cast<float> (i) / 100.0f;
        p.lineTo (area.getX() + t * area.getWidth(), i % 2 == 0 ? area.getBottom() : area.getY());
    }
    return p;
}

std::vector<Routine> routines()
{
    std::vector<Routine> list;
    for (int finish = -1; finish <= 8; ++finish)
        list.push_back (
            {"panel finish " + std::to_string (finish), 0.5f, 0.5f, 1.0f, 2.5f,
             [finish] (juce::Graphics& g, juce::Rectangle<float> a)
             { ja::drawPanel (g, a, juce::Colour (0xff59636d), juce::Colour (0xff22282d), finish); }});
    for (bool lit : {false, true})
        list.push_back ({lit ? "key lit" : "key unlit", 2.85f, 2.85f, 2.85f, 2.85f,
                         [lit] (juce::Graphics& g, juce::Rectangle<float> a)
                         { ja::drawKey (g, a, juce::Colour (0xffc8502a), lit); }});
    for (auto face : {meters::VuFace::Cream, meters::VuFace::Black})
        for (float needle : {0.6f, notANumber})
            list.push_back (
                {"vu " + std::to_string (static_cast<int> (face)) + " needle " + std::to_string (needle),
                 0.75f, 0.75f, 0.75f, 0.75f, [face, needle] (juce::Graphics& g, juce::Rectangle<float> a)
                 { meters::drawVuMeter (g, a, needle, face); }});
    for (bool ghost : {false, true})
        list.push_back ({ghost ? "seven segment ghost" : "seven segment", 0.0f, 0.0f, 0.0f, 0.0f,
                         [ghost] (juce::Graphics& g, juce::Rectangle<float> a)
                         { meters::drawSevenSegment (g, a, "-12.5 8", juce::Colour (0xff39ff7a), ghost); }});
    for (float level : {-10.0f, notANumber})
        list.push_back ({"ladder " + std::to_string (level), 1.2f, 1.2f, 1.2f, 1.2f,
                         [level] (juce::Graphics& g, juce::Rectangle<float> a)
                         { meters::drawLedLadder (g, a, level, level); }, 34.5f});
    for (bool glow : {true, false})
        list.push_back ({glow ? "glow stroke" : "plain stroke", 0.0f, 0.0f, 0.0f, 0.0f,
                         [glow] (juce::Graphics& g, juce::Rectangle<float> a)
                         {
                             const bool saved = retro::glowEnabled;
                             retro::glowEnabled = glow;
                             // Halos reach 3.7 x width from the path; keep them inside the area.
                             const float width = 0.02f * std::min (a.getWidth(), a.getHeight());
                             retro::glowStroke (g, zigzag (a.reduced (3.7f * width + 4.0f * width)),
                                                juce::Colour (0xff39f2ff), width, 1.0f);
                             retro::glowEnabled = saved;
                         }});
    // Butt ends meet the last chord of the flattened arc, so they tilt slightly below the centre.
    list.push_back ({"arc gauge", 0.0f, 0.0f, 0.0f, 2.0f, [] (juce::Graphics& g, juce::Rectangle<float> a)
                     {
                         const float r = 0.8f * std::min (a.getWidth() / 2.0f, a.getHeight());
                         const auto gauge = retro::drawArcGauge (g, {a.getCentreX(), a.getBottom()});
                         gauge (0.0f, 1.0f, r, 0.2f * r, juce::Colour (0x1fffa31a));
                         gauge (0.0f, 0.7f, r, 0.2f * r, juce::Colour (0xffffa31a));
                         gauge (notANumber, 0.3f, 0.78f * r, 0.06f * r, juce::Colour (0xd9ff3b2a));
                     }});
    return list;
}
} // namespace

TEST (DrawingRoutines, SilentDeterministicRestoringAndInsideTheirReachAtAnySize)
{
    const juce::Colour background (0xff0d1114);
    constexpr float margin = 12.0f;
    for (const auto& routine : routines())
        for (const auto size :
             {juce::Point<float> (0, 0), {1, 1}, {3, 2}, {10, 106.5f}, {207, 107}, {300, 420}})
        {
            SCOPED_TRACE (routine.name + " at " + std::to_string (size.x) + " x " + std::to_string (size.y));
            const juce::Rectangle<float> area (margin + 0.25f, margin + 0.75f, size.x, size.y);
            const int w = static_cast<int> (size.x + 2 * margin + 2),
                      h = static_cast<int> (size.y + 2 * margin + 2);
            const auto draw = [&] (juce::Graphics& g) { routine.draw (g, area); };

            drawtest::AssertionCounter assertions;
            const auto first = drawtest::render (w, h, background, draw);
            const auto second = drawtest::render (w, h, background, draw);
            EXPECT_EQ (drawtest::maxDifference (first, second), 0);
            EXPECT_TRUE (drawtest::leavesStateRestored (w, h, draw));
            EXPECT_EQ (assertions.count(), 0) << assertions.first();

            const auto ink = drawtest::inkBounds (first, background);
            if (!ink.isEmpty() && size.y >= routine.fitsFrom)
            {
                const auto reach = juce::Rectangle<float>::leftTopRightBottom (
                                       area.getX() - routine.left, area.getY() - routine.top,
                                       area.getRight() + routine.right, area.getBottom() + routine.bottom)
                                       .getSmallestIntegerContainer();
                EXPECT_TRUE (reach.contains (ink)) << ink.toString() << " outside " << reach.toString();
            }
        }
}

TEST (DrawingRoutines, ContactSheet)
{
    // For eyes: every panel finish, keys up and down, both VU faces, seven-segment text with and
    // without ghost segments, LED ladders, glow strokes with and without halos, an arc gauge.
    drawtest::AssertionCounter assertions;
    const auto sheet = drawtest::render (
        1000, 760, juce::Colour (0xff15191c),
        [] (juce::Graphics& g)
        {
            const auto top = juce::Colour (0xff59636d), bottom = juce::Colour (0xff22282d);
            for (int finish = 0; finish <= 7; ++finish)
                ja::drawPanel (g, {10.0f + 122.0f * static_cast<float> (finish), 10.0f, 112.0f, 150.0f}, top,
                               bottom, finish);
            for (int i = 0; i < 4; ++i)
                ja::drawKey (g, {20.0f + 70.0f * static_cast<float> (i), 190.0f, 50.0f, 24.0f},
                             juce::Colour (i < 2 ? 0xffc8502a : 0xff3a6ea5), i % 2 == 1);
            meters::drawVuMeter (g, {300.0f, 180.0f, 207.0f, 107.0f}, 0.3f, meters::VuFace::Cream);
            meters::drawVuMeter (g, {520.0f, 180.0f, 207.0f, 107.0f}, 0.7079f, meters::VuFace::Black);
            meters::drawVuMeter (g, {740.0f, 180.0f, 140.0f, 80.0f}, 1.0f, meters::VuFace::Cream);
            meters::drawSevenSegment (g, {20.0f, 300.0f, 160.0f, 40.0f}, "-12.5", juce::Colour (0xff39ff7a),
                                      true);
            meters::drawSevenSegment (g, {200.0f, 300.0f, 160.0f, 40.0f}, "-12.5", juce::Colour (0xff39ff7a),
                                      false);
            meters::drawSevenSegment (g, {380.0f, 300.0f, 200.0f, 40.0f}, "0123456789",
                                      juce::Colour (0xffff9a1f), true);
            meters::drawSevenSegment (g, {600.0f, 300.0f, 80.0f, 40.0f}, ".5", juce::Colour (0xffff9a1f),
                                      true);
            for (int i = 0; i < 6; ++i)
                meters::drawLedLadder (g, {700.0f + 20.0f * static_cast<float> (i), 290.0f, 10.0f, 106.5f},
                                       -48.0f + 9.5f * static_cast<float> (i),
                                       -24.0f + 4.5f * static_cast<float> (i));
            const bool saved = retro::glowEnabled;
            for (int row = 0; row < 2; ++row)
            {
                retro::glowEnabled = row == 0;
                const float y0 = 440.0f + 140.0f * static_cast<float> (row);
                juce::Path wave;
                wave.startNewSubPath (30.0f, y0 + 40.0f);
                for (int i = 1; i < 100; ++i)
                    wave.lineTo (30.0f + 3.0f * static_cast<float> (i),
                                 y0 + 40.0f - 30.0f * std::sin (0.12f * static_cast<float> (i)));
                retro::glowStroke (g, wave, juce::Colour (0xff39f2ff), 1.4f, 1.0f);
                juce::Path tick;
                tick.startNewSubPath (360.0f, y0 + 10.0f);
                tick.lineTo (360.0f, y0 + 80.0f);
                tick.lineTo (420.0f, y0 + 80.0f);
                retro::glowStroke (g, tick, juce::Colour (0xffff4fd8), 6.0f, 5.0f);
                const auto gauge = retro::drawArcGauge (g, {560.0f, y0 + 100.0f});
                gauge (0.0f, 1.0f, 70.0f, 15.4f, juce::Colour (0x1fffa31a));
                gauge (0.0f, 0.7f, 70.0f, 21.0f, juce::Colour (0xffffa31a).withAlpha (0.22f));
                gauge (0.0f, 0.7f, 70.0f, 14.0f, juce::Colour (0xffffa31a));
                gauge (0.86f, 1.0f, 54.6f, 4.2f, juce::Colour (0xd9ff3b2a));
            }
            retro::glowEnabled = saved;
        });
    const auto file = drawtest::writePng (sheet, "panels_meters_glow_sheet.png");
    EXPECT_TRUE (file.existsAsFile());

    // The same sheet at 3x in two halves, pixel for pixel, to look at bevels and edges.
    for (int half = 0; half < 2; ++half)
    {
        juce::Image zoom (juce::Image::ARGB, 1500, 1140, true, juce::SoftwareImageType());
        juce::Graphics z (zoom);
        z.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        z.drawImageTransformed (
            sheet,
            juce::AffineTransform::translation (-500.0f * static_cast<float> (half), 0.0f).scaled (3.0f));
        drawtest::writePng (zoom, "panels_meters_glow_sheet_zoom" + juce::String (half + 1) + ".png");
    }
    EXPECT_EQ (assertions.count(), 0) << assertions.first();
}
