/*
 * Evaluates a biased soft clipper and tabulates it, so that most samples cost a table read instead
 * of two powers. prepare() stores the curve's parameters first, because exact() and shape() read
 * them while the table fills. On request it also derives slopes and running integrals of the same
 * curve for anti-aliasing.
 */
#include "engine/dsp/ReducedClip.h"

#include <cmath>

namespace dsp
{
double ReducedClip::shape (double u) const noexcept
{
    const double r = std::abs (u / ceiling);
    // Without this shortcut a huge ratio would overflow the inner power to infinity, and the
    // quotient would drop to 0 instead of the ceiling.
    if (r > 1e6)
        return std::copysign (std::abs (ceiling), u);
    const double twoP = 2.0 * knee;
    return u / std::pow (1.0 + std::pow (r, twoP), 1.0 / twoP);
}

double ReducedClip::exact (double x) const noexcept
{
    return (shape (x + ceiling * bias) - centre) / centreSlope;
}

void ReducedClip::prepare (double a, double p, double b, bool antiAliasTable)
{
    ceiling = a;
    knee = p;
    bias = b;
    const double twoP = 2.0 * p;
    const double bk = 1.0 + std::pow (std::abs (b), twoP);
    centre = a * b / std::pow (bk, 1.0 / twoP);
    centreSlope = std::pow (bk, -1.0 - 1.0 / twoP);

    limit = 64.0;
    tableOffset = 64.0 / 65.0;
    // 1040 * 64/65 = 1024, so x = 64 lies 1024 steps from the middle, on the last of the 2049
    // points.
    tableScale = 1040.0;
    for (int i = 0; i < compressedTableSize; ++i)
        table[(size_t)i] = exact (compressedPoint (i, tableScale));

    if (!antiAliasTable)
    {
        curve.reset();
        return;
    }
    if (curve == nullptr)
        curve = std::make_unique<IntegratedCurve>();

    auto& c = *curve;
    constexpr int mid = (compressedTableSize - 1) / 2;
    constexpr int last = compressedTableSize - 1;
    for (int i = 0; i < compressedTableSize; ++i)
        c.points[(size_t)i] = compressedPoint (i, tableScale);
    // Pinned because rounding could leave the ends just off 64; the values are computed afterwards
    // and so match.
    c.points[0] = -64.0;
    c.points[(size_t)last] = 64.0;
    for (int i = 0; i < compressedTableSize; ++i)
        c.values[(size_t)i] = exact (c.points[(size_t)i]);
    for (int j = 0; j < last; ++j)
        c.slopes[(size_t)j] =
            (c.values[(size_t)j + 1] - c.values[(size_t)j]) / (c.points[(size_t)j + 1] - c.points[(size_t)j]);

    // Trapezoid rule outward from x = 0: exact for the piecewise-linear curve.
    c.integrals[(size_t)mid] = 0.0;
    for (int j = mid; j < last; ++j)
        c.integrals[(size_t)j + 1] = c.integrals[(size_t)j]
                                     + (c.points[(size_t)j + 1] - c.points[(size_t)j])
                                           * (c.values[(size_t)j] + c.values[(size_t)j + 1]) * 0.5;
    // Leftward steps subtract area; the curve is negative there, so the integral grows on this
    // side too.
    for (int j = mid; j > 0; --j)
        c.integrals[(size_t)j - 1] = c.integrals[(size_t)j]
                                     - (c.points[(size_t)j] - c.points[(size_t)j - 1])
                                           * (c.values[(size_t)j - 1] + c.values[(size_t)j]) * 0.5;
    c.limit = 64.0;
    c.offset = 64.0 / 65.0;
    c.scale = 1040.0;
}
} // namespace dsp
