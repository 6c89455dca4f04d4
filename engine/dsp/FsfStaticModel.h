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
        auto& st = stages[c];
        const double u = (double)g * x;
        double y1, Y1;
        firstShaper (Double2::broadcast (u), y1, Y1);
        const double v = st[0].process (u, y1, Y1, 1.0, steady);
        double y2, Y2;
        secondShaper (Double2::broadcast (v), y2, Y2);
        return st[1].process (v, y2, Y2, 1.0, steady);
    }

    /** The first shaper's input, plain output and antiderivative for both channels of a frame:
        they depend on the input and the gain alone, never on the state. */
    struct FirstShaperPair
    {
        Double2 u, y, Y;
    };

    /** The first shaper of one frame, lane 0 channel 0 and lane 1 channel 1. */
    static FirstShaperPair firstShaperPair (Double2 x, float g) noexcept
    {
        const Double2 u = Double2::broadcast ((double)g) * x;
        return {u, firstShaperOf (u, false), firstShaperOf (u, true)};
    }

    /** The first shaper's anti-aliasing step for both channels of a frame from firstShaperPair,
        giving the second shaper's input; `steady` is a lane mask. */
    Double2 firstStagePair (const FirstShaperPair& first, Double2 steady) noexcept
    {
        return processAdaaPair (stages[0][0], stages[1][0], first.u, first.y, first.Y,
                                Double2::broadcast (1.0), steady);
    }

    /** The second shaper's plain output and antiderivative for both channels; no state. */
    static void secondShaperPair (Double2 v, Double2& y, Double2& Y) noexcept { secondShaperOf (v, y, Y); }

    /** The second shaper's anti-aliasing step for both channels, giving the chain's output. */
    Double2 secondStagePair (Double2 v, Double2 y, Double2 Y, Double2 steady) noexcept
    {
        return processAdaaPair (stages[0][1], stages[1][1], v, y, Y, Double2::broadcast (1.0), steady);
    }

private:
    static Double2 c (double v) noexcept { return Double2::broadcast (v); }

    // The first shaper's output (integral false) or antiderivative (true) per lane.
    static Double2 firstShaperOf (Double2 u, bool integral) noexcept
    {
        const Double2 a1 = c (firstDrive) * u, a2 = c (secondDrive) * u;
        if (!integral)
            return (c (firstWeight) * tanh (a1) + c (secondWeight) * tanh (a2)) / c (blendSlope)
                   + c (squareTerm) * u * u;
        return (c (firstWeight) * shaping::lncosh (a1) / c (firstDrive)
                + c (secondWeight) * shaping::lncosh (a2) / c (secondDrive))
                   / c (blendSlope)
               + c (squareTermIntegral) * u * u * u;
    }

    static void secondShaperOf (Double2 v, Double2& y, Double2& Y) noexcept
    {
        const Double2 a = c (shaperDrive) * v;
        y = tanh (a) / c (shaperDrive) + c (oddSquareTerm) * v * abs (v);
        Y = shaping::lncosh (a) / c (shaperDrive * shaperDrive) + c (oddSquareTerm / 3.0) * v * v * abs (v);
    }

    // One channel: the drives' two curves in the two lanes of one evaluation.
    static void firstShaper (Double2 u, double& y, double& Y) noexcept
    {
        const Double2 a = Double2::make (firstDrive * u.lane0(), secondDrive * u.lane0());
        const Double2 t = tanh (a), l = shaping::lncosh (a);
        const double x = u.lane0();
        y = (firstWeight * t.lane0() + secondWeight * t.lane1()) / blendSlope + squareTerm * x * x;
        Y = (firstWeight * l.lane0() / firstDrive + secondWeight * l.lane1() / secondDrive) / blendSlope
            + squareTermIntegral * x * x * x;
    }

    static void secondShaper (Double2 v, double& y, double& Y) noexcept
    {
        Double2 yv, Yv;
        secondShaperOf (v, yv, Yv);
        y = yv.lane0();
        Y = Yv.lane0();
    }
};
} // namespace dsp
