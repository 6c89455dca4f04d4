#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/StaticStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace dsp
{
/**
    Static model of the Brit preamp, two channels: a push-pull junction leg pair, a rail limiter,
    the make-up gain and a second rail limiter, each stage anti-aliased; in the circuit grade's
    fallback three DC blockers follow (after the first rail, two after the second).

    Gain split: min (g, 1) attenuates the input; R = A^0.7 (at most 20), A = max (g, 1), drives
    the legs harder (beta = 20 / R - 1 falls from 19 towards 0); A / R follows the first rail.
    Audio thread, noexcept, no allocation.
*/
struct BritStaticModel
{
    static constexpr double legScale = 20.0;           ///< leg argument per unit of input
    static constexpr double maxLegDrive = 20.0;        ///< upper limit of R
    static constexpr double driveExponent = 0.7;       ///< R = A^0.7
    static constexpr double positiveLegScale = 1.0015; ///< the positive leg is 0.15 % stronger
    static constexpr double legOffset = 0.0015;        ///< keeps the pair's output 0 at 0
    static constexpr double legPairSlope = 1.00075;    ///< (1 + 1.0015) / 2, slope at 0 times (1 + beta)
    static constexpr double rail = 1.2;                ///< level of both rail limiters
    static constexpr std::array<double, 3> dcCornersHz{0.72, 0.36, 0.16}; ///< DC blockers, in order

    std::array<std::array<AdaaStageState, 3>, 2> stages{}; ///< leg pair, first rail, second rail
    std::array<double, 3> dcCoef{};                        ///< 1 - exp(-2 pi f / rate) per DC blocker
    std::array<std::array<double, 3>, 2> dcState{};        ///< low-pass states of the three DC blockers

    /** Marks every stage unprimed; the next sample passes plainly. */
    void unprime() noexcept
    {
        for (auto& ch : stages)
            for (auto& s : ch)
                s.primed = false;
    }

    /** Change action at the given processing rate: DC-blocker coefficients set, states cleared. */
    void restart (double rate) noexcept
    {
        for (size_t i = 0; i < dcCoef.size(); ++i)
            dcCoef[i] = 1.0 - std::exp (-2.0 * std::numbers::pi * dcCornersHz[i] / rate);
        dcState = {};
    }

    /** Clears channel c's state. */
    void clearChannel (size_t c) noexcept
    {
        for (auto& s : stages[c])
            s.reset();
        dcState[c] = {};
    }

    /** One sample of channel c; no guard, no rounding of the result. */
    double process (size_t c, double x, float g, bool steady, bool dcBlockers) noexcept
    {
        const Gain bg (g);
        const double u1 = legScale * (double)bg.gIn * x;
        const double args[2]{u1, -u1};
        double L[2];
        shaping::solveLegLanes (args, bg.beta, L);
        return afterLegs (c, u1, L[0], L[1], (double)bg.A / bg.R, bg.beta, steady, dcBlockers);
    }

    /** Both channels at one gain, the four legs solved together; identical to two process calls. */
    void processPair (double x0, double x1, float g, const bool (&steady)[2], bool dcBlockers,
                      double (&y)[2]) noexcept
    {
        const Gain bg (g);
        const double u0 = legScale * (double)bg.gIn * x0;
        const double u1 = legScale * (double)bg.gIn * x1;
        const double args[4]{u0, -u0, u1, -u1};
        double L[4];
        shaping::solveLegLanes (args, bg.beta, L);
        const double gainAfter = (double)bg.A / bg.R;
        y[0] = afterLegs (0, u0, L[0], L[1], gainAfter, bg.beta, steady[0], dcBlockers);
        y[1] = afterLegs (1, u1, L[2], L[3], gainAfter, bg.beta, steady[1], dcBlockers);
    }

private:
    struct Gain
    {
        explicit Gain (float g) noexcept
            : A (std::max (1.0f, g))
            , gIn (std::min (g, 1.0f))
            , R (std::min (maxLegDrive, std::pow ((double)A, driveExponent)))
            , beta (legScale / R - 1.0)
        {
        }
        float A, gIn;
        double R, beta;
    };

    double afterLegs (size_t c, double u1, double Lp, double Lm, double gainAfter, double beta, bool steady,
                      bool dcBlockers) noexcept
    {
        auto& st = stages[c];

        // Leg pair: two junction legs in push-pull; antiderivative of each leg E + (beta/2) E^2.
        const double y1 = 0.5 * (positiveLegScale * Lp - Lm - legOffset);
        const double Y1 =
            0.5
            * (positiveLegScale * (Lp + 0.5 * beta * Lp * Lp) + (Lm + 0.5 * beta * Lm * Lm) - legOffset * u1);
        const double D1 = legPairSlope / (1.0 + beta);
        double y = st[0].process (u1, y1, Y1, D1, steady);

        y = shaping::railStage (st[1], y, rail, steady);
        auto& dc = dcState[c];
        if (dcBlockers)
            y = shaping::onePoleHighPass (y, dcCoef[0], dc[0]);

        y = shaping::railStage (st[2], gainAfter * y, rail, steady);
        if (dcBlockers)
        {
            y = shaping::onePoleHighPass (y, dcCoef[1], dc[1]);
            y = shaping::onePoleHighPass (y, dcCoef[2], dc[2]);
        }
        return y;
    }
};
} // namespace dsp
