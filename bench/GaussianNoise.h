#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** Repeatable Gaussian white noise for the benchmarks: Box-Muller over a 64-bit xorshift (shifts
    13, 7, 17) from a fixed seed. */
class GaussianNoise
{
public:
    explicit GaussianNoise (std::uint64_t seed)
        : state (seed)
    {
    }

    /** Fills block with noise of the given RMS. */
    void fill (std::vector<float>& block, double rms)
    {
        for (auto& x : block)
            x = static_cast<float> (rms * std::sqrt (-2.0 * std::log (uniform()))
                                    * std::cos (6.283185307 * uniform()));
    }

private:
    /** A value in (0, 1]. */
    double uniform()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (static_cast<double> (state >> 11) + 1.0) * 0x1.0p-53;
    }

    std::uint64_t state;
};
