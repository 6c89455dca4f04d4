#include "engine/dsp/RailTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace
{
double railCurveRef (double u)
{
    return u / std::pow (1.0 + std::pow (u, 8.0), 0.125);
}

// Integral of railCurveRef over [0, u] by 10-point Gauss-Legendre on 1/64-wide panels:
// independent of the table's Simpson build and exact to ~1e-15 for this smooth integrand.
double railIntegralRef (double u)
{
    static constexpr std::array<double, 5> nodes{0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                                 0.8650633666889845, 0.9739065285171717};
    static constexpr std::array<double, 5> weights{0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                                   0.1494513491505806, 0.0666713443086881};
    const int panels = std::max (1, (int)std::ceil (u * 64.0));
    const double h = u / panels;
    double sum = 0.0;
    for (int p = 0; p < panels; ++p)
    {
        const double mid = (p + 0.5) * h;
        for (size_t i = 0; i < nodes.size(); ++i)
            sum += weights[i]
                   * (railCurveRef (mid - 0.5 * h * nodes[i]) + railCurveRef (mid + 0.5 * h * nodes[i]));
    }
    return sum * 0.5 * h;
}
} // namespace

TEST (RailTable, EntriesMatchIndependentIntegralAndCurve)
{
    const auto& t = dsp::adaa::railTable();
    EXPECT_EQ (t[0], 0.0);
    for (int k : {1, 100, 511, 512, 1000, 2048, 3000, 4095, 4096})
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (t[(size_t)k], railIntegralRef (k / 512.0), 1e-12);
        EXPECT_NEAR (t[(size_t)(4097 + k)], railCurveRef (k / 512.0), 1e-15);
    }
    EXPECT_EQ (t[8193], 0.9999999925494196);
}

TEST (RailTable, AntiderivativeMatchesNumericalIntegration)
{
    struct Case
    {
        double x, rail;
    };
    const Case cases[] = {{0.0, 1.2}, {1e-4, 1.2},  {0.3, 1.2},    {-0.3, 1.2}, {1.0, 1.2},
                          {1.2, 1.2}, {-1.37, 1.1}, {2.5, 1.5},    {-4.0, 1.3}, {5.55, 1.6},
                          {9.6, 1.2}, {-9.59, 1.2}, {0.0013, 0.5}, {3.3, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "x " << c.x << " rail " << c.rail);
        const double u = std::abs (c.x) / c.rail;
        const double expected = c.rail * c.rail * railIntegralRef (u);
        EXPECT_NEAR (dsp::adaa::railLimitF (c.x, c.rail), expected, 1e-11 * c.rail * c.rail);
    }
}

TEST (RailTable, AntiderivativeIsEvenContinuousAtEightRailsAndLinearBeyond)
{
    const double rail = 1.5;
    for (double x : {0.2, 1.7, 6.0, 11.9, 12.0, 30.0})
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (dsp::adaa::railLimitF (x, rail), dsp::adaa::railLimitF (-x, rail));
    }
    const double edge = 8.0 * rail;
    const double below = dsp::adaa::railLimitF (edge * (1.0 - 1e-12), rail);
    const double at = dsp::adaa::railLimitF (edge, rail);
    EXPECT_NEAR (below, at, 1e-9);
    // Beyond 8 rails the slope is 1 rail per rail: F grows by rail^2 * du.
    EXPECT_NEAR (dsp::adaa::railLimitF (edge + 3.0, rail) - at, rail * 3.0, 1e-12);
    // Far out the linear continuation omits the integral of 1 - f(u) ~ u^-8 / 8 beyond u = 8,
    // which is below 8^-7 / 56 = 8.5e-9 (times rail^2).
    EXPECT_NEAR (dsp::adaa::railLimitF (20.0 * rail, rail), rail * rail * railIntegralRef (20.0),
                 rail * rail * 8.6e-9);
    EXPECT_GT (dsp::adaa::railLimitF (20.0 * rail, rail), rail * rail * railIntegralRef (20.0));
}

TEST (RailTable, LimiterDerivativeOfAntiderivative)
{
    // The limiter is the derivative of its antiderivative: central differences agree.
    for (double x : {-3.0, -1.1, -0.2, 0.05, 0.9, 1.4, 2.2, 7.0})
    {
        SCOPED_TRACE (x);
        const double h = 1e-5;
        const double slope =
            (dsp::adaa::railLimitF (x + h, 1.2) - dsp::adaa::railLimitF (x - h, 1.2)) / (2.0 * h);
        EXPECT_NEAR (slope, x / std::pow (1.0 + std::pow (std::abs (x) / 1.2, 8.0), 0.125), 1e-8);
        EXPECT_NEAR (dsp::adaa::railLimit (x, 1.2),
                     x / std::pow (1.0 + std::pow (std::abs (x) / 1.2, 8.0), 0.125), 1e-15);
    }
}

// The eighth root as three square roots: within 2 ulp of the quotient with the library's power,
// over a dense sweep of both signs through the knee and far beyond it, for the rails in use.
TEST (RailTable, LimiterWithinTwoUlpOfThePowerForm)
{
    const auto ulps = [] (double a, double b)
    {
        const double ulp = std::nextafter (std::abs (b), INFINITY) - std::abs (b);
        return std::abs (a - b) / ulp;
    };
    for (double rail : {1.1, 1.2, 1.3, 1.5, 1.6})
    {
        SCOPED_TRACE (rail);
        double worst = 0.0, worstAt = 0.0;
        for (double x = -60.0; x <= 60.0; x += 0.000731)
        {
            const double u = x / rail;
            const double u4 = u * u * u * u;
            const double expected = x / std::pow (1.0 + u4 * u4, 0.125);
            if (expected == 0.0)
                continue;
            const double e = ulps (dsp::adaa::railLimit (x, rail), expected);
            if (e > worst)
            {
                worst = e;
                worstAt = x;
            }
        }
        EXPECT_LE (worst, 2.0) << "at x = " << worstAt;
    }
}

// The two-lane limiter and antiderivative, alone and together, give each lane the scalar bits,
// with either rail in either lane, beside any neighbour: inside the table, on its last interval,
// at and beyond 8 rails, at 0 and with NaN.
TEST (RailTable, TwoLaneFormsMatchTheScalarOnesLaneByLane)
{
    const auto& t = dsp::adaa::railTable();
    const double xs[] = {0.0, -0.0, 1e-300, 0.3, -0.9, 1.2, 2.5, -7.9, 9.5999, 9.6, -9.6001, 30.0, -1e6, NAN};
    const auto same = [] (double a, double b) { return (std::isnan (a) && std::isnan (b)) || a == b; };
    for (double rail : {1.2, 1.5})
        for (double x : xs)
            for (double other : xs)
            {
                SCOPED_TRACE (testing::Message() << "x " << x << " rail " << rail << " beside " << other);
                const dsp::Double2 rails = dsp::Double2::make (rail, 1.3);
                const dsp::Double2 in = dsp::Double2::make (x, other);
                EXPECT_TRUE (same (dsp::adaa::railLimit (in, rails).lane0(), dsp::adaa::railLimit (x, rail)));
                EXPECT_TRUE (
                    same (dsp::adaa::railLimitF (in, rails, t).lane0(), dsp::adaa::railLimitF (x, rail)));
                EXPECT_TRUE (
                    same (dsp::adaa::railLimitF (in, rails, t).lane1(), dsp::adaa::railLimitF (other, 1.3)));
                // Both at once, from one quotient.
                dsp::Double2 y, F;
                dsp::adaa::railLimitAndF (in, rails, t, y, F);
                EXPECT_TRUE (same (y.lane0(), dsp::adaa::railLimit (x, rail)));
                EXPECT_TRUE (same (y.lane1(), dsp::adaa::railLimit (other, 1.3)));
                EXPECT_TRUE (same (F.lane0(), dsp::adaa::railLimitF (x, rail)));
                EXPECT_TRUE (same (F.lane1(), dsp::adaa::railLimitF (other, 1.3)));
            }
}

// The many-lane form, two or four lanes to a register, gives every lane the scalar bits: a dense
// sweep through the table (every interval, both sides of each point), its end at 8 rails and
// beyond, the extremes and NaN; every block length from 1 to 9 lanes, so each tail is met.
TEST (RailTable, ManyLaneFormMatchesTheScalarOnesOnEveryInstructionSet)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs;
    for (double x = -11.0; x <= 11.0; x += 0.00061)
        xs.push_back (x);
    for (double x : {0.0, -0.0, 1e-300, -1e-300, 9.6, -9.6, 9.6 * (1.0 - 1e-16), 1e6, -1e300, 1e300, inf,
                     -inf, std::numeric_limits<double>::quiet_NaN()})
        xs.push_back (x);
    const auto same = [] (double a, double b)
    {
        return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b)
               || (std::isnan (a) && std::isnan (b));
    };

    std::vector<dsp::InstructionSet> sets{dsp::InstructionSet::sse2};
    if (dsp::processorHasAvx2())
        sets.push_back (dsp::InstructionSet::avx2);
    for (const auto isa : sets)
        for (double rail : {1.2, 0.7})
            for (int block = 1; block <= 9; ++block)
            {
                SCOPED_TRACE (testing::Message() << "avx2 " << (isa == dsp::InstructionSet::avx2) << " rail "
                                                 << rail << " block " << block);
                std::vector<double> y (xs.size()), F (xs.size());
                for (size_t i = 0; i < xs.size(); i += (size_t)block)
                {
                    const int count = (int)std::min ((size_t)block, xs.size() - i);
                    dsp::adaa::railLimitsAndF (xs.data() + i, rail, y.data() + i, F.data() + i, count, isa);
                }
                for (size_t i = 0; i < xs.size(); ++i)
                {
                    ASSERT_TRUE (same (y[i], dsp::adaa::railLimit (xs[i], rail))) << "x " << xs[i];
                    ASSERT_TRUE (same (F[i], dsp::adaa::railLimitF (xs[i], rail))) << "x " << xs[i];
                }
            }
}

TEST (RailTable, FirstUseFromManyThreadsYieldsOneTable)
{
    std::vector<const dsp::adaa::RailTable*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &dsp::adaa::railTable(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ (p, seen[0]);
    EXPECT_NEAR ((*seen[0])[4096], railIntegralRef (8.0), 1e-12);
}
