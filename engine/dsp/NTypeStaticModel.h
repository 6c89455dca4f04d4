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
    Static model of the N-Type preamp, two channels: a soft input limiter, two feedback loops
    around a junction leg, each followed by an asymmetric rail limiter and a 1.5 Hz coupling
    high-pass, and a soft output limiter; every static stage anti-aliased.

    Loop 1's small-signal gain 200 / (1 + 200 kappa) equals A = max (g, 1) up to 180.
    Audio thread, noexcept, no allocation.
*/
struct NTypeStaticModel
{
    static constexpr double inputKnee = 2.0;                        ///< input limiter u / sqrt(1 + (u / 2)^2)
    static constexpr float maxLoopGain = 180.0f;                    ///< loop 1 follows A up to this gain
    static constexpr double openLoopInverse = 0.005;                ///< 1 / 200, loop 1's open-loop gain
    static constexpr double kappaAtMaxGain = 0.0005555555555555557; ///< 1 / 180 - 0.005
    static constexpr double loop1Gain = 300.0;
    static constexpr double loop1LegB = 0.5;
    static constexpr double loop1RailPositive = 1.5;
    static constexpr double loop1RailNegative = 1.1;
    static constexpr double loop2Feedback = 0.95;
    static constexpr double loop2Gain = 60.0;
    static constexpr double loop2LegB = 2.0;
    static constexpr double loop2RailPositive = 1.6;
    static constexpr double loop2RailNegative = 1.3;
    static constexpr double couplingHz = 1.5; ///< corner of both coupling high-passes
    static constexpr double outputKnee = 2.5; ///< output limiter y / sqrt(1 + (y / 2.5)^2)

    std::array<std::array<AdaaStageState, 4>, 2> stages{}; ///< input limiter, rails, output limiter
    std::array<std::array<double, 2>, 2> loop{};     ///< last solutions of loops 1 and 2 (Newton starts)
    std::array<std::array<double, 2>, 2> coupling{}; ///< low-pass states of the two coupling high-passes
    double couplingCoef = 0.0;                       ///< 1 - exp(-2 pi 1.5 / rate)

    /** Sets the coupling coefficient for a processing rate in Hz. */
    void setRate (double rate) noexcept
    {
        couplingCoef = 1.0 - std::exp (-2.0 * couplingHz * std::numbers::pi / rate);
    }

    /** Marks every stage unprimed; the next sample passes plainly. */
    void unprime() noexcept
    {
        for (auto& ch : stages)
            for (auto& s : ch)
                s.primed = false;
    }

    /** Change action: loop and coupling states cleared. */
    void restart() noexcept
    {
        loop = {};
        coupling = {};
    }

    /** Clears channel c's state. */
    void clearChannel (size_t c) noexcept
    {
        for (auto& s : stages[c])
            s.reset();
        loop[c] = {};
        coupling[c] = {};
    }

    /** One sample of channel c; no guard, no rounding of the result. */
    double process (size_t c, double x, float g, bool steady) noexcept
    {
        double y = loop1Input (c, x, g, steady);
        y = shaping::solveLoop (y, kappa (g), loop1Gain, loop1LegB, loop[c][0]);
        y = loop2Input (c, y, steady);
        y = shaping::solveLoop (y, loop2Feedback, loop2Gain, loop2LegB, loop[c][1]);
        return output (c, y, steady);
    }

    /** The chain of channel c in three parts around its two loops: the input limiter, giving
        loop 1's input. Each part touches only its own stages, so loop 2 of one sample and
        loop 1 of the next may run in either order. */
    double loop1Input (size_t c, double x, float g, bool steady) noexcept
    {
        return inputLimiter (stages[c][0], x, g, steady);
    }

    /** Loop 1's rail and coupling high-pass, giving loop 2's input. */
    double loop2Input (size_t c, double w, bool steady) noexcept
    {
        const double r =
            shaping::railStage (stages[c][1], w, w >= 0.0 ? loop1RailPositive : loop1RailNegative, steady);
        return shaping::onePoleHighPass (r, couplingCoef, coupling[c][0]);
    }

    /** Loop 2's rail and coupling high-pass and the output limiter, giving the output. */
    double output (size_t c, double w, bool steady) noexcept
    {
        const double r =
            shaping::railStage (stages[c][2], w, w >= 0.0 ? loop2RailPositive : loop2RailNegative, steady);
        const double u = shaping::onePoleHighPass (r, couplingCoef, coupling[c][1]);
        return outputLimiter (stages[c][3], u, steady);
    }

    /** Loop 1's feedback factor: 1 / A - 1 / 200 for A = max (g, 1) up to 180, then held. */
    static double kappa (float g) noexcept
    {
        const float A = std::max (1.0f, g);
        return A <= maxLoopGain ? 1.0 / (double)A - openLoopInverse : kappaAtMaxGain;
    }

private:
    // u / sqrt(1 + (u / knee)^2), antiderivative knee^2 sqrt(1 + (u / knee)^2), after min (g, 1).
    static double inputLimiter (AdaaStageState& s, double x, float g, bool steady) noexcept
    {
        constexpr double inverseKneeSquared = 1.0 / (inputKnee * inputKnee);
        const float gIn = std::min (g, 1.0f);
        const double u1 = (double)gIn * x;
        const double s1 = std::sqrt (1.0 + u1 * u1 * inverseKneeSquared);
        return s.process (u1, u1 / s1, inputKnee * inputKnee * s1, 1.0, steady);
    }

    static double outputLimiter (AdaaStageState& s, double y, bool steady) noexcept
    {
        const double q = y / outputKnee;
        const double s2 = std::sqrt (1.0 + q * q);
        return s.process (y, y / s2, outputKnee * outputKnee * s2, 1.0, steady);
    }
};
} // namespace dsp
