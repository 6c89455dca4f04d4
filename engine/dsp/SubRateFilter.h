#pragma once

#include "engine/dsp/BiquadSection.h"
#include "engine/dsp/FilterFit.h"

#include <array>

namespace dsp
{

/**
    Eighth-order Butterworth low-pass: four cookbook low-pass sections in cascade, double
    precision. Anti-alias filter before and anti-image filter after a circuit that runs at a
    fraction of the processing rate.
*/
struct SubRateFilter
{
    /** Twice the section Qs of an eighth-order Butterworth: 1 / sin((2k + 1) pi / 16). */
    static constexpr std::array<double, 4> sectionD{1.01959116, 1.20268978, 1.79995244, 5.1258309};

    std::array<BiquadSection, 4> sections{};

    /** Designs the cascade for a cut-off fc at rate fs and zeroes its state. */
    void design (double fc, double fs) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
            sections[k].setCoeffs (fit::cookbook ({fit::lowPass, fc, sectionD[k] / 2.0, 0.0}, fs));
    }

    void reset() noexcept
    {
        for (auto& s : sections)
            s.reset();
    }

    /** One sample through the four sections, in order. */
    double process (double x) noexcept
    {
        for (auto& s : sections)
            x = s.process (x);
        return x;
    }
};

} // namespace dsp
