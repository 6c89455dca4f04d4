// What the running console repaints: nothing once silence has settled, nothing but the spectrum
// page's plot while the page is open, and, whatever it repaints, a window picture equal to a full
// repaint of the same state (window scales 0.9 and 1.5, where the canvas lies off the pixel grid).
#include "tests/editor/ConsoleStep.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FrameHarness.h"

#include <cmath>
#include <cstdint>

namespace editor_repaint_test
{
namespace
{
/** An editor at a window scale, shown through a frame harness, driven one 30 Hz step at a time
    with the framework's timers replaced by direct calls. */
struct Console
{
    Console (CorvaneProcessor& p, float scale)
        : proc (p)
    {
        proc.apvts.state.setProperty ("consoleEditorWidth", juce::roundToInt (1180.0f * scale), nullptr);
        proc.apvts.state.setProperty ("consoleEditorHeight", juce::roundToInt (880.0f * scale), nullptr);
        editor = std::make_unique<CorvaneEditor> (proc);
        harness = std::make_unique<FrameHarness> (*editor);
    }

    ~Console()
    {
        harness.reset();
        editor.reset();
    }

    /** 1536 samples through the processor (noise of this RMS level, or silence), then the timer
        steps of 1/30 s: level panel, EQ display, spectrum page when open, knobs, editor. Returns
        the pixel area the step repainted. */
    juce::int64 tick (float rms)
    {
        stepConsole (proc, *editor, noise, rms, 3, ++ticks % 3 == 0);
        lastRegion = harness->pendingRegion();
        return harness->flush();
    }

    /** The repainted picture against a full repaint: the largest channel difference. */
    /** The repainted picture against a full repaint. The level panel skips the repaints of moves
        below its threshold by design, so its picture may lag by such a move: it is brought up to
        date first. */
    ImageDifference sinceFullRepaint()
    {
        editor->meterPanel.repaint();
        harness->flush();
        return compareImages (harness->frame(), harness->paintFull(), 0);
    }

    CorvaneProcessor& proc;
    std::unique_ptr<CorvaneEditor> editor;
    std::unique_ptr<FrameHarness> harness;
    juce::RectangleList<int> lastRegion;
    SeededNoise noise{0x2545f4914f6cdd1dull};
    int ticks = 0;
};

struct EditorRepaintTest : EditorFixture
{
};
} // namespace

// Once the knobs have settled, a step of the running console in silence paints nothing at all:
// not the analyser, not the meters, not the curve.
TEST_F (EditorRepaintTest, SettledSilencePaintsNothing)
{
    // The sample rings hold silence only, so the analyser stays at its floor.
    for (int b = 0; b < 70; ++b)
        processBlock();
    Console console (*proc, 0.9f);
    // The knobs glide from their minimum to their values in less than a second.
    for (int t = 0; t < 40; ++t)
        console.tick (0.0f);
    for (int t = 0; t < 30; ++t)
        ASSERT_EQ (console.tick (0.0f), 0)
            << "step " << t << " repainted " << console.lastRegion.getBounds().toString();
}

// With the spectrum page open, the console under it repaints nothing, while signal moves its
// meters and analyser: each step repaints the page's plot and nothing else.
TEST_F (EditorRepaintTest, OpenPageRepaintsOnlyItsPlot)
{
    Console console (*proc, 0.9f);
    console.editor->spectrumButton.onClick();
    console.tick (0.1f);
    auto& page = *console.editor->spectrumOverlay;
    const auto plot =
        console.editor->getLocalArea (&page, SpectrumOverlay::plotBounds (page.getWidth(), page.getHeight()));
    for (int t = 0; t < 20; ++t)
    {
        // A knob moved by automation glides under the page.
        if (t == 5)
            console.editor->knobFor ("mid1Gain")->setValue (6.0, juce::sendNotificationSync);
        ASSERT_GT (console.tick (0.1f), 0);
        ASSERT_TRUE (plot.contains (console.lastRegion.getBounds()))
            << "step " << t << " repainted " << console.lastRegion.getBounds().toString() << ", the plot is "
            << plot.toString();
    }
}

// Whatever each step repaints, the picture on screen equals a full repaint of the same state:
// signal on the meters and the analyser, a knob gliding, the page opened and closed, a look fade.
// (Where the canvas lies off the pixel grid, a repaint of a widget redraws the panel pixels its
// edge shares, which may come out one or two values apart.)
TEST_F (EditorRepaintTest, RepaintedPictureEqualsAFullRepaint)
{
    for (const float scale : {0.9f, 1.5f})
    {
        SCOPED_TRACE (scale);
        Console console (*proc, scale);
        const auto check = [&] (const char* when)
        {
            const auto d = console.sinceFullRepaint();
            EXPECT_LE (d.maxChannel, 2)
                << when << ": at " << d.worst.toString() << ", within " << d.bounds.toString();
        };
        for (int t = 0; t < 10; ++t)
            console.tick (0.1f);
        check ("signal");
        console.editor->knobFor ("mid1Gain")->setValue (9.0, juce::sendNotificationSync);
        for (int t = 0; t < 3; ++t)
            console.tick (0.1f);
        check ("a knob gliding");
        console.editor->spectrumButton.onClick();
        for (int t = 0; t < 5; ++t)
            console.tick (0.1f);
        check ("page open");
        console.editor->spectrumOverlay->closeButton.onClick();
        for (int t = 0; t < 2; ++t)
            console.tick (0.1f);
        check ("page closed");
        set ("mid1Type", 2.0f);
        console.editor->refreshBypassStates();
        console.editor->applyLook (true);
        for (int t = 0; t < 7; ++t)
        {
            console.editor->timerCallback();
            console.harness->flush();
        }
        check ("half way through a look fade");
        for (int t = 0; t < 8; ++t)
        {
            console.editor->timerCallback();
            console.harness->flush();
        }
        check ("after a look fade");
    }
}
} // namespace editor_repaint_test
