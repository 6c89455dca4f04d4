#pragma once

namespace dsp::polyphase
{
/** Sections a path may hold; JUCE's maximum-quality half-band designs up to 8x stay within it
    (the oversampler asserts it). */
inline constexpr int maxSections = 8;

/**
    One polyphase IIR half-band stage of two channels upsampled by 2: input sample i of channel c
    runs through the direct path's cascade of first-order allpass sections to output 2i and through
    the delayed path's cascade to output 2i + 1. Each section is y = a x + s, s' = x - a y in single
    precision, JUCE's operations in JUCE's order, so every output has the bits of
    juce::dsp::Oversampling's stage; the two channels' paths share one SSE register where the build
    has the x86 SIMD paths, and run one after the other elsewhere, with the same bits.

    `coefficients` holds the direct path's `direct` sections (1 to maxSections), then the delayed
    path's `delayed` ones (direct - 1 or direct); each channel's state `s0`, `s1` holds its sections
    in the same order. x0, x1 hold n samples, y0, y1 receive 2n. The second channel may be the first
    one again (the same pointers): it then runs once. Audio thread: allocates nothing.
*/
void upsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                   float* y0, float* y1, int n, float* s0, float* s1) noexcept;

/**
    The downsampling half of the stage: samples 2i and 2i + 1 of channel c run through the direct
    and the delayed path, and output i = (the delayed path's previous output + the direct path's
    output) x 0.5, as JUCE writes it; `delay0`, `delay1` carry each channel's last delayed output
    from block to block. x0, x1 hold 2n samples, y0, y1 receive n. Otherwise as upsamplePair.
*/
void downsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                     float* y0, float* y1, int n, float* s0, float* s1, float& delay0,
                     float& delay1) noexcept;
} // namespace dsp::polyphase
