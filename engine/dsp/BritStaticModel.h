#pragma once

#include "engine/FloatCompare.h"
#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/LegKernels.h"
#include "engine/dsp/ProcessorFeatures.h"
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
        const Gain& bg = gainSplit (g);
        const double u1 = legArgument (bg, x);
        const double args[2]{u1, -u1};
        double L[2];
        shaping::solveLegLanes (args, bg.beta, L);
        return afterLegs (c, u1, L[0], L[1], (double)bg.A / bg.R, bg.beta, steady, dcBlockers);
    }

    /** The leg pair of one stereo sample frame: each channel's leg argument and leg solutions,
        and the frame's gain split. */
    struct FrameLegs
    {
        double u[2];      ///< leg argument 20 min (g, 1) x per channel
        double Lp[2];     ///< positive leg per channel
        double Lm[2];     ///< negative leg per channel
        double gainAfter; ///< A / R
        double beta;      ///< 20 / R - 1
        double slope;     ///< the leg pair's small-signal slope 1.00075 / (1 + beta)
    };

    /**
        Solves the legs of `frames` stereo frames (at most maxFrames) side by side: the legs
        depend on the input and gain alone, never on the state. A frame's results are those
        of process (), whatever its neighbours.
    */
    static constexpr int maxFrames = 8;
    void solveFrames (const float* left, const float* right, const float* gains, int frames,
                      FrameLegs* out) noexcept
    {
        static_assert (4 * maxFrames == shaping::legKernelLanes);
        // Channel c of frame f puts its two leg arguments in lane k = 2 f + c and lane half + k,
        // the one with the sign bit clear first: the quads of the second half then hold negative
        // arguments only (while the signal is not silent) and skip the start's logarithm. Each
        // lane's result depends on its own argument alone.
        constexpr int half = 2 * maxFrames;
        double args[4 * maxFrames], b[4 * maxFrames], L[4 * maxFrames];
        bool swapped[half];
        for (int k = 2 * frames; k < half; ++k)
        {
            args[k] = b[k] = b[half + k] = 0.0;
            args[half + k] = -1.0;
        }
        for (int f = 0; f < frames; ++f)
        {
            const Gain& bg = gainSplit (gains[f]);
            auto& o = out[f];
            o.u[0] = legArgument (bg, (double)left[f]);
            o.u[1] = legArgument (bg, (double)right[f]);
            o.gainAfter = bg.after;
            o.beta = bg.beta;
            o.slope = bg.slope;
            for (int c = 0; c < 2; ++c)
            {
                const int k = 2 * f + c;
                const double positive = o.u[c], negative = -o.u[c];
                swapped[k] = std::signbit (positive);
                args[k] = swapped[k] ? negative : positive;
                args[half + k] = swapped[k] ? positive : negative;
                b[k] = b[half + k] = bg.beta;
            }
        }
        shaping::solveLegs (args, b, L);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
            {
                const int k = 2 * f + c;
                out[f].Lp[c] = swapped[k] ? L[half + k] : L[k];
                out[f].Lm[c] = swapped[k] ? L[k] : L[half + k];
            }
    }

    /** The stages after the legs for channel c of a frame from solveFrames; with it, identical to
        process (c, ...). */
    double finish (size_t c, const FrameLegs& legs, bool steady, bool dcBlockers) noexcept
    {
        return afterLegs (c, legs.u[c], legs.Lp[c], legs.Lm[c], legs.gainAfter, legs.beta, steady,
                          dcBlockers);
    }

    /** The stages after the legs for both channels of a frame from solveFrames, lane 0 channel 0
        and lane 1 channel 1, each lane with the bits of finish (); `steady` is a lane mask and
        `table` the rail table. */
    Double2 finishPair (const FrameLegs& legs, Double2 steady, bool dcBlockers,
                        const adaa::RailTable& table) noexcept
    {
        Double2 y = legStagePair (legs, steady);
        y = railPair (1, y, steady, table);
        if (dcBlockers)
            y = highPassPair (0, y);
        y = railPair (2, Double2::broadcast (legs.gainAfter) * y, steady, table);
        if (dcBlockers)
        {
            y = highPassPair (1, y);
            y = highPassPair (2, y);
        }
        return y;
    }

    /** The anti-aliased leg pair of both channels of a frame from solveFrames, the first of the
        stages finishPair () runs. */
    Double2 legStagePair (const FrameLegs& legs, Double2 steady) noexcept
    {
        const auto c = [] (double v) { return Double2::broadcast (v); };
        const Double2 u1 = Double2::make (legs.u[0], legs.u[1]);
        const Double2 Lp = Double2::make (legs.Lp[0], legs.Lp[1]);
        const Double2 Lm = Double2::make (legs.Lm[0], legs.Lm[1]);
        const Double2 beta = c (legs.beta);

        const Double2 y1 = c (0.5) * (c (positiveLegScale) * Lp - Lm - c (legOffset));
        const Double2 Y1 = c (0.5)
                           * (c (positiveLegScale) * (Lp + c (0.5) * beta * Lp * Lp)
                              + (Lm + c (0.5) * beta * Lm * Lm) - c (legOffset) * u1);
        const Double2 D1 = c (legs.slope);
        return processAdaaPair (stages[0][0], stages[1][0], u1, y1, Y1, D1, steady);
    }

    /** The plain output y and the antiderivative Y of a rail stage at input u, both channels;
        they depend on u alone. */
    static void railCurvesPair (Double2 u, const adaa::RailTable& table, Double2& y, Double2& Y) noexcept
    {
        const Double2 r = Double2::broadcast (rail);
        adaa::railLimitAndF (u, r, table, y, Y);
    }

    /** railCurvesPair over `count` lanes of u (any channel, any frame) into y and Y, four lanes to
        a register with AVX2; every lane has railCurvesPair's bits. */
    static void railCurves (const double* u, double* y, double* Y, int count, InstructionSet isa) noexcept
    {
        adaa::railLimitsAndF (u, rail, y, Y, count, isa);
    }

    /** railStepPair over `frames` successive frames: frame f's channel c in lane 2 f + c of u, y,
        Y (from railCurves) and out, its lane mask in steady[f]; each frame has railStepPair's
        bits. */
    void railStageFrames (size_t stage, const double* u, const double* y, const double* Y,
                          const Double2* steady, double* out, int frames) noexcept
    {
        processAdaaFrames (stages[0][stage], stages[1][stage], u, y, Y, Double2::broadcast (1.0), steady, out,
                           frames);
    }

    /** The anti-aliasing step of rail stage 1 or 2 for both channels, from railCurvesPair (u). */
    Double2 railStepPair (size_t stage, Double2 u, Double2 y, Double2 Y, Double2 steady) noexcept
    {
        return processAdaaPair (stages[0][stage], stages[1][stage], u, y, Y, Double2::broadcast (1.0),
                                steady);
    }

    /** shaping::onePoleHighPass of both channels with DC blocker k. */
    Double2 highPassPair (size_t k, Double2 u) noexcept
    {
        Double2 l = Double2::make (dcState[0][k], dcState[1][k]);
        l = l + Double2::broadcast (dcCoef[k]) * (u - l);
        dcState[0][k] = l.lane0();
        dcState[1][k] = l.lane1();
        return u - l;
    }

private:
    Double2 railPair (size_t stage, Double2 u, Double2 steady, const adaa::RailTable& table) noexcept
    {
        Double2 y, Y;
        railCurvesPair (u, table, y, Y);
        return railStepPair (stage, u, y, Y, steady);
    }

    struct Gain
    {
        Gain() = default;
        explicit Gain (float g) noexcept
            : A (std::max (1.0f, g))
            , gIn (std::min (g, 1.0f))
            , R (std::min (maxLegDrive, std::pow ((double)A, driveExponent)))
            , beta (legScale / R - 1.0)
            , after ((double)A / R)
            , slope (legPairSlope / (1.0 + beta))
        {
        }
        float A = 1.0f, gIn = 1.0f;
        double R = 1.0, beta = 19.0;
        double after = 1.0;                         ///< A / R
        double slope = legPairSlope / (1.0 + 19.0); ///< legPairSlope / (1 + beta)
    };

    // The gain split of the last gain seen, for the frames that share it (most of them): the
    // power is computed again whenever the gain's bits differ.
    float splitFor = -1.0f;
    Gain split{};
    const Gain& gainSplit (float g) noexcept
    {
        if (!(exactlyEqual (g, splitFor) && std::signbit (g) == std::signbit (splitFor)))
        {
            split = Gain (g);
            splitFor = g;
        }
        return split;
    }

    /** The argument of the positive leg, 20 min (g, 1) x; the negative leg takes its negation. */
    static double legArgument (const Gain& bg, double x) noexcept { return legScale * (double)bg.gIn * x; }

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
