#pragma once

#include "engine/dsp/AdaaStageState.h"
#include "engine/dsp/RailTable.h"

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
    Returns E = e^c for N arguments a with the same b, where c solves c + b (e^c - 1) = a, b >= 0:
    one leg of a junction pair each. Six Newton steps from a bracketing start, the exponent
    limited to 20; the lanes' iterations are interleaved so that their exponentials and divisions
    overlap, and each lane performs the same operations whatever N. The antiderivative in a is
    E + (b/2) E^2.
*/
template <size_t N>
inline void solveLegLanes (const double (&a)[N], double b, double (&E)[N]) noexcept
{
    constexpr int steps = 6;
    constexpr double maxExponent = 20.0;
    double c[N];
    for (size_t l = 0; l < N; ++l)
    {
        if (a[l] < 0.0)
            c[l] = 0.0;
        else if (b > 1e-9)
            c[l] = std::min (std::log1p (a[l] / b), a[l]);
        else
            c[l] = a[l];
        c[l] = std::min (c[l], maxExponent);
    }
    for (int i = 0; i < steps; ++i)
    {
        double e[N];
        for (size_t l = 0; l < N; ++l)
            e[l] = std::exp (c[l]);
        for (size_t l = 0; l < N; ++l)
            c[l] = std::min (c[l] - (c[l] + b * (e[l] - 1.0) - a[l]) / (1.0 + b * e[l]), maxExponent);
    }
    for (size_t l = 0; l < N; ++l)
        E[l] = std::exp (c[l]);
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
    Outputs e of N independent feedback loops e = gain (solveLeg (20 (x - k e), legB) - 1) / 20
    with the same k, gain and legB, limited to [-8, 8]. Five Newton steps, each limited to +-2,
    starting from state, which receives the new solution. The loops are interleaved; each gives
    the same result whatever N.
*/
template <size_t N>
inline void solveLoopLanes (const double (&x)[N], double k, double gain, double legB,
                            double* const (&state)[N], double (&out)[N]) noexcept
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
            args[l] = legScale * (x[l] - k * e[l]);
        double L[N];
        solveLegLanes (args, legB, L);
        for (size_t l = 0; l < N; ++l)
        {
            const double r = e[l] - (L[l] - 1.0) * gain / legScale;
            const double J = 1.0 + k * (L[l] * gain / (legB * L[l] + 1.0));
            e[l] = e[l] - std::clamp (r / J, -maxStep, maxStep);
        }
    }
    for (size_t l = 0; l < N; ++l)
        *state[l] = out[l] = std::clamp (e[l], -limit, limit);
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
