#pragma once

namespace dsp
{
/**
    One second-order section of the preamp's band-limiting pair, in double precision.

    Coefficients b0, b1, b2, a1, a2 (a0 = 1); transposed direct form II state z1, z2:
    y = b0 x + z1; z1 = b1 x - a1 y + z2; z2 = b2 x - a2 y.
*/
struct PreampBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    /** Cookbook high-pass at freqHz with Q = 1/1.4142; clears the state. */
    void designHighPass (double freqHz, double rate) noexcept;

    /** Cookbook low-pass at freqHz with Q = 1/1.4142; clears the state. */
    void designLowPass (double freqHz, double rate) noexcept;

    /** Clears the state, keeps the coefficients. */
    void reset() noexcept { z1 = z2 = 0.0; }

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace dsp
