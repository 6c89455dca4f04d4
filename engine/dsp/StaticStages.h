#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/RailTable.h"
#include "numerics/Double2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace dsp::shaping
{
/** ln cosh(a) = |a| + log1p(e^(-2|a|)) - ln 2, without overflow for large |a|. */
inline double lncosh (double a) noexcept
{
    const double m = std::abs (a);
    return m + std::log1p (std::exp (-2.0 * m)) - std::numbers::ln2;
}

/** lncosh of each lane of V (Double2, or Double4 in code compiled for AVX2), with the operations
    of the scalar form on the lanes' exp and log1p. */
template <typename V>
inline V lncoshLanes (V a) noexcept
{
    const V m = abs (a);
    return m + log1p (exp (V::broadcast (-2.0) * m)) - V::broadcast (std::numbers::ln2);
}

/** lncosh of each lane. */
inline Double2 lncosh (Double2 a) noexcept
{
    return lncoshLanes (a);
}

/** One-pole low-pass l tracking u; returns the high-passed u - l (l updated first). */
inline double onePoleHighPass (double u, double coef, double& l) noexcept
{
    l += coef * (u - l);
    return u - l;
}

/** Rail limiter stage: y = x / (1 + (|x| / rail)^8)^(1/8), unity slope. */
inline double railStage (AdaaStageState& s, double u, double rail, bool steady) noexcept
{
    return s.process (u, adaa::railLimit (u, rail), adaa::railLimitF (u, rail), 1.0, steady);
}

/**
    Returns E = e^c for N arguments a, each with its own b, where c solves c + b (e^c - 1) = a,
    b >= 0: one leg of a junction pair each. Six Newton steps from a bracketing start, the exponent
    limited to 20. The lanes run two by two in Double2 registers, their steps interleaved (an odd
    last lane shares its register with a copy of itself); each lane performs the same operations
    whatever N and whatever its neighbours. The antiderivative in a is E + (b/2) E^2.
*/
template <size_t N>
inline void solveLegLanes (const double (&a)[N], const double (&b)[N], double (&E)[N]) noexcept
{
    constexpr int steps = 6;
    constexpr double maxExponent = 20.0;
    constexpr size_t pairs = (N + 1) / 2;
    const Double2 one = Double2::broadcast (1.0), top = Double2::broadcast (maxExponent);
    const Double2 zero = Double2::broadcast (0.0), tinyB = Double2::broadcast (1e-9);
    Double2 c[pairs], av[pairs], bv[pairs];
    for (size_t p = 0; p < pairs; ++p)
    {
        const size_t l0 = 2 * p, l1 = std::min (2 * p + 1, N - 1);
        av[p] = Double2::make (a[l0], a[l1]);
        bv[p] = Double2::make (b[l0], b[l1]);
        // 0 for a < 0; min (log1p (a / b), a) for b > 1e-9; else a; then at most the limit. The
        // quotient of a lane that does not use it is replaced by 0 before the logarithm.
        const Double2 useLog = bitAnd (lessOrEqual (zero, av[p]), lessThan (tinyB, bv[p]));
        Double2 start = select (lessThan (av[p], zero), zero, av[p]);
        if (anyLane (useLog))
            start = select (useLog, min (log1p (select (useLog, av[p] / bv[p], zero)), av[p]), start);
        c[p] = min (start, top);
    }
    for (int i = 0; i < steps; ++i)
        for (size_t p = 0; p < pairs; ++p)
        {
            const Double2 e = dsp::exp (c[p]);
            c[p] = min (c[p] - (c[p] + bv[p] * (e - one) - av[p]) / (one + bv[p] * e), top);
        }
    for (size_t p = 0; p < pairs; ++p)
    {
        const Double2 e = dsp::exp (c[p]);
        E[2 * p] = e.lane0();
        if (2 * p + 1 < N)
            E[2 * p + 1] = e.lane1();
    }
}

/** solveLegLanes with one b for every lane. */
template <size_t N>
inline void solveLegLanes (const double (&a)[N], double b, double (&E)[N]) noexcept
{
    double bs[N];
    for (auto& v : bs)
        v = b;
    solveLegLanes (a, bs, E);
}

/** solveLegLanes for one argument. */
inline double solveLeg (double a, double b) noexcept
{
    const double args[1]{a};
    double E[1];
    solveLegLanes (args, b, E);
    return E[0];
}

/**
    Outputs e of N independent feedback loops e = gain (solveLeg (20 (x - k e), legB) - 1) / 20,
    each with its own k, gain and legB, limited to [-8, 8]. Five Newton steps, each limited to
    +-2, starting from state, which receives the new solution. The loops are interleaved; each
    gives the same result whatever N and whatever its neighbours.
*/
template <size_t N>
inline void solveLoopLanes (const double (&x)[N], const double (&k)[N], const double (&gain)[N],
                            const double (&legB)[N], double* const (&state)[N], double (&out)[N]) noexcept
{
    constexpr int steps = 5;
    constexpr double legScale = 20.0;
    constexpr double maxStep = 2.0;
    constexpr double limit = 8.0;
    double e[N];
    for (size_t l = 0; l < N; ++l)
        e[l] = *state[l];
    for (int i = 0; i < steps; ++i)
    {
        double args[N];
        for (size_t l = 0; l < N; ++l)
            args[l] = legScale * (x[l] - k[l] * e[l]);
        double L[N];
        solveLegLanes (args, legB, L);
        for (size_t l = 0; l < N; ++l)
        {
            const double r = e[l] - (L[l] - 1.0) * gain[l] / legScale;
            const double J = 1.0 + k[l] * (L[l] * gain[l] / (legB[l] * L[l] + 1.0));
            e[l] = e[l] - std::clamp (r / J, -maxStep, maxStep);
        }
    }
    for (size_t l = 0; l < N; ++l)
        *state[l] = out[l] = std::clamp (e[l], -limit, limit);
}

/** solveLoopLanes with one k, gain and legB for every loop. */
template <size_t N>
inline void solveLoopLanes (const double (&x)[N], double k, double gain, double legB,
                            double* const (&state)[N], double (&out)[N]) noexcept
{
    double ks[N], gains[N], legBs[N];
    for (size_t l = 0; l < N; ++l)
    {
        ks[l] = k;
        gains[l] = gain;
        legBs[l] = legB;
    }
    solveLoopLanes (x, ks, gains, legBs, state, out);
}

/** solveLoopLanes for one loop. */
inline double solveLoop (double x, double k, double gain, double legB, double& state) noexcept
{
    const double xs[1]{x};
    double* const states[1]{&state};
    double out[1];
    solveLoopLanes (xs, k, gain, legB, states, out);
    return out[0];
}
} // namespace dsp::shaping
