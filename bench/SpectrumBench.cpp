// Spectrum benchmarks: the audio thread's ring push, the analysis per FFT size (16384 points
// must stay well under 1 ms), the column reduction with smoothing and the renderer's paint per
// mode at the canvas size, the spectrogram also at its largest (2048 x 1400).

#include "bench/GaussianNoise.h"
#include "mirrak/juce_adapter/SpectrumRenderer.h"
#include "mirrak/spectrum/Analyser.h"
#include "mirrak/spectrum/SampleRing.h"

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A sine at 997 Hz over a little noise, written as 48 kHz blocks of 512.
void fillRing (mirrak::spectrum::SampleRing& ring, int samples)
{
    std::vector<float> block (512);
    const float* ptr = block.data();
    std::uint32_t seed = 7;
    for (int done = 0; done < samples; done += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const double t = (double)(done + i) / 48000.0;
            block[(std::size_t)i] = (float)(0.5 * std::sin (2.0 * std::numbers::pi * 997.0 * t)
                                            + 0.01 * ((double)(seed >> 8) / 8388608.0 - 1.0));
        }
        ring.push (&ptr, 1, 512);
    }
}
} // namespace

// One stereo block of 512 folded into the ring: the audio thread's cost per block and side.
static void spectrumRingPush512Stereo (benchmark::State& state)
{
    auto ring = std::make_unique<mirrak::spectrum::SampleRing>();
    std::vector<float> left (512, 0.25f), right (512, -0.125f);
    const float* channels[] = {left.data(), right.data()};
    for (auto _ : state)
    {
        ring->push (channels, 2, 512);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (spectrumRingPush512Stereo);

// Capture, window, transform and levels of one frame, per FFT size.
static void spectrumAnalyseFrame (benchmark::State& state)
{
    const int n = (int)state.range (0);
    auto ring = std::make_unique<mirrak::spectrum::SampleRing>();
    fillRing (*ring, 32768);
    mirrak::spectrum::Analyser analyser;
    analyser.tilt = 3.0f;
    analyser.configure (n, 48000.0);
    for (auto _ : state)
    {
        analyser.hasFrame = false; // reopen the gate: the ring does not move here
        if (analyser.capture (*ring))
            analyser.analyse();
        benchmark::DoNotOptimize (analyser.liveDb.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (spectrumAnalyseFrame)->RangeMultiplier (2)->Range (512, 16384)->Unit (benchmark::kMicrosecond);

namespace
{
struct RendererBench
{
    std::unique_ptr<mirrak::spectrum::SampleRing> ring = std::make_unique<mirrak::spectrum::SampleRing>();
    mirrak::juce_adapter::SpectrumRenderer renderer{*ring, *ring, [] { return 48000.0; }};

    explicit RendererBench (int mode, int smoothing = 0, int palette = 0)
    {
        auto s = renderer.settings;
        s.mode = mode;
        s.gramPalette = palette;
        s.smoothing = smoothing;
        renderer.settings = s;
        renderer.apply (s);
        fillRing (*ring, 32768);
        renderer.update (1.0f / 30.0f);
    }
};
} // namespace

// The two traces reduced to 2048 columns and smoothed to 1/6 octave.
static void spectrumComputeColumnsSmoothed (benchmark::State& state)
{
    RendererBench bench (1, 6);
    for (auto _ : state)
    {
        bench.renderer.computeColumns (2048, 20.0f, 30000.0f);
        benchmark::DoNotOptimize (bench.renderer.columns.data());
    }
}
BENCHMARK (spectrumComputeColumnsSmoothed)->Unit (benchmark::kMicrosecond);

// paint per mode (0 curve, 1 band curve, 2 bars, 3 spectrogram) into w x h; the spectrogram
// with the heat map (palette 0) or the band palette (1).
static void spectrumPaint (benchmark::State& state)
{
    const int mode = (int)state.range (0), w = (int)state.range (1), h = (int)state.range (2);
    RendererBench bench (mode, 0, (int)state.range (3));
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float)w, (float)h);
    bench.renderer.paint (g, area);
    for (int i = 0; i < 2000; ++i)
        bench.renderer.update (1.0f / 30.0f); // a full spectrogram history
    fillRing (*bench.ring, 32768);            // and a fresh frame after the decay
    bench.renderer.update (1.0f / 30.0f);
    for (auto _ : state)
    {
        bench.renderer.paint (g, area);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (spectrumPaint)
    ->ArgNames ({"mode", "w", "h", "palette"})
    ->Args ({0, 1180, 880, 0})
    ->Args ({1, 1180, 880, 0})
    ->Args ({2, 1180, 880, 0})
    ->Args ({3, 1180, 880, 0})
    ->Args ({3, 2048, 1400, 0})
    ->Args ({3, 2048, 1400, 1})
    ->Unit (benchmark::kMicrosecond);

// paintInto of the band curve (mode 1) or the bars (2) over white noise (0.1 rms) into device
// pixels, as the EQ display draws it: the 1092 x 142 plot at (6, 6) of a 1104 x 166 display placed
// at (38, 88) on the canvas, at the scale given in percent. The gradient columns are blended
// straight into the image; the stroke and peaks go through a graphics context.
static void spectrumPaintIntoNoise (benchmark::State& state)
{
    const int mode = (int)state.range (0);
    const float scale = (float)state.range (1) / 100.0f;
    RendererBench bench (mode);
    GaussianNoise source (0x9e3779b97f4a7c15ull);
    std::vector<float> noise (1600);
    const float* channels[] = {noise.data()};
    for (int t = 0; t < 20; ++t)
    {
        source.fill (noise, 0.1);
        bench.ring->push (channels, 1, 1600);
        bench.renderer.update (1.0f / 30.0f);
    }
    const auto device = juce::AffineTransform::translation (38.0f, 88.0f).scaled (scale);
    const auto pixels = juce::Rectangle<float> (0.0f, 0.0f, 1104.0f, 166.0f)
                            .transformedBy (device)
                            .getSmallestIntegerContainer();
    const auto toImage = device.translated ((float)-pixels.getX(), (float)-pixels.getY());
    juce::Image image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false,
                       juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff111c21));
    const juce::Rectangle<float> area (6.0f, 6.0f, 1092.0f, 142.0f);
    for (auto _ : state)
    {
        bench.renderer.paintInto (image, toImage, area);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (spectrumPaintIntoNoise)
    ->ArgNames ({"mode", "scale"})
    ->Args ({1, 90})
    ->Args ({1, 100})
    ->Args ({1, 150})
    ->Args ({2, 150})
    ->Unit (benchmark::kMicrosecond);
