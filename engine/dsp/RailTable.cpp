#include "engine/dsp/RailTable.h"

#include "engine/dsp/LaneMap.h"

#include <algorithm>
#include <cmath>

namespace dsp::adaa
{
double railCurve (double u) noexcept
{
    const double u2 = u * u;
    const double u4 = u2 * u2;
    return u / std::pow (1.0 + u4 * u4, 0.125);
}

namespace
{
RailTable buildRailTable()
{
    RailTable t{};
    constexpr double h = 1.0 / 8192.0;       // Simpson sub-interval width
    constexpr double halfH = 1.0 / 16384.0;  // its midpoint
    constexpr double weight = 1.0 / 49152.0; // h / 6

    t[0] = 0.0;
    for (int j = 0; j < railTableIntervals; ++j)
    {
        const double start = (double)j / (double)railTablePointsPerUnit;
        double sum = 0.0;
        for (int s = 0; s < 16; ++s)
        {
            const double a = start + (double)s * h;
            sum += (railCurve (a) + 4.0 * railCurve (a + halfH) + railCurve (a + h)) * weight;
        }
        t[(size_t)j + 1] = t[(size_t)j] + sum;
    }

    constexpr int slopeBase = railTableIntervals + 1;
    for (int k = 0; k < railTableIntervals; ++k)
        t[(size_t)(slopeBase + k)] = railCurve ((double)k / (double)railTablePointsPerUnit);
    t[(size_t)(slopeBase + railTableIntervals)] = railSlopeAtEnd;
    return t;
}
} // namespace

const RailTable& railTable()
{
    static const RailTable table = buildRailTable();
    return table;
}

double railLimitF (double x, double rail) noexcept
{
    const RailTable& t = railTable();
    const double u = std::abs (x) / rail;
    const double r2 = rail * rail;
    constexpr int slopeBase = railTableIntervals + 1;

    if (!(u < 8.0)) // also takes a NaN, which must not reach the index
        return r2 * (t[railTableIntervals] + u - 8.0);

    const double p = (double)railTablePointsPerUnit * u;
    const int i = std::min ((int)std::floor (p), railTableIntervals - 1);
    const double s = p - (double)i;
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double h10 = s3 - 2.0 * s2 + s;
    const double h01 = 3.0 * s2 - 2.0 * s3;
    const double h11 = s3 - s2;
    constexpr double step = 1.0 / (double)railTablePointsPerUnit;

    return r2
           * (h00 * t[(size_t)i] + h10 * t[(size_t)(slopeBase + i)] * step + h01 * t[(size_t)i + 1]
              + h11 * t[(size_t)(slopeBase + i + 1)] * step);
}

void railLimitsAndF (const double* x, double rail, double* y, double* F, int count,
                     InstructionSet isa) noexcept
{
    const RailTable& t = railTable();
#if defined(CORVANE_HAS_AVX2_KERNELS)
    if (isa == InstructionSet::avx2)
    {
        railLimitsAndFAvx2 (x, rail, t.data(), y, F, count);
        return;
    }
#endif
    (void)isa;
    const Double2 r = Double2::broadcast (rail);
    mapLanes<Double2> (x, y, F, count,
                       [&] (Double2 v, Double2& yv, Double2& Fv) { railLimitAndF (v, r, t, yv, Fv); });
}
} // namespace dsp::adaa
