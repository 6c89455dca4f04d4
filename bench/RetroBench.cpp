// Retro horizontal sliders per style and the slot fader at the harmonics faders' 182 x 15, each
// into a software image the size of the fader.
#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/meters/SlotFader.h"
#include "mirrak/juce_adapter/retro/RetroSlider.h"

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

// Times one slider draw per iteration; the image and graphics context are built before the loop,
// so their setup is not timed.
static void retroSliderH (benchmark::State& state)
{
    const auto style = (mirrak::juce_adapter::retro::SliderStyle)state.range (0);
    // This flag outlives the function, so it is set on every run and put back to true after the
    // loop; otherwise a glow=0 run would leave it off for later code.
    mirrak::juce_adapter::retro::glowEnabled = state.range (1) != 0;
    // The 182 x 40 slider at (9, 5) leaves a margin of 9 pixels left and right and 5 above and
    // below.
    juce::Image image (juce::Image::ARGB, 200, 50, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    float v = 0.0f;
    for (auto _ : state)
    {
        mirrak::juce_adapter::retro::drawSliderH (g, {9.0f, 5.0f, 182.0f, 40.0f}, v, style,
                                                  juce::Colour (0xff39f2ff), 0.0f);
        // The value changes on every pass: from 0.5 it goes to 0.51, and once above 0.99 it
        // restarts at 0, so it never passes about 1.
        v = v > 0.99f ? 0.0f : v + 0.01f;
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    mirrak::juce_adapter::retro::glowEnabled = true;
}
// Five styles times two glow states give ten runs; the first list is range (0), the second range
// (1).
BENCHMARK (retroSliderH)
    ->ArgsProduct ({{0, 1, 2, 3, 4}, {1, 0}})
    ->ArgNames ({"style", "glow"})
    ->Unit (benchmark::kMicrosecond);

// Here the fader fills the image exactly, with no margin, and each pass draws over the last
// without clearing.
static void slotFader182x15 (benchmark::State& state)
{
    const auto cap = (mirrak::juce_adapter::meters::FaderCap)state.range (0);
    juce::Image image (juce::Image::ARGB, 182, 15, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    float v = 0.0f;
    for (auto _ : state)
    {
        mirrak::juce_adapter::meters::drawSlotFader (g, {0.0f, 0.0f, 182.0f, 15.0f}, v, cap,
                                                     juce::Colour (0xffdde1d5));
        v = v > 0.99f ? 0.0f : v + 0.01f;
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (slotFader182x15)->Arg (0)->Arg (1)->ArgNames ({"cap"})->Unit (benchmark::kMicrosecond);
