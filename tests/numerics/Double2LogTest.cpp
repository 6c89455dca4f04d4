#include "numerics/Double2.h"
#include "tests/numerics/UlpMeasure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace
{

constexpr double inf = std::numeric_limits<double>::infinity();

/** Both lanes' logarithms of one pair. */
std::pair<double, double> logPair (double a, double b)
{
    const dsp::Double2 y = dsp::log (dsp::Double2::make (a, b));
    return {y.lane0(), y.lane1()};
}

} // namespace

// Every binade from the smallest subnormal to the largest double, densely near 1 (where the
// result loses its exponent) and over the fit's working range 0.001 to 1000: within 1 ulp of the
// extended-precision logarithm and at most 1 ulp from std::log, in either lane.
TEST (Double2Log, WithinOneUlpOverTheWholeRange)
{
    std::mt19937_64 rng (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    struct Range
    {
        const char* name;
        double lowLog2, highLog2; // x = 2^u, u uniform in [low, high)
        int count;
    };
    const Range ranges[] = {
        {"subnormal", -1074.0, -1022.0, 20000}, {"normal", -1022.0, 1024.0, 100000},
        {"near one", -1e-3, 1e-3, 60000},       {"sqrt 2 split", 0.45, 0.55, 20000},
        {"0.001 to 1000", -10.0, 10.0, 100000},
    };
    for (const Range& range : ranges)
    {
        SCOPED_TRACE (range.name);
        double worst = 0.0, worstAt = 0.0;
        std::int64_t worstFromStd = 0;
        for (int i = 0; i < range.count; i += 2)
        {
            const double a = std::exp2 (range.lowLog2 + (range.highLog2 - range.lowLog2) * unit (rng));
            const double b = std::exp2 (range.lowLog2 + (range.highLog2 - range.lowLog2) * unit (rng));
            if (!(a > 0.0 && a < inf && b > 0.0 && b < inf))
                continue;
            const auto [ya, yb] = logPair (a, b);
            for (const auto& [x, y] : {std::pair{a, ya}, std::pair{b, yb}})
            {
                const double e = ulpmeasure::ulpError (y, std::log ((long double)x));
                if (e > worst)
                {
                    worst = e;
                    worstAt = x;
                }
                const double reference = std::log (x);
                if (reference != 0.0)
                    worstFromStd = std::max (worstFromStd, ulpmeasure::ulpDistance (y, reference));
            }
        }
        EXPECT_LE (worst, 1.0) << "at x = " << worstAt;
        EXPECT_LE (worstFromStd, 1);
    }
}

// Exact results and the lanes outside (0, inf): each value in lane 0 and in lane 1, the other
// lane holding a value whose result is known, so that a lane cannot leak into its neighbour.
TEST (Double2Log, ExactValuesAndSpecialLanes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double ln2 = 0.6931471805599453094;
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        {1.0, 0.0},
        {2.0, ln2},
        {0.5, -ln2},
        {1024.0, 10.0 * ln2},
        {0x1p-1022, -1022.0 * ln2},
        {0x1p-1074, -1074.0 * ln2}, // smallest subnormal
        {0x1p-1060, -1060.0 * ln2},
        {std::numeric_limits<double>::max(), 709.782712893383996843},
        {std::exp (1.0), 1.0},
        {0.0, -inf},
        {-0.0, -inf},
        {inf, inf},
        {-1.0, nan},
        {-0x1p-1074, nan},
        {-inf, nan},
        {nan, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE ("x = " + std::to_string (c.x));
        for (int lane = 0; lane < 2; ++lane)
        {
            SCOPED_TRACE ("lane " + std::to_string (lane));
            const auto [y0, y1] = lane == 0 ? logPair (c.x, 4.0) : logPair (4.0, c.x);
            const double y = lane == 0 ? y0 : y1;
            EXPECT_EQ (lane == 0 ? y1 : y0, 2.0 * ln2);
            if (std::isnan (c.expected))
                EXPECT_TRUE (std::isnan (y)) << y;
            else if (std::isinf (c.expected) || c.expected == 0.0)
            {
                EXPECT_EQ (y, c.expected);
                EXPECT_FALSE (std::signbit (y) && c.expected == 0.0) << "log 1 must be +0";
            }
            else
                EXPECT_NEAR (y, c.expected, std::abs (c.expected) * 0x1p-52);
        }
    }
}
