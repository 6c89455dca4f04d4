// Toolkit benchmarks: drawing routines into software images, table readers, the analyser.
// Baseline: filling the whole 1180 x 880 canvas once, the floor under any full repaint.

#include <mirrak/KnobStyles.h>
#include <mirrak/knobs/KnobContext.h>
#include <mirrak/knobs_flat/KnobContext.h>

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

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
