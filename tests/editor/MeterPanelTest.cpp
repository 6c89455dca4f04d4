// The level panel through its tick: meter maths against values computed here, the clip lamp, the
// repaint rule, non-finite samples, face selection and the faces' drawing.

#include "tests/editor/MeterPanelFixture.h"

#include "editor/MeterPanel.h"
#include "editor/Theme.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"

#include "tests/mirrak/DrawingHarness.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
struct MeterPanelTest : MeterPanelFixture
{
    static float db (float linear) { return 20.0f * std::log10 (linear); }
};
} // namespace

TEST_F (MeterPanelTest, SilenceShowsTheFloor)
{
    for (int i = 0; i < 10; ++i)
        panel->tick();
    for (float level :
         {panel->inDb[0], panel->inDb[1], panel->outDb[0], panel->outDb[1], panel->holdDb, panel->rmsDb})
        EXPECT_EQ (level, -99.0f);
    EXPECT_EQ (panel->needle, 0.0);
    EXPECT_EQ (panel->peakFraction, 0.0f);
    EXPECT_EQ (panel->history.size(), 10);
    EXPECT_FALSE (panel->clipLatched);
}

TEST_F (MeterPanelTest, ReleaseAndPeakHoldFollowTheirRates)
{
    const float peak = std::pow (10.0f, -6.0f / 20.0f);
    feed (proc->outputMeter, peak, peak);
    panel->tick();
    EXPECT_NEAR (panel->outDb[0], -6.0f, 1e-4f);
    EXPECT_NEAR (panel->holdDb, -6.0f, 1e-4f);
    float expectedShown = panel->outDb[0];
    for (int tick = 1; tick <= 60; ++tick)
    {
        panel->tick();
        expectedShown = std::max (expectedShown - 24.0f * (1.0f / 30.0f), -99.0f);
        ASSERT_NEAR (panel->outDb[0], expectedShown, 1e-4f) << tick;
        if (tick == 30)
        {
            EXPECT_NEAR (panel->outDb[0], -30.0f, 1e-3f);
        }
        if (tick <= 45)
            ASSERT_NEAR (panel->holdDb, -6.0f, 1e-4f) << "hold kept for 1.5 s, tick " << tick;
        else
            ASSERT_NEAR (panel->holdDb, -6.0f - 0.4f * static_cast<float> (tick - 45), 1e-3f) << tick;
    }
}

TEST_F (MeterPanelTest, ClipLatchesUntilTheLampIsClicked)
{
    feed (proc->outputMeter, 0.999f, 0.1f);
    panel->tick();
    EXPECT_TRUE (panel->clipLatched);
    for (int i = 0; i < 100; ++i)
        panel->tick();
    EXPECT_TRUE (panel->clipLatched);

    auto clickAt = [this] (float dx)
    {
        const juce::Point<float> at (290.0f - 20.0f + dx, 52.0f);
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent e (source, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                  0.0f, panel.get(), panel.get(), juce::Time::getCurrentTime(), at,
                                  juce::Time::getCurrentTime(), 1, false);
        panel->mouseDown (e);
    };
    clickAt (14.0f);
    EXPECT_TRUE (panel->clipLatched) << "14 px from the lamp centre is outside it";
    clickAt (13.9f);
    EXPECT_FALSE (panel->clipLatched);
}

TEST_F (MeterPanelTest, InputMovesOnlyTheInputRows)
{
    feed (proc->inputMeter, 0.9f, 0.5f);
    panel->tick();
    EXPECT_NEAR (panel->inDb[0], db (0.9f), 1e-4f);
    EXPECT_NEAR (panel->inDb[1], db (0.5f), 1e-4f);
    EXPECT_EQ (panel->outDb[0], -99.0f);
    EXPECT_EQ (panel->holdDb, -99.0f);
    EXPECT_EQ (panel->needle, 0.0);
}

TEST_F (MeterPanelTest, NeedleFollowsACriticallyDampedStep)
{
    // A -18 dBFS RMS: mean square 0.12589^2 on both channels puts the target at 0.7079.
    const float rms = 0.12589f;
    const double target = static_cast<double> (rms) / 0.12589 * 0.7079;
    for (int tick = 1; tick <= 30; ++tick)
    {
        feed (proc->outputMeter, rms, rms);
        panel->tick();
        const double t = tick * static_cast<double> (1.0f / 30.0f);
        const double expected = target * (1.0 - (1.0 + 14.0 * t) * std::exp (-14.0 * t));
        ASSERT_NEAR (panel->needle, expected, 1e-5) << tick;
        ASSERT_LE (panel->needle, target + 1e-12) << "no overshoot";
    }
    EXPECT_NEAR (panel->rmsDb, db (rms), 1e-3f);
}

TEST_F (MeterPanelTest, SteadySignalCausesNoRepaint)
{
    for (int i = 0; i < 120; ++i)
    {
        feed (proc->outputMeter, 0.25f, 0.25f);
        panel->tick();
    }
    const int settled = panel->tickRepaints();
    for (int i = 0; i < 60; ++i)
    {
        feed (proc->outputMeter, 0.25f, 0.25f);
        panel->tick();
    }
    EXPECT_EQ (panel->tickRepaints(), settled);
    EXPECT_EQ (panel->history.size(), 90);
}

TEST_F (MeterPanelTest, NonFiniteSamplesNeverFreezeTheMeter)
{
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE (bad);
        panel = std::make_unique<MeterPanel> (*proc);
        panel->setSize (290, 132);
        std::vector<float> l (64, 0.1f), r (64, 0.1f);
        l[10] = bad;
        const float* channels[]{l.data(), r.data()};
        proc->outputMeter.accumulate (channels, 2, 64);
        panel->tick();
        if (std::isinf (bad))
        {
            EXPECT_TRUE (panel->clipLatched);
        }
        for (int i = 0; i < 3; ++i)
        {
            for (float v :
                 {panel->outDb[0], panel->outDb[1], panel->holdDb, panel->rmsDb, panel->peakFraction})
                EXPECT_TRUE (std::isfinite (v));
            EXPECT_TRUE (std::isfinite (panel->needle));
            EXPECT_TRUE (std::isfinite (panel->needleVelocity));
            feed (proc->outputMeter, 0.5f, 0.5f);
            panel->tick();
        }
        EXPECT_NEAR (panel->outDb[1], db (0.5f), 1e-4f);
    }
}

TEST_F (MeterPanelTest, FaceIsChosenByItsExactKey)
{
    EXPECT_EQ (MeterPanel::faceIdForKey ("scope"), 11);
    EXPECT_EQ (MeterPanel::faceIdForKey ("ppm"), 14);
    EXPECT_EQ (MeterPanel::faceIdForKey ("cream"), 0);
    EXPECT_EQ (MeterPanel::faceIdForKey ("Cream"), 0);
    EXPECT_EQ (MeterPanel::faceIdForKey ("black"), 1);
    EXPECT_EQ (MeterPanel::faceIdForKey ("Black"), 0);
    EXPECT_EQ (MeterPanel::faceIdForKey (""), 0);
    std::set<int> ids;
    for (const auto& face : MeterPanel::faces)
        ids.insert (face.id);
    EXPECT_EQ (ids.size(), 16u);
}

TEST_F (MeterPanelTest, EditorTakesTheFaceFromThePreference)
{
    state().setProperty ("meterFace", "scope", nullptr);
    auto editor = makeEditor();
    EXPECT_EQ (editor->meterPanel.faceId, 11);
    EXPECT_EQ (editor->meterPanel.getBounds(), juce::Rectangle<int> (852, 726, 290, 132));
    EXPECT_EQ (editor->meterPanel.getTooltip(), "Output level. Click the CLIP lamp to reset it.");
}

TEST_F (MeterPanelTest, LayoutAtTheCanvasWidth)
{
    // W 290: F 150, R 172, bars from x 194 with 18 segments of (84 - 25.5) / 18 = 3.25 px.
    panel->faceId = 13;
    feed (proc->outputMeter, std::pow (10.0f, -6.0f / 20.0f), std::pow (10.0f, -6.0f / 20.0f));
    panel->tick();
    const auto image =
        drawtest::render (290, 132, juce::Colours::black, [&] (juce::Graphics& g) { panel->paint (g); });
    drawtest::writePng (image, "meter-panel-flat.png");
    // Output left row at y 104..109: segment i lit while -6 >= t - 4/3, t = -48 + (i + 1) 48 / 18:
    // segments 0 to 15 (t up to -5.33), 15 also the hold mark; 16 unlit.
    const float s = 3.25f;
    auto segmentCentre = [&] (int i) { return 194.0f + static_cast<float> (i) * (s + 1.5f) + s / 2.0f; };
    EXPECT_PIXEL_AT (image, segmentCentre (0), 106.5f, 0xff3ccf5a, 2);
    EXPECT_PIXEL_AT (image, segmentCentre (14), 106.5f, 0xfff0b323, 2);
    EXPECT_PIXEL_AT (image, segmentCentre (15), 106.5f, 0xfff0b323, 2);
    EXPECT_FALSE (drawtest::pixelAtIs (image, segmentCentre (16), 106.5f, 0xffe5382a, 40));
    // The lamp is dark: its centre is not the lit inner colour.
    EXPECT_FALSE (drawtest::pixelAtIs (image, 270.0f, 52.0f, 0xffff8b85, 40));
}

TEST_F (MeterPanelTest, EveryFaceDrawsSafelyAtTheNarrowestWidthAndAtLevels)
{
    for (bool glow : {true, false})
        for (const auto& face : MeterPanel::faces)
            for (float level : {0.0f, 0.3f, 1.0f})
            {
                SCOPED_TRACE (juce::String (face.key) + " glow " + juce::String ((int)glow) + " level "
                              + juce::String (level));
                mirrak::juce_adapter::retro::glowEnabled = glow;
                panel = std::make_unique<MeterPanel> (*proc);
                panel->faceId = face.id;
                for (int width : {260, 200, 290})
                {
                    panel->setSize (width, 132);
                    feed (proc->outputMeter, level, level);
                    panel->tick();
                    drawtest::AssertionCounter assertions;
                    EXPECT_TRUE (drawtest::leavesStateRestored (width, 132, [&] (juce::Graphics& g)
                                                                { panel->paint (g); }));
                    EXPECT_EQ (assertions.count(), 0) << assertions.first();
                }
            }
    mirrak::juce_adapter::retro::glowEnabled = true;

    // Contact sheet of every face at the layout width and a moderate level, for eyes.
    juce::Image sheet (juce::Image::ARGB, 2 * 300, 8 * 140, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));
    for (std::size_t i = 0; i < MeterPanel::faces.size(); ++i)
    {
        panel = std::make_unique<MeterPanel> (*proc);
        panel->setSize (290, 132);
        panel->faceId = MeterPanel::faces[i].id;
        for (int t = 0; t < 20; ++t)
        {
            feed (proc->outputMeter, 0.3f, 0.2f);
            panel->tick();
        }
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (static_cast<int> (i % 2) * 300, static_cast<int> (i / 2) * 140);
        panel->paint (g);
    }
    drawtest::writePng (sheet, "contact-sheet-meter-faces.png");
}

TEST_F (MeterPanelTest, DigitalFacesLightTheirFirstElementAtSilence)
{
    panel->tick();
    // F = 150. Arc: segment 0 at t = 1/64, lit by the 1/64 offset. Fan: line 0 at x 18 (t = 0).
    // Flat: segment 0 of the left row at x 24.6 (t = 0).
    struct Case
    {
        int id;
        float x, y;
        juce::uint32 colour;
    };
    const float A = 144.0f, half = std::asin (std::min (0.46f * A / 77.7f, 0.98f));
    const float angle0 = (2.0f * (0.5f / 32.0f) - 1.0f) * half;
    const float r = (54.39f + (0.82f + 0.16f * (0.5f / 32.0f)) * 77.7f) / 2.0f;
    const Case cases[] = {
        {2, 15.0f + A / 2.0f + r * std::sin (angle0), 134.986f - r * std::cos (angle0), 0xffffb02e},
        {13, 26.0f, 60.0f, 0xff3ccf5a},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        panel->faceId = c.id;
        const auto image =
            drawtest::render (290, 132, juce::Colours::black, [&] (juce::Graphics& g) { panel->paint (g); });
        EXPECT_PIXEL_AT (image, c.x, c.y, c.colour, 60);
    }
    // The fan's lines are 1.2 px wide on fractional x: line 0 (x 18, lit) against line 1
    // (x 18 + 138 / 25, unlit).
    panel->faceId = 3;
    const auto fan =
        drawtest::render (290, 132, juce::Colours::black, [&] (juce::Graphics& g) { panel->paint (g); });
    const auto green = [&] (float x) { return juce::Colour (drawtest::pixelAt (fan, x, 100.0f)).getGreen(); };
    EXPECT_GT (green (18.0f), green (18.0f + 138.0f / 25.0f) + 60);
}

// A needle face's dial kept in the static layer at device pixels: the panel drawn from the layer
// (the needle moving between paints) shows on the dial what it shows drawn straight, at canvas
// scales on and off the pixel grid, for both dials.
TEST_F (MeterPanelTest, NeedleDialFromTheLayerEqualsDrawingStraight)
{
    const auto backdrop = juce::Colour (0xff1d262c);
    for (const int face : {0, 1})
        for (const float scale : {0.9f, 1.0f, 1.5f})
        {
            SCOPED_TRACE (juce::String (face) + " at " + juce::String (scale));
            panel->faceId = face;
            const auto paint = [&]
            {
                juce::Image image (juce::Image::ARGB, 440, 200, false, juce::SoftwareImageType());
                image.clear (image.getBounds(), backdrop);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::translation (3.0f, 5.0f).scaled (scale));
                panel->paint (g);
                return image;
            };
            panel->paintBackdrop = [backdrop] (juce::Graphics& g) { g.fillAll (backdrop); };
            juce::Image layered;
            for (const double needle : {0.2, 0.5, 0.9}) // the layer is made once its key holds still
            {
                panel->needle = needle;
                layered = paint();
            }
            panel->paintBackdrop = nullptr;
            const auto straight = paint();
            int worst = 0;
            juce::Point<int> at;
            // The dial's device pixels (the panel's edge pixels take the layer's backdrop).
            const auto dial =
                juce::Rectangle<float> (12.0f, 44.0f, 290.0f - 140.0f, 80.0f)
                    .transformedBy (juce::AffineTransform::translation (3.0f, 5.0f).scaled (scale))
                    .getSmallestIntegerContainer();
            for (int y = dial.getY(); y < dial.getBottom(); ++y)
                for (int x = dial.getX(); x < dial.getRight(); ++x)
                {
                    const auto a = layered.getPixelAt (x, y).getARGB(),
                               b = straight.getPixelAt (x, y).getARGB();
                    for (int shift = 0; shift < 32; shift += 8)
                    {
                        const int d = std::abs ((int)((a >> shift) & 0xffu) - (int)((b >> shift) & 0xffu));
                        if (d > worst)
                            worst = d, at = {x, y};
                    }
                }
            EXPECT_EQ (worst, 0) << "at " << at.toString();
            // The dial of the face chosen: near its bottom left corner the face's lower colour,
            // cream (d4c07e) or near black (0a0907).
            const auto corner =
                juce::Point<float> (12.0f + 8.0f, 44.0f + 80.0f - 8.0f)
                    .transformedBy (juce::AffineTransform::translation (3.0f, 5.0f).scaled (scale))
                    .roundToInt();
            const auto brightness = layered.getPixelAt (corner.x, corner.y).getBrightness();
            if (face == 0)
                EXPECT_GT (brightness, 0.6f);
            else
                EXPECT_LT (brightness, 0.15f);
        }
}

// The bars drawn from kept pictures of their lit patterns show what drawing them straight shows,
// at canvas scales on and off the pixel grid, through more patterns than are kept (so pictures are
// replaced) and back to earlier ones.
TEST_F (MeterPanelTest, KeptBarPatternsEqualDrawingStraight)
{
    const auto backdrop = juce::Colour (0xff1d262c);
    panel->faceId = 0;
    for (const float scale : {0.9f, 1.5f})
    {
        SCOPED_TRACE (scale);
        const auto device = juce::AffineTransform::translation (3.0f, 5.0f).scaled (scale);
        const auto paint = [&]
        {
            juce::Image image (juce::Image::ARGB, 440, 200, false, juce::SoftwareImageType());
            image.clear (image.getBounds(), backdrop);
            juce::Graphics g (image);
            g.addTransform (device);
            panel->paint (g);
            return image;
        };
        // The bars' area at this width: segments from x 194, 4.75 apart, rows from y 87 to 115.5,
        // glows 1.2 beyond.
        const auto bars = juce::Rectangle<float> (192.0f, 85.0f, 88.0f, 32.5f)
                              .transformedBy (device)
                              .getSmallestIntegerContainer();
        const auto barsOf = [&] (const juce::Image& image)
        { return image.getClippedImage (bars).createCopy(); };
        for (int step = 0; step < 30; ++step)
        {
            // Levels that walk over the scale and come back (steps 24 on repeat steps 0 to 5).
            const int k = step % 24;
            panel->inDb[0] = -50.0f + 2.3f * static_cast<float> (k);
            panel->inDb[1] = -10.0f - 1.7f * static_cast<float> (k);
            panel->outDb[0] = -47.0f + 1.9f * static_cast<float> ((k * 7) % 24);
            panel->outDb[1] = -30.0f + 1.1f * static_cast<float> (k);
            panel->holdDb = -20.0f + 0.8f * static_cast<float> (k % 5);
            panel->paintBackdrop = [backdrop] (juce::Graphics& g) { g.fillAll (backdrop); };
            paint(); // the static layer is made once its key holds still
            const auto kept = barsOf (paint());
            panel->paintBackdrop = nullptr;
            const auto straight = barsOf (paint());
            ASSERT_EQ (drawtest::maxDifference (kept, straight), 0) << "step " << step;
        }
    }
}
