#pragma once

// Reference formulas for the equaliser and fitting tests, written independently of the code under
// test: real-valued magnitude formulas instead of complex evaluation.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace eqref
{

/** |H(j 2 pi f)| of the analogue prototypes, with w = f / f0 and A = 10^(gainDb/40):
    low-pass 1 / sqrt((1 - w^2)^2 + (w/Q)^2), and so on. */
inline double analogMagnitude (int kind, double f0, double q, double gainDb, double f)
{
    const double w = f / f0;
    const double w2 = w * w;
    const double a = std::pow (10.0, gainDb / 40.0);
    const double ra = std::sqrt (a);
    const auto sq = [] (double x) { return x * x; };
    switch (kind)
    {
        case 0:
            return 1.0 / std::sqrt (sq (1.0 - w2) + sq (w / q));
        case 1:
            return w2 / std::sqrt (sq (1.0 - w2) + sq (w / q));
        case 2:
            return std::sqrt ((sq (1.0 - w2) + sq (w * a / q)) / (sq (1.0 - w2) + sq (w / (a * q))));
        case 3:
            return a * std::sqrt ((sq (a - w2) + sq (w * ra / q)) / (sq (1.0 - a * w2) + sq (w * ra / q)));
        case 4:
            return a * std::sqrt ((sq (1.0 - a * w2) + sq (w * ra / q)) / (sq (a - w2) + sq (w * ra / q)));
        default:
            return 1.0;
    }
}

/** |B(e^jw)|^2 = b0^2 + b1^2 + b2^2 + 2 (b0 b1 + b1 b2) cos w + 2 b0 b2 cos 2w. */
inline double polyMagnitudeSquared (double c0, double c1, double c2, double w)
{
    // Long double: near DC the terms cancel to a small remainder.
    const long double b0 = c0, b1 = c1, b2 = c2, lw = w;
    const long double m = b0 * b0 + b1 * b1 + b2 * b2 + 2.0L * (b0 * b1 + b1 * b2) * std::cos (lw)
                          + 2.0L * b0 * b2 * std::cos (2.0L * lw);
    return (double)std::max (0.0L, m);
}

/** Magnitude of a biquad {b0, b1, b2, 1, a1, a2} at f Hz and rate fs. */
inline double biquadMagnitude (double b0, double b1, double b2, double a1, double a2, double f, double fs)
{
    const double w = 2.0 * std::numbers::pi * f / fs;
    return std::sqrt (polyMagnitudeSquared (b0, b1, b2, w) / polyMagnitudeSquared (1.0, a1, a2, w));
}

template <typename C>
double biquadMagnitude (const C& c, double f, double fs)
{
    return biquadMagnitude (c.b0, c.b1, c.b2, c.a1, c.a2, f, fs);
}

/** The fit's error measure, 20 log10((m + 0.001) / (t + 0.001)). */
inline double errorDb (double m, double t)
{
    return 20.0 * std::log10 ((m + 0.001) / (t + 0.001));
}

/** Largest root magnitude of x^2 + p x + q. */
inline double largestRootMagnitude (double p, double q)
{
    const double disc = p * p - 4.0 * q;
    if (disc >= 0.0)
    {
        const double r = std::sqrt (disc);
        return std::max (std::abs ((-p + r) / 2.0), std::abs ((-p - r) / 2.0));
    }
    return std::sqrt (q); // complex pair: |root|^2 = q
}

/** Audio EQ Cookbook peaking section (reference copy for the tests). */
struct Section
{
    double b0, b1, b2, a1, a2;
};

inline Section cookbookPeak (double f, double gainDb, double q, double fs)
{
    const double w = 2.0 * std::numbers::pi * f / fs;
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * a) / a0,
            -2.0 * std::cos (w) / a0, (1.0 - alpha / a) / a0};
}

inline Section cookbookHighPass (double f, double q, double fs)
{
    const double w = 2.0 * std::numbers::pi * f / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    return {(1.0 + std::cos (w)) / 2.0 / a0, -(1.0 + std::cos (w)) / a0, (1.0 + std::cos (w)) / 2.0 / a0,
            -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0};
}

} // namespace eqref
