#pragma once

#include "engine/dsp/BiquadCoeffs.h"

#include <array>
#include <complex>

namespace dsp
{

/**
    The equaliser data that its response curve needs: the processing rate and, per band in
    storage order (low cut, high cut, low, mid 1, mid 2, high), the bypass flag, the stage count
    and the set-0 coefficients of its four stages. A plain value: copies of it are what the
    audio thread publishes and what a reader evaluates.
*/
struct EqSnapshot
{
    static constexpr int numBands = 6;
    static constexpr int maxStages = 4;

    double rate = 44100.0;
    std::array<bool, numBands> bypass{};
    std::array<int, numBands> numStages{1, 1, 1, 1, 1, 1};
    std::array<std::array<BiquadCoeffs, maxStages>, numBands> coeffs{};

    /**
        Returns the complex response at a frequency in Hz: starting from 1, the product over the
        bands that are not bypassed of the responses of their first numStages sections at
        freqHz / rate. Exactly 1 + 0j when every band is bypassed.
    */
    std::complex<double> response (double freqHz) const noexcept;

    bool operator== (const EqSnapshot&) const = default;
};

} // namespace dsp
