#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/StaticStages.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace dsp
{
/**
    Static model of the A-Type preamp, two channels: one anti-aliased shaper,
    y = tanh (1.4 u) / 1.4 + 0.03 u |u|, u = g x.
    Audio thread, noexcept, no allocation.
*/
struct ATypeStaticModel
{
    static constexpr double drive = 1.4;              ///< tanh (1.4 u) / 1.4, unity slope
    static constexpr double oddSquareTerm = 0.03;     ///< 0.03 u |u|
    static constexpr double oddSquareIntegral = 0.01; ///< its antiderivative 0.01 u^2 |u|

    std::array<std::array<AdaaStageState, 1>, 2> stages{}; ///< the shaper

    /** Marks every stage unprimed; the next sample passes plainly. */
    void unprime() noexcept
    {
        for (auto& ch : stages)
            for (auto& s : ch)
                s.primed = false;
    }

    /** Clears channel c's state. */
    void clearChannel (size_t c) noexcept { stages[c][0].reset(); }

    /** One sample of channel c; no guard, no rounding of the result. */
    double process (size_t c, double x, float g, bool steady) noexcept
    {
        const double u = (double)g * x;
        const double y = std::tanh (drive * u) / drive + oddSquareTerm * u * std::abs (u);
        const double Y =
            shaping::lncosh (drive * u) / (drive * drive) + oddSquareIntegral * u * u * std::abs (u);
        return stages[c][0].process (u, y, Y, 1.0, steady);
    }
};
} // namespace dsp
