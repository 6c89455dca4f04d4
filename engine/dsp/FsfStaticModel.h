#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/StaticStages.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace dsp
{
/**
    Static model of the FSF preamp, two channels: two anti-aliased shapers in series. The first
    blends two tanh curves to unity slope (0.62 * 1.15 + 0.38 * 2.2 = 1.549) and adds a square
    term for even harmonics; the second is a tanh with an odd square term. The band-limiting pair
    of the circuit grade's fallback is the engine's.
    Audio thread, noexcept, no allocation.
*/
struct FsfStaticModel
{
    static constexpr double firstWeight = 0.62;        ///< weight of the gentle tanh
    static constexpr double firstDrive = 1.15;         ///< drive of the gentle tanh
    static constexpr double secondWeight = 0.38;       ///< weight of the hard tanh
    static constexpr double secondDrive = 2.2;         ///< drive of the hard tanh
    static constexpr double blendSlope = 1.549;        ///< slope at 0 of the blend, divided out
    static constexpr double squareTerm = 0.06;         ///< first shaper's 0.06 u^2
    static constexpr double squareTermIntegral = 0.02; ///< its antiderivative 0.02 u^3
    static constexpr double shaperDrive = 1.35;        ///< second shaper tanh (1.35 v) / 1.35
    static constexpr double oddSquareTerm = 0.08;      ///< second shaper's 0.08 v |v|

    std::array<std::array<AdaaStageState, 2>, 2> stages{}; ///< first and second shaper

    /** Marks every stage unprimed; the next sample passes plainly. */
    void unprime() noexcept
    {
        for (auto& ch : stages)
            for (auto& s : ch)
                s.primed = false;
    }

    /** Clears channel c's state. */
    void clearChannel (size_t c) noexcept
    {
        for (auto& s : stages[c])
            s.reset();
    }

    /** One sample of channel c; no guard, no rounding of the result. */
    double process (size_t c, double x, float g, bool steady) noexcept
    {
        using shaping::lncosh;
        auto& st = stages[c];

        const double u = (double)g * x;
        const double y1 =
            (firstWeight * std::tanh (firstDrive * u) + secondWeight * std::tanh (secondDrive * u))
                / blendSlope
            + squareTerm * u * u;
        const double Y1 = (firstWeight * lncosh (firstDrive * u) / firstDrive
                           + secondWeight * lncosh (secondDrive * u) / secondDrive)
                              / blendSlope
                          + squareTermIntegral * u * u * u;
        const double v = st[0].process (u, y1, Y1, 1.0, steady);

        const double y2 = std::tanh (shaperDrive * v) / shaperDrive + oddSquareTerm * v * std::abs (v);
        const double Y2 = lncosh (shaperDrive * v) / (shaperDrive * shaperDrive)
                          + (oddSquareTerm / 3.0) * v * v * std::abs (v);
        return st[1].process (v, y2, Y2, 1.0, steady);
    }
};
} // namespace dsp
