// Counts heap allocations made by the spectrum renderer on the calling thread: once configured
// and sized, update, the column reduction, apply with unchanged settings and a spectrogram paint
// make none; a new FFT size, column count or spectrogram size does.
#include "mirrak/juce_adapter/SpectrumRenderer.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <memory>
#include <numbers>

namespace
{
using testsupport::allocationsDuring;

void pushSine (mirrak::spectrum::SampleRing& ring, std::vector<float>& block)
{
    const auto base = ring.getWritten();
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = (float)std::sin (0.05 * (double)(base + i));
    const float* ptr = block.data();
    ring.push (&ptr, 1, (int)block.size());
}
} // namespace

TEST (SpectrumAllocation, OnlyConfigureAndSizeChangesAllocate)
{
    auto ring = std::make_unique<mirrak::spectrum::SampleRing>();
    mirrak::juce_adapter::SpectrumRenderer renderer (*ring, *ring, [] { return 48000.0; });
    std::vector<float> block (8192), small (512);
    auto s = renderer.settings;
    s.mode = 3;
    s.smoothing = 6;
    for (const int palette : {0, 1})
    {
        s.gramPalette = palette;
        renderer.settings = s;
        renderer.apply (s);
        juce::Image image (juce::Image::ARGB, 800, 300, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const juce::Rectangle<float> area (0.0f, 0.0f, 800.0f, 300.0f);
        pushSine (*ring, block);
        renderer.update (1.0f / 30.0f);
        renderer.paint (g, area);

        SCOPED_TRACE (palette);
        EXPECT_EQ (allocationsDuring (
                       [&]
                       {
                           for (int i = 0; i < 20; ++i)
                           {
                               pushSine (*ring, small);
                               renderer.update (1.0f / 30.0f);
                           }
                       }),
                   0)
            << "update";
        EXPECT_EQ (allocationsDuring ([&] { renderer.computeColumns (800, 20.0f, 30000.0f); }), 0);
        EXPECT_EQ (allocationsDuring ([&] { renderer.apply (s); }), 0) << "apply without a change";
        // The graphics library's own save, clip and image draw are the floor of a spectrogram paint.
        const long floor = allocationsDuring (
            [&]
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (0, 0, 800, 300);
                g.drawImageAt (renderer.gramImage, 0, 0);
            });
        EXPECT_EQ (allocationsDuring ([&] { renderer.paint (g, area); }), floor) << "spectrogram paint";
    }

    juce::Image image (juce::Image::ARGB, 900, 400, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    EXPECT_GT (allocationsDuring ([&] { renderer.paint (g, {0.0f, 0.0f, 900.0f, 300.0f}); }), 0)
        << "a new column count";
    EXPECT_GT (allocationsDuring ([&] { renderer.paint (g, {0.0f, 0.0f, 900.0f, 301.0f}); }), 0)
        << "a new spectrogram height";
    s.fftSizeIndex = 5;
    renderer.settings = s;
    EXPECT_GT (allocationsDuring ([&] { renderer.apply (s); }), 0) << "configure";
    EXPECT_EQ (allocationsDuring ([&] { renderer.update (1.0f / 30.0f); }), 0) << "update at 16384 points";
}
