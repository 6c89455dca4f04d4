#pragma once

#include <complex>

namespace dsp
{

/**
    One second-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).

    The denominator's leading coefficient is 1. A default-constructed section is the identity.
*/
struct BiquadCoeffs
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    /** Returns the complex response at a frequency given as a fraction of the sample rate
        (0.5 is the Nyquist frequency). At 0 this is (b0 + b1 + b2) / (1 + a1 + a2). */
    std::complex<double> response (double normalisedFreq) const noexcept;

    /** Returns true when both poles lie strictly inside the unit circle: a1 and a2 finite,
        |a2| < 1 and |a1| < 1 + a2 (the stability triangle). */
    bool isStable() const noexcept;

    /** Returns true when all five coefficients are finite. */
    bool isFinite() const noexcept;

    bool operator== (const BiquadCoeffs&) const = default;
};

} // namespace dsp
