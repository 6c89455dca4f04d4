#pragma once

#include "engine/dsp/BiquadCoeffs.h"

#include <cmath>

namespace dsp
{

/**
    One second-order section with its state, in transposed direct form II, double precision:
    y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.

    The one section type of the engine: the equaliser's cascades, the preamp's band-limiting pair
    and the circuit grade's resampling filters all run it. Processing is noexcept and allocates
    nothing.
*/
struct BiquadSection
{
    BiquadCoeffs coeffs;
    double s1 = 0.0;
    double s2 = 0.0;

    /** Zeroes the state; the coefficients are kept. */
    void reset() noexcept { s1 = s2 = 0.0; }

    /** Sets the coefficients and zeroes the state. */
    void setCoeffs (const BiquadCoeffs& c) noexcept
    {
        coeffs = c;
        reset();
    }

    /** One sample. */
    double process (double x) noexcept
    {
        const double y = coeffs.b0 * x + s1;
        s1 = coeffs.b1 * x - coeffs.a1 * y + s2;
        s2 = coeffs.b2 * x - coeffs.a2 * y;
        return y;
    }

    /** A block in place; the output of each sample is rounded to single precision. */
    void processBlock (float* samples, int numSamples) noexcept
    {
        const double b0 = coeffs.b0, b1 = coeffs.b1, b2 = coeffs.b2;
        const double a1 = coeffs.a1, a2 = coeffs.a2;
        double z1 = s1, z2 = s2;
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = samples[i];
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            samples[i] = (float)y;
        }
        s1 = z1;
        s2 = z2;
    }

    /** True when both states are finite. */
    bool isStateFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }
};

} // namespace dsp
