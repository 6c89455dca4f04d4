/*
 * Averages a clipper curve between successive samples to lessen aliasing: process gets value,
 * antiderivative and segment from evaluate, picks one of three ways to the mean, and stores the
 * lookups for the next call.
 */
#include "engine/dsp/CurveADAA.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
void CurveADAA::evaluate (const IntegratedCurve& c, double x, double& value, double& integral,
                          int& segment) noexcept
{
    constexpr int last = compressedTableSize - 1;
    if (x <= -64.0)
    {
        value = c.values[0];
        integral = c.integrals[0] + (x + 64.0) * c.values[0];
        segment = -1;
        return;
    }
    if (x >= 64.0)
    {
        value = c.values[(size_t)last];
        integral = c.integrals[(size_t)last] + (x - 64.0) * c.values[(size_t)last];
        segment = last;
        return;
    }
    // The index is 1024 at x = 0, 1544 at x = 1 and nears 2048 as x nears 64; the clamp below
    // keeps rounding from passing the last segment.
    const double p = std::floor ((x / (1.0 + std::abs (x)) + 64.0 / 65.0) * 1040.0);
    const int j = std::clamp ((int)p, 0, last - 1);
    const double e = x - c.points[(size_t)j];
    value = c.values[(size_t)j] + e * c.slopes[(size_t)j];
    integral = c.integrals[(size_t)j] + e * (c.values[(size_t)j] + 0.5 * e * c.slopes[(size_t)j]);
    segment = j;
}

double CurveADAA::process (double x, const IntegratedCurve& curve) noexcept
{
    double value, integral;
    int segment;
    evaluate (curve, x, value, integral, segment);

    if (!primed)
    {
        primed = true;
        xPrev = x;
        yPrev = value;
        integralPrev = integral;
        segmentPrev = segment;
        return value;
    }

    double m;
    if (segment == segmentPrev)
    {
        m = (value + yPrev) * 0.5; // exact mean over one linear piece
    }
    else if (std::abs (x - xPrev) < 1e-5 * std::max ({std::abs (xPrev), std::abs (x), 1.0}))
    {
        // Dividing the difference of two nearly equal integrals by a tiny step would lose
        // precision, so the curve's value at the midpoint serves as the mean.
        double integralMid;
        int segmentMid;
        evaluate (curve, 0.5 * (x + xPrev), m, integralMid, segmentMid);
    }
    else
    {
        m = (integral - integralPrev) / (x - xPrev);
    }

    constexpr int last = compressedTableSize - 1;
    // Equals x plus m less (x + xPrev) / 2, so an identity curve returns x itself.
    const double out =
        std::clamp (m + (x - xPrev) * 0.5, 4.0 * curve.values[0], 4.0 * curve.values[(size_t)last]);

    xPrev = x;
    yPrev = value;
    integralPrev = integral;
    segmentPrev = segment;
    return out;
}
} // namespace dsp
