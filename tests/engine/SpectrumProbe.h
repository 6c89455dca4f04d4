#pragma once

// Single-bin DFT helpers for the preamp tests: a window of whole periods makes every measured
// frequency fall exactly on a bin, so no window function is needed.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace probe
{
/** The complex amplitude of x at freqHz over the whole vector (a sine of amplitude A gives |.| = A). */
inline std::complex<double> bin (const std::vector<double>& x, double freqHz, double rate)
{
    std::complex<double> acc{};
    const double w = 2.0 * std::numbers::pi * freqHz / rate;
    for (size_t n = 0; n < x.size(); ++n)
        acc += x[n] * std::polar (1.0, -w * (double)n);
    return acc * (2.0 / (double)x.size());
}

/** Level of bin k in dB relative to bin ref, from a full spectrum of power values. */
inline double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/**
    The power spectrum |X_k|^2 for k = 0 ... N/2 by a plain O(N^2) DFT with a recurrence per bin.
    Slow but independent; keep N to a few thousand.
*/
inline std::vector<double> powerSpectrum (const std::vector<double>& x)
{
    const size_t N = x.size();
    std::vector<double> p (N / 2 + 1);
    for (size_t k = 0; k <= N / 2; ++k)
    {
        // Goertzel recurrence for bin k.
        const double w = 2.0 * std::numbers::pi * (double)k / (double)N;
        const double cw = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (size_t n = 0; n < N; ++n)
        {
            const double s0 = x[n] + cw * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        p[k] = s1 * s1 + s2 * s2 - cw * s1 * s2;
    }
    return p;
}
} // namespace probe
