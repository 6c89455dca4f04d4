// Toolkit benchmarks: drawing routines into software images, table readers, the analyser.
// Baseline: filling the whole 1180 x 880 canvas once, the floor under any full repaint.

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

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
