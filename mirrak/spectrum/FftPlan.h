#pragma once

#include <vector>

namespace mirrak::spectrum
{

/**
    Tables and work buffers of a forward real FFT of size n (a power of two, at least 2): a complex
    radix-2 transform of size half = n / 2 on the packed frame (even samples as real parts, odd as
    imaginary parts), then the split into the n / 2 + 1 bins of the real input.

    X[k] = sum over t of x[t] e^(-2 pi i k t / n), no 1 / n scaling.
    prepare() allocates; perform() does not.
*/
struct FftPlan
{
    int n = 0;
    int half = 0;
    /** Entry j = j with its lowest b bits reversed, b the smallest e >= 0 with 2^e >= half. */
    std::vector<int> bitReverse;
    /** cos and sin of -2 pi k / half, k = 0 .. max (half / 2, 1) - 1 (double, stored as float). */
    std::vector<float> twiddleCos, twiddleSin;
    /** cos and sin of -2 pi k / n, k = 0 .. half. */
    std::vector<float> splitCos, splitSin;
    /** Work buffers of the complex transform, half entries each. */
    std::vector<float> re, im;

    /** Builds the tables for size n (n >= 2, a power of two). */
    void prepare (int size);

    /** Transforms n real samples into bins 0 .. n / 2 of outRe and outIm (n / 2 + 1 entries each). */
    void perform (const float* input, float* outRe, float* outIm) noexcept;
};

} // namespace mirrak::spectrum
