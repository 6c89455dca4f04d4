#include "engine/dsp/BiquadCoeffs.h"

#include <cmath>
#include <numbers>

namespace dsp
{

std::complex<double> BiquadCoeffs::response (double normalisedFreq) const noexcept
{
    // z^-1 = e^(-j w) with w = 2 pi f / fs.
    const double w = 2.0 * std::numbers::pi * normalisedFreq;
    const std::complex<double> zi (std::cos (w), -std::sin (w));
    const std::complex<double> zi2 = zi * zi;
    return (b0 + b1 * zi + b2 * zi2) / (1.0 + a1 * zi + a2 * zi2);
}

bool BiquadCoeffs::isStable() const noexcept
{
    return std::isfinite (a1) && std::isfinite (a2) && std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}

bool BiquadCoeffs::isFinite() const noexcept
{
    return std::isfinite (b0) && std::isfinite (b1) && std::isfinite (b2) && std::isfinite (a1)
           && std::isfinite (a2);
}

} // namespace dsp
