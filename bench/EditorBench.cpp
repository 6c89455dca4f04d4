// Editor benchmarks: construction to first paint, and a full repaint of the editor with its
// children into a software image at the canvas size and at the largest window size.

#include <CorvaneEditor.h>
#include <CorvaneProcessor.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
CorvaneProcessor& processor()
{
    static auto proc = []
    {
        auto p = std::make_unique<CorvaneProcessor>();
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *proc;
}

void fullPaint (benchmark::State& state)
{
    CorvaneEditor editor (processor());
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (fullPaint)->Args ({1180, 880})->Args ({1770, 1320})->Unit (benchmark::kMillisecond);

void openToFirstPaint (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1062, 792, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        CorvaneEditor editor (processor());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (openToFirstPaint)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
