#pragma once

#include "engine/dsp/BiquadSection.h"

#include <array>

namespace dsp
{

/**
    One equaliser band: a cascade of up to four sections in two stage sets.

    Set 0 filters the left channel or the mid signal, set 1 the right channel or the side signal.
    Both sets hold the same coefficients; only their states differ. The first `numStages` (1 to 4)
    sections run and enter the response.
*/
struct CascadedFilter
{
    static constexpr int maxStages = 4;

    std::array<std::array<BiquadSection, maxStages>, 2> stages{};
    int numStages = 1;

    /** Writes a section to stage `index` of both sets; the states are kept. */
    void setStage (int index, const BiquadCoeffs& c) noexcept
    {
        stages[0][(size_t)index].coeffs = c;
        stages[1][(size_t)index].coeffs = c;
    }

    /** Zeroes the states of one set. */
    void resetSet (int set) noexcept
    {
        for (auto& stage : stages[(size_t)set])
            stage.reset();
    }
};

} // namespace dsp
