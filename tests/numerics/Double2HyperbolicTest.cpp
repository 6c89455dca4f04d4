#include "numerics/Double2.h"
#include "tests/numerics/UlpMeasure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using dsp::Double2;
using ulpmeasure::ulpDistance;
using ulpmeasure::ulpError;

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double quietNaN = std::numeric_limits<double>::quiet_NaN();

/** One of the two-lane functions beside its library counterpart and its extended-precision
    value (64-bit mantissa, 11 bits beyond double). */
struct Function
{
    const char* name;
    Double2 (*lanes) (Double2);
    double (*library) (double);
    long double (*exact) (long double);
    double maxUlp; ///< largest error allowed against the extended-precision value
};

const Function functions[] = {
    {"expm1", [] (Double2 x) { return dsp::expm1 (x); }, [] (double x) { return std::expm1 (x); },
     [] (long double x) { return std::expm1 (x); }, 1.0},
    // The library's own tanh is off by up to 2.1 ulp (its expm1 combined with a division); the
    // two-lane one is the same construction.
    {"tanh", [] (Double2 x) { return dsp::tanh (x); }, [] (double x) { return std::tanh (x); },
     [] (long double x) { return std::tanh (x); }, 2.2},
    {"log1p", [] (Double2 x) { return dsp::log1p (x); }, [] (double x) { return std::log1p (x); },
     [] (long double x) { return std::log1p (x); }, 1.5}, // the logarithm's ulp and one rounding of c / u
    // The rational form's 2.5e-16 below 0.625; above, one rounding of 2 / (s + 1) and of 1 - t.
    {"tanhRational", [] (Double2 x) { return dsp::tanhRational (x); },
     [] (double x) { return std::tanh (x); }, [] (long double x) { return std::tanh (x); }, 1.4},
};

/** Arguments of both signs with magnitudes 2^u, u uniform in [lowLog2, highLog2), and a dense
    linear sweep of [-sweep, sweep]. */
std::vector<double> arguments (double lowLog2, double highLog2, double sweep, double minimum)
{
    std::mt19937_64 rng (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<double> xs;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = std::exp2 (lowLog2 + (highLog2 - lowLog2) * unit (rng));
        xs.push_back ((i & 1) != 0 ? -x : x);
    }
    for (double x = -sweep; x <= sweep; x += sweep * 1.3e-5)
        xs.push_back (x);
    std::erase_if (xs, [minimum] (double x) { return !(x > minimum); });
    return xs;
}
} // namespace

// Each function over its working range, each argument in lane 0 and lane 1 beside another one:
// within its bound of the extended-precision value and within 3 ulp of the library function.
TEST (Double2Hyperbolic, AccurateOverTheWorkingRange)
{
    struct Range
    {
        const char* function;
        double lowLog2, highLog2, sweep, minimum;
    };
    const Range ranges[] = {
        {"expm1", -1074.0, 5.4, 40.0, -inf},        // to beyond 56 ln2, where the result is -1
        {"expm1", -1.0, 9.45, 700.0, -inf},         // to the end of the fast range
        {"tanh", -1074.0, 5.0, 25.0, -inf},         // through 1 and 22, where the formula changes
        {"tanhRational", -1074.0, 5.0, 25.0, -inf}, // through 0.625 and 22
        {"tanhRational", -1.0, -0.5, 0.7, -inf},    // around 0.625
        {"log1p", -1074.0, 1023.9, 4.0, -1.0},      // above -1 to the largest doubles
        {"log1p", -60.0, 0.0, 1.0, -1.0},           // near -1 and around 0
    };
    for (const Range& range : ranges)
    {
        const Function& f =
            *std::find_if (std::begin (functions), std::end (functions),
                           [&] (const Function& g) { return std::string (g.name) == range.function; });
        SCOPED_TRACE (std::string (f.name) + " from 2^" + std::to_string (range.lowLog2) + " to 2^"
                      + std::to_string (range.highLog2));
        const auto xs = arguments (range.lowLog2, range.highLog2, range.sweep, range.minimum);
        double worst = 0.0, worstAt = 0.0;
        std::int64_t worstFromLibrary = 0;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const double x = xs[i], other = xs[(i * 7919 + 13) % xs.size()];
            const double inLane0 = f.lanes (Double2::make (x, other)).lane0();
            const double inLane1 = f.lanes (Double2::make (other, x)).lane1();
            for (double y : {inLane0, inLane1})
            {
                const double e = ulpError (y, f.exact ((long double)x));
                if (e > worst)
                {
                    worst = e;
                    worstAt = x;
                }
                worstFromLibrary = std::max (worstFromLibrary, ulpDistance (y, f.library (x)));
            }
        }
        EXPECT_LE (worst, f.maxUlp) << "at x = " << worstAt;
        EXPECT_LE (worstFromLibrary, 3);
    }
}

// Signed zeros, infinities, NaN, the ends of the fast ranges and the points where a formula
// changes, in either lane beside an ordinary argument: the library's value, the same zero sign,
// NaN for NaN, and the neighbour lane untouched.
TEST (Double2Hyperbolic, EdgesFollowTheLibrary)
{
    const double edges[] = {0.0,
                            -0.0,
                            inf,
                            -inf,
                            quietNaN,
                            0x1p-1074,
                            -0x1p-1074,
                            0x1p-1022,
                            1e-300,
                            -1.0,
                            -1.0 + 0x1p-53,
                            -2.0,
                            1.0,
                            -1.0 + 1e-300,
                            22.0,
                            -22.0,
                            21.9999,
                            19.1,
                            0.625,
                            -0.625,
                            0.62499999999999989,
                            -38.8162421113569,
                            -38.9,
                            700.0,
                            699.99,
                            709.78,
                            710.0,
                            -745.2,
                            0.34657359027997264,
                            -0.34657359027997264,
                            0.5 * 0.6931471805599453 * 3.0,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max()};
    for (const Function& f : functions)
        for (double x : edges)
            for (int lane = 0; lane < 2; ++lane)
            {
                SCOPED_TRACE (std::string (f.name) + " of " + std::to_string (x) + " in lane "
                              + std::to_string (lane));
                const Double2 in = lane == 0 ? Double2::make (x, 0.25) : Double2::make (0.25, x);
                const Double2 out = f.lanes (in);
                const double y = lane == 0 ? out.lane0() : out.lane1();
                const double neighbour = lane == 0 ? out.lane1() : out.lane0();
                EXPECT_EQ (neighbour, f.lanes (Double2::broadcast (0.25)).lane0());
                const double expected = f.library (x);
                if (std::isnan (expected))
                {
                    EXPECT_TRUE (std::isnan (y)) << y;
                }
                else if (expected == 0.0 || std::isinf (expected))
                {
                    EXPECT_EQ (y, expected);
                    EXPECT_EQ (std::signbit (y), std::signbit (expected));
                }
                else
                {
                    EXPECT_LE (ulpDistance (y, expected), 3) << y << " against " << expected;
                }
            }
}

// A lane's bits never depend on its neighbour, whether the neighbour takes the fast path or the
// library's (NaN, infinity, beyond the fast range).
TEST (Double2Hyperbolic, EachLaneDependsOnlyOnItsOwnArgument)
{
    const double xs[] = {-30.0, -1.5, -0.3, -1e-9, 0.0, 2e-9, 0.2, 0.9, 1.1, 3.0, 21.0, 300.0};
    const double partners[] = {quietNaN, inf, -inf, -1.0, -50.0, 800.0, 0.5, -0.0};
    for (const Function& f : functions)
        for (double x : xs)
        {
            const auto alone = std::bit_cast<std::uint64_t> (f.lanes (Double2::broadcast (x)).lane0());
            for (double p : partners)
            {
                SCOPED_TRACE (std::string (f.name) + " of " + std::to_string (x) + " beside "
                              + std::to_string (p));
                EXPECT_EQ (std::bit_cast<std::uint64_t> (f.lanes (Double2::make (x, p)).lane0()), alone);
                EXPECT_EQ (std::bit_cast<std::uint64_t> (f.lanes (Double2::make (p, x)).lane1()), alone);
            }
        }
}
