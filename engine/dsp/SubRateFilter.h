#pragma once

#include <array>
#include <cmath>

namespace dsp
{

/**
    Eighth-order Butterworth low-pass: four cookbook low-pass sections in cascade, transposed
    direct form II, double precision. Anti-alias filter before and anti-image filter after a
    circuit that runs at a fraction of the processing rate.
*/
struct SubRateFilter
{
    /** Twice the section Qs of an eighth-order Butterworth: 1 / sin((2k + 1) pi / 16). */
    static constexpr std::array<double, 4> sectionD{1.01959116, 1.20268978, 1.79995244, 5.1258309};

    std::array<double, 4> b0{}, b1{}, b2{}, a1{}, a2{};
    std::array<double, 4> z1{}, z2{};

    /** Designs the cascade for a cut-off fc at rate fs and zeroes its state. */
    void design (double fc, double fs) noexcept
    {
        const double w = 6.283185307179586 * fc / fs;
        const double cw = std::cos (w), sw = std::sin (w);
        for (size_t k = 0; k < 4; ++k)
        {
            const double alpha = sw / sectionD[k];
            const double a0 = 1.0 + alpha;
            b0[k] = b2[k] = (1.0 - cw) * 0.5 / a0;
            b1[k] = (1.0 - cw) / a0;
            a1[k] = -2.0 * cw / a0;
            a2[k] = (1.0 - alpha) / a0;
        }
        reset();
    }

    void reset() noexcept
    {
        z1 = {};
        z2 = {};
    }

    /** One sample through the four sections, in order. */
    double process (double x) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
        {
            const double y = b0[k] * x + z1[k];
            z1[k] = b1[k] * x - a1[k] * y + z2[k];
            z2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        return x;
    }
};

} // namespace dsp
