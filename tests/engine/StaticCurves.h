#pragma once

// Independent evaluations of the static preamp curves, for the tests' oracles: the implicit
// equations are solved by plain bisection (not the engine's Newton iterations), and the curves
// are written out directly from their formulas.

#include <algorithm>
#include <cmath>
#include <vector>

namespace ref
{
/** Bisection on an increasing function f over [lo, hi]; returns the clamped end if no sign change. */
template <typename F>
double bisect (F f, double lo, double hi)
{
    if (f (lo) >= 0.0)
        return lo;
    if (f (hi) <= 0.0)
        return hi;
    for (int i = 0; i < 120; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (f (mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

/** E = e^c with c + b (e^c - 1) = a: the root lies between 0 and a. */
inline double leg (double a, double b)
{
    const double c = bisect ([a, b] (double t) { return t + b * (std::exp (t) - 1.0) - a; },
                             std::min (a, 0.0), std::max (a, 0.0));
    return std::exp (c);
}

/** Root of e = gain (leg (20 (x - k e), legB) - 1) / 20 within [-8, 8]. */
inline double loop (double x, double k, double gain, double legB)
{
    return bisect ([=] (double e) { return e - gain * (leg (20.0 * (x - k * e), legB) - 1.0) / 20.0; }, -8.0,
                   8.0);
}

inline double rail (double x, double r)
{
    return x / std::pow (1.0 + std::pow (std::abs (x) / r, 8.0), 0.125);
}

inline double brit (double x, float g)
{
    const double A = std::max (1.0f, g);
    const double gIn = std::min (g, 1.0f);
    const double R = std::min (20.0, std::pow (A, 0.7));
    const double beta = 20.0 / R - 1.0;
    const double u = 20.0 * gIn * x;
    const double legs = 0.5 * (1.0015 * leg (u, beta) - leg (-u, beta) - 0.0015);
    return rail (A / R * rail (legs, 1.2), 1.2);
}

inline double fsf (double x, float g)
{
    const double u = (double)g * x;
    const double v = (0.62 * std::tanh (1.15 * u) + 0.38 * std::tanh (2.2 * u)) / 1.549 + 0.06 * u * u;
    return std::tanh (1.35 * v) / 1.35 + 0.08 * v * std::abs (v);
}

inline double aType (double x, float g)
{
    const double u = (double)g * x;
    return std::tanh (1.4 * u) / 1.4 + 0.03 * u * std::abs (u);
}

inline double nTypeKappa (float g)
{
    const double A = std::max (1.0f, g);
    return A <= 180.0 ? 1.0 / A - 0.005 : 1.0 / 180.0 - 0.005;
}

/**
    The N-Type chain in the settled state for an input that repeats every `period` samples (the
    vector holds whole periods): the two 1.5 Hz coupling high-passes then remove exactly the mean
    of what they see. Evaluated on one period and repeated.
*/
inline std::vector<double> nTypePeriodic (const std::vector<double>& x, float g, size_t period)
{
    const double gIn = std::min (g, 1.0f);
    const double kappa = nTypeKappa (g);
    std::vector<double> w (period);
    double mean = 0.0;
    for (size_t n = 0; n < period; ++n)
    {
        const double u = gIn * x[n];
        const double e = loop (u / std::sqrt (1.0 + u * u / 4.0), kappa, 300.0, 0.5);
        w[n] = rail (e, e >= 0.0 ? 1.5 : 1.1);
        mean += w[n];
    }
    mean /= (double)period;
    double mean2 = 0.0;
    for (auto& v : w)
    {
        const double e = loop (v - mean, 0.95, 60.0, 2.0);
        v = rail (e, e >= 0.0 ? 1.6 : 1.3);
        mean2 += v;
    }
    mean2 /= (double)period;
    for (auto& v : w)
    {
        const double u = v - mean2;
        v = u / std::sqrt (1.0 + (u / 2.5) * (u / 2.5));
    }
    std::vector<double> y (x.size());
    for (size_t n = 0; n < x.size(); ++n)
        y[n] = w[n % period];
    return y;
}
} // namespace ref
