#include "numerics/Double2.h"
#include "tests/numerics/UlpMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

using dsp::Double2;

namespace
{

/** Largest ulp distance from std::exp over the arguments, each tried in both lanes. */
std::int64_t worstUlp (const std::vector<double>& xs, double& worstX)
{
    std::int64_t worst = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const double x = xs[i], other = xs[(i * 7919 + 13) % xs.size()];
        const Double2 e = dsp::exp (Double2::make (x, other));
        const Double2 f = dsp::exp (Double2::make (other, x));
        for (double got : {e.lane0(), f.lane1()})
        {
            const auto d = ulpmeasure::ulpDistance (got, std::exp (x));
            if (d > worst)
            {
                worst = d;
                worstX = x;
            }
        }
    }
    return worst;
}
} // namespace

TEST (Double2Exp, WithinOneUlpOfStdExpOverTheNormalRange)
{
    std::vector<double> xs;
    // A dense irregular sweep of the whole range whose results are normal doubles.
    for (double x = -708.0; x <= 709.78; x += 0.0031415926)
        xs.push_back (x);
    // Small arguments, where e^x - 1 is all of the result's accuracy, of both signs.
    for (double x = 1e-300; x < 1.0; x *= 1.37)
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    // Around every table step k ln2 / 16 and the rounding midpoints between them.
    for (int k = -200; k <= 200; ++k)
        for (double offset : {-1e-12, 0.0, 1e-12})
        {
            xs.push_back (k * std::numbers::ln2 / 16.0 + offset);
            xs.push_back ((k + 0.5) * std::numbers::ln2 / 16.0 + offset);
        }
    // The range's ends and the solvers' exponent limit.
    for (double x : {-708.0, 708.0, 709.78, 20.0, -20.0, 0.0, -0.0})
        xs.push_back (x);

    double worstX = 0.0;
    EXPECT_LE (worstUlp (xs, worstX), 1) << "at x = " << worstX;
}

TEST (Double2Exp, EdgesMatchStdExp)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, expected;
    };
    // Past the fast range: subnormal, zero and infinite results; exact values by arithmetic.
    const Case cases[]{
        {0.0, 1.0},
        {-0.0, 1.0},
        {std::numbers::ln2, 2.0},
        {-1074.0 * std::numbers::ln2, 0x1p-1074}, // the smallest subnormal
        {-740.0, std::exp (-740.0)},
        {-746.0, 0.0},
        {-inf, 0.0},
        {710.0, inf},
        {inf, inf},
        {709.782712893384, std::exp (709.782712893384)}, // the largest finite result
    };
    for (const auto& c : cases)
        for (double other : {0.5, nan, -800.0})
        {
            SCOPED_TRACE (testing::Message() << "x " << c.x << " other lane " << other);
            const Double2 e = dsp::exp (Double2::make (c.x, other));
            EXPECT_EQ (e.lane0(), c.expected);
            const Double2 f = dsp::exp (Double2::make (other, c.x));
            EXPECT_EQ (f.lane1(), c.expected);
        }
    EXPECT_TRUE (std::isnan (dsp::exp (Double2::make (nan, 1.0)).lane0()));
    EXPECT_TRUE (std::isnan (dsp::exp (Double2::make (1.0, nan)).lane1()));
}

TEST (Double2Exp, EachLaneDependsOnlyOnItsOwnArgument)
{
    // The same argument beside any partner (in range, out of range, NaN) gives the same bits.
    const double partners[]{0.0, 3.7, -712.0, 800.0, std::numeric_limits<double>::quiet_NaN()};
    for (double x : {-707.9, -3.3, -1e-9, 0.125, 19.99, 707.5})
    {
        SCOPED_TRACE (testing::Message() << "x " << x);
        const double alone = dsp::exp (Double2::broadcast (x)).lane0();
        for (double p : partners)
        {
            EXPECT_EQ (std::bit_cast<std::uint64_t> (dsp::exp (Double2::make (x, p)).lane0()),
                       std::bit_cast<std::uint64_t> (alone));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (dsp::exp (Double2::make (p, x)).lane1()),
                       std::bit_cast<std::uint64_t> (alone));
        }
    }
}

TEST (Double2MinMax, FollowStdMinAndMaxIncludingNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[]{-2.0, -0.0, 0.0, 1.5, 20.0, nan};
    auto same = [] (double a, double b)
    {
        return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b)
               || (std::isnan (a) && std::isnan (b));
    };
    for (double a : values)
        for (double b : values)
        {
            SCOPED_TRACE (testing::Message() << "a " << a << " b " << b);
            const Double2 lo = min (Double2::make (a, b), Double2::make (b, a));
            const Double2 hi = max (Double2::make (a, b), Double2::make (b, a));
            EXPECT_TRUE (same (lo.lane0(), std::min (a, b)));
            EXPECT_TRUE (same (lo.lane1(), std::min (b, a)));
            EXPECT_TRUE (same (hi.lane0(), std::max (a, b)));
            EXPECT_TRUE (same (hi.lane1(), std::max (b, a)));
        }
}
