// Editor benchmarks: construction to first paint, and a full repaint of the editor with its
// children into a software image at the canvas size and at the largest window size.

#include <CorvaneEditor.h>
#include <CorvaneProcessor.h>
#include <MeterPanel.h>

#include <mirrak/juce_adapter/DrawingSwitches.h>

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

// The level panel at its layout width 290 on each face (argument 0: row of the faces table),
// glow on or off (argument 1), after a few ticks of a moderate level.
void meterPanelPaint (benchmark::State& state)
{
    mirrak::juce_adapter::retro::glowEnabled = state.range (1) != 0;
    MeterPanel panel (processor());
    panel.setSize (290, 132);
    panel.faceId = MeterPanel::faces[static_cast<std::size_t> (state.range (0))].id;
    for (int t = 0; t < 20; ++t)
        panel.tick();
    juce::Image image (juce::Image::ARGB, 290, 132, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    mirrak::juce_adapter::retro::glowEnabled = true;
}
BENCHMARK (meterPanelPaint)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 15, 1), {0, 1}})
    ->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
