// Toolkit benchmarks: drawing routines into software images, table readers, the analyser.
// Baseline: filling the whole 1180 x 880 canvas once, the floor under any full repaint.

#include "mirrak/KnobStyles.h"
#include "mirrak/juce_adapter/Panels.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"
#include "mirrak/juce_adapter/retro/Glow.h"
#include "mirrak/knobs/KnobContext.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

static void fillCanvasBaseline (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1180, 880, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (auto _ : state)
    {
        g.fillAll (juce::Colour (0xff10171b));
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (fillCanvasBaseline)->Unit (benchmark::kMicrosecond);

// Every knob drawer of both tables at R 24, 36 and 60, registered from the tables at start-up so
// a new drawer is timed as soon as it is in its table. A look fade repaints sixteen knobs per
// 60 Hz frame, so a drawer above 1 ms at R 36 is too slow. The image is not cleared between
// iterations: drawing over earlier strokes costs the same.
namespace
{
template <typename Ctx>
void drawKnobRepeatedly (benchmark::State& state, void (*drawer) (const Ctx&), float radius)
{
    const int side = static_cast<int> (2.0f * (1.1f * radius + 12.0f));
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff3a4552));
    const Ctx ctx{&g, {0.5f * side, 0.5f * side}, radius, 0.6f, juce::Colour (0xffce9435), true};
    for (auto _ : state)
    {
        drawer (ctx);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}

template <typename Table>
void registerKnobDrawers (const char* family, const Table& table)
{
    for (std::size_t id = 1; id < table.size(); ++id)
        if (table[id] != nullptr)
            for (const float radius : {24.0f, 36.0f, 60.0f})
            {
                const auto name = std::string ("knob/") + family + "/" + mirrak::knobStyles[id].code + "/R"
                                  + std::to_string (static_cast<int> (radius));
                benchmark::RegisterBenchmark (name.c_str(),
                                              [drawer = table[id], radius] (benchmark::State& state)
                                              { drawKnobRepeatedly (state, drawer, radius); })
                    ->Unit (benchmark::kMicrosecond);
            }
}

const bool knobDrawersRegistered = []
{
    registerKnobDrawers ("shaded", mirrak::juce_adapter::knobs::drawers);
    registerKnobDrawers ("flat", mirrak::juce_adapter::knobs_flat::drawers);
    return true;
}();
} // namespace
// Faceplate panel of each finish (0 to 7) at a section panel's size and at the whole canvas.
static void drawPanelFinish (benchmark::State& state)
{
    const int finish = static_cast<int> (state.range (0));
    const int w = static_cast<int> (state.range (1)), h = static_cast<int> (state.range (2));
    juce::Image image (juce::Image::ARGB, w + 4, h + 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const juce::Rectangle<float> area (1.0f, 1.0f, static_cast<float> (w), static_cast<float> (h));
    for (auto _ : state)
    {
        mirrak::juce_adapter::drawPanel (g, area, juce::Colour (0xff59636d), juce::Colour (0xff22282d),
                                         finish);
        benchmark::DoNotOptimize (image.getPixelAt (w / 2, h / 2));
    }
}
BENCHMARK (drawPanelFinish)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 7, 1), {300}, {400}})
    ->Args ({0, 1180, 880})
    ->Args ({1, 1180, 880})
    ->Args ({2, 1180, 880})
    ->Args ({3, 1180, 880})
    ->Args ({4, 1180, 880})
    ->Args ({5, 1180, 880})
    ->Args ({6, 1180, 880})
    ->Args ({7, 1180, 880})
    ->Unit (benchmark::kMicrosecond);

// Key cap, unlit and lit, at a cycle key's size.
static void drawKeyCap (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 70, 34, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (auto _ : state)
    {
        mirrak::juce_adapter::drawKey (g, {5.0f, 5.0f, 60.0f, 22.0f}, juce::Colour (0xffc8502a),
                                       state.range (0) != 0);
        benchmark::DoNotOptimize (image.getPixelAt (30, 15));
    }
}
BENCHMARK (drawKeyCap)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// VU meter at the meter panel's face size, cream (0) and black (1).
static void drawVuMeter (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 200, 110, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto face = static_cast<mirrak::juce_adapter::meters::VuFace> (state.range (0));
    float needle = 0.0f;
    for (auto _ : state)
    {
        mirrak::juce_adapter::meters::drawVuMeter (g, {0.0f, 0.0f, 200.0f, 110.0f}, needle, face);
        needle = needle > 1.0f ? 0.0f : needle + 0.01f;
        benchmark::DoNotOptimize (image.getPixelAt (100, 50));
    }
}
BENCHMARK (drawVuMeter)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Seven-segment readout and LED ladder as the meter panel draws them.
static void drawReadoutAndLadder (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 200, 80, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (auto _ : state)
    {
        mirrak::juce_adapter::meters::drawSevenSegment (g, {0.0f, 0.0f, 120.0f, 26.0f}, "-12.5",
                                                        juce::Colour (0xff39ff7a), true);
        mirrak::juce_adapter::meters::drawLedLadder (g, {150.0f, 10.0f, 10.0f, 64.0f}, -12.0f, -3.0f);
        benchmark::DoNotOptimize (image.getPixelAt (50, 10));
    }
}
BENCHMARK (drawReadoutAndLadder)->Unit (benchmark::kMicrosecond);

// Glow stroke of a 100-point trace, 1.2 wide, with (1) and without (0) halos.
static void glowStroke100 (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 320, 120, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::Path trace;
    trace.startNewSubPath (10.0f, 60.0f);
    for (int i = 1; i < 100; ++i)
        trace.lineTo (10.0f + 3.0f * static_cast<float> (i),
                      60.0f - 35.0f * std::sin (0.2f * static_cast<float> (i)));
    const bool saved = mirrak::juce_adapter::retro::glowEnabled;
    mirrak::juce_adapter::retro::glowEnabled = state.range (0) != 0;
    for (auto _ : state)
    {
        mirrak::juce_adapter::retro::glowStroke (g, trace, juce::Colour (0xff39ff9a), 1.2f, 0.9f);
        benchmark::DoNotOptimize (image.getPixelAt (100, 60));
    }
    mirrak::juce_adapter::retro::glowEnabled = saved;
}
BENCHMARK (glowStroke100)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// JUCE's singletons (fonts, the message manager) are set up and torn down around the run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
