#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/ProcessorFeatures.h"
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

    /** The first shaper's plain output y(u) and antiderivative Y(u) for each lane of V (Double2,
        or Double4 in code compiled for AVX2); each lane performs the same operations whatever V
        and whatever its neighbours. */
    template <typename V>
    static void firstShaperLanes (V u, V& y, V& Y) noexcept
    {
        const auto c = [] (double v) { return V::broadcast (v); };
        const V a1 = c (firstDrive) * u, a2 = c (secondDrive) * u;
        y = (c (firstWeight) * tanh (a1) + c (secondWeight) * tanh (a2)) / c (blendSlope)
            + c (squareTerm) * u * u;
        Y = (c (firstWeight) * shaping::lncoshLanes (a1) / c (firstDrive)
             + c (secondWeight) * shaping::lncoshLanes (a2) / c (secondDrive))
                / c (blendSlope)
            + c (squareTermIntegral) * u * u * u;
    }

    /** The second shaper's plain output and antiderivative for each lane, as firstShaperLanes. */
    template <typename V>
    static void secondShaperLanes (V v, V& y, V& Y) noexcept
    {
        const auto c = [] (double x) { return V::broadcast (x); };
        const V a = c (shaperDrive) * v;
        y = tanh (a) / c (shaperDrive) + c (oddSquareTerm) * v * abs (v);
        Y = shaping::lncoshLanes (a) / c (shaperDrive * shaperDrive)
            + c (oddSquareTerm / 3.0) * v * v * abs (v);
    }

    /** firstShaperLanes over `count` independent lanes: y[i] and Y[i] from u[i]. With AVX2 four
        lanes share a register and each has the bits the SSE2 form gives it; InstructionSet::avx2
        may be asked for only where processorHasAvx2(). Audio thread, no allocation. */
    static void firstShapers (const double* u, double* y, double* Y, int count, InstructionSet isa) noexcept;

    /** secondShaperLanes over `count` independent lanes, as firstShapers. */
    static void secondShapers (const double* v, double* y, double* Y, int count, InstructionSet isa) noexcept;

    /** The AVX2 forms of firstShapers and secondShapers (compiled apart, with -mavx2). */
    static void firstShapersAvx2 (const double* u, double* y, double* Y, int count) noexcept;
    static void secondShapersAvx2 (const double* v, double* y, double* Y, int count) noexcept;

    /** The first shaper's anti-aliasing step for both channels of `frames` successive frames
        (frame f's channel c in lane 2 f + c of the arrays) from the input u and firstShapers' y
        and Y, giving the second shaper's input in v; steady[f] is frame f's lane mask. */
    void firstStageFrames (const double* u, const double* y, const double* Y, const Double2* steady,
                           double* v, int frames) noexcept
    {
        processAdaaFrames (stages[0][0], stages[1][0], u, y, Y, Double2::broadcast (1.0), steady, v, frames);
    }

    /** The second shaper's anti-aliasing step over frames as firstStageFrames, giving the chain's
        output in out. */
    void secondStageFrames (const double* v, const double* y, const double* Y, const Double2* steady,
                            double* out, int frames) noexcept
    {
        processAdaaFrames (stages[0][1], stages[1][1], v, y, Y, Double2::broadcast (1.0), steady, out,
                           frames);
    }

    /** The first shaper's anti-aliasing step for both channels of a frame (lane 0 channel 0),
        from its input u and firstShaperLanes' y and Y, giving the second shaper's input;
        `steady` is a lane mask. */
    Double2 firstStagePair (Double2 u, Double2 y, Double2 Y, Double2 steady) noexcept
    {
        return processAdaaPair (stages[0][0], stages[1][0], u, y, Y, Double2::broadcast (1.0), steady);
    }

    /** The second shaper's anti-aliasing step for both channels, giving the chain's output. */
    Double2 secondStagePair (Double2 v, Double2 y, Double2 Y, Double2 steady) noexcept
    {
        return processAdaaPair (stages[0][1], stages[1][1], v, y, Y, Double2::broadcast (1.0), steady);
    }

private:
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
        secondShaperLanes (v, yv, Yv);
        y = yv.lane0();
        Y = Yv.lane0();
    }
};
} // namespace dsp
