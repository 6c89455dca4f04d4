#include "numerics/Double2.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <type_traits>
#include <vector>

using dsp::Double2;
using dsp::PortableDouble2;

namespace double2_forms_test
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool sameBits (double a, double b)
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b)
           || (std::isnan (a) && std::isnan (b));
}

/** Signed zeros, infinities, NaN, subnormals, the ends of the fast ranges and the points where a
    formula changes; then magnitudes spread over the whole exponent range and a dense sweep where
    the functions work, both signs. */
std::vector<double> arguments()
{
    std::vector<double> xs{0.0,
                           -0.0,
                           inf,
                           -inf,
                           nan,
                           0x1p-1074,
                           -0x1p-1074,
                           0x1p-1022,
                           -0.5,
                           0.5,
                           -1.0,
                           1.0,
                           0.625,
                           -0.625,
                           22.0,
                           -22.0,
                           700.0,
                           708.0,
                           -708.0,
                           709.78,
                           -745.2,
                           -38.9,
                           -38.81624211135693,
                           0.34657359027997264,
                           -1.0 + 0x1p-53,
                           std::numeric_limits<double>::max()};
    std::mt19937_64 rng (5);
    std::uniform_real_distribution<double> exponent (-1074.0, 1024.0);
    for (int i = 0; i < 20000; ++i)
        xs.push_back ((i & 1) != 0 ? -std::exp2 (exponent (rng)) : std::exp2 (exponent (rng)));
    for (double x = -60.0; x <= 60.0; x += 0.00731)
        xs.push_back (x);
    return xs;
}

/** f of every argument in both lanes (lane 0 beside the next argument, lane 1 beside the one
    before) in the SSE2 form and in the portable form: the same bits, NaN for NaN. */
template <typename F>
void expectSameBitsInBothForms (const char* name, const std::vector<double>& xs, F f)
{
    int mismatches = 0;
    for (size_t i = 0; i < xs.size() && mismatches < 5; ++i)
    {
        const double a = xs[i], b = xs[(i + 1) % xs.size()];
        const Double2 sse = f (Double2::make (a, b));
        const PortableDouble2 portable = f (PortableDouble2::make (a, b));
        for (const auto& [got, want, x] :
             {std::tuple{portable.lane0(), sse.lane0(), a}, std::tuple{portable.lane1(), sse.lane1(), b}})
            if (!sameBits (got, want))
            {
                ADD_FAILURE() << name << " (" << x << "): portable " << got << ", SSE2 " << want;
                ++mismatches;
            }
    }
}

// Truncation goes through a 32-bit integer in both forms, so a result of zero is +0 whatever the
// sign of the argument; expm1 relies on it to keep expm1 (-0) = -0.
TEST (Double2Forms, TruncatedIsTheIntegerPartWithAPositiveZero)
{
    const struct
    {
        double x, expected;
    } cases[] = {
        {0.0, 0.0},
        {-0.0, 0.0},
        {0.75, 0.0},
        {-0.5, 0.0},
        {-0.999, 0.0},
        {1.0, 1.0},
        {-1.0, -1.0},
        {-1.5, -1.0},
        {2.5, 2.0},
        {-1e9 - 0.5, -1e9},
        {1e-300, 0.0},
        {-1e-300, 0.0},
        {2147483647.0, 2147483647.0},
        {-2147483648.0, -2147483648.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "x " << c.x);
        const auto expected = std::bit_cast<std::uint64_t> (c.expected);
        const auto truncated = [] (auto x) { return dsp::double2detail::truncated (x); };
        for (const double got :
             {truncated (PortableDouble2::make (c.x, 0.5)).lane0(),
              truncated (PortableDouble2::make (0.5, c.x)).lane1(),
              truncated (Double2::make (c.x, 0.5)).lane0(), truncated (Double2::make (0.5, c.x)).lane1()})
            EXPECT_EQ (std::bit_cast<std::uint64_t> (got), expected);
    }
    for (const double zero : {0.0, -0.0})
        for (const double z : {dsp::expm1 (Double2::broadcast (zero)).lane0(),
                               dsp::expm1 (PortableDouble2::broadcast (zero)).lane1()})
            EXPECT_EQ (std::bit_cast<std::uint64_t> (z), std::bit_cast<std::uint64_t> (zero));
}

// Where the build has SSE2, the portable form computes the SSE2 form's bits for every function
// and operation with a rounding or a special case of its own.
TEST (Double2Forms, PortableFormGivesTheBitsOfTheSse2Form)
{
    if constexpr (std::is_same_v<Double2, PortableDouble2>)
        GTEST_SKIP() << "the build has the portable form only";

    const auto xs = arguments();
    expectSameBitsInBothForms ("exp", xs, [] (auto x) { return dsp::exp (x); });
    expectSameBitsInBothForms ("log", xs, [] (auto x) { return dsp::log (x); });
    expectSameBitsInBothForms ("expm1", xs, [] (auto x) { return dsp::expm1 (x); });
    expectSameBitsInBothForms ("tanh", xs, [] (auto x) { return dsp::tanh (x); });
    expectSameBitsInBothForms ("tanhRational", xs, [] (auto x) { return dsp::tanhRational (x); });
    expectSameBitsInBothForms ("log1p", xs, [] (auto x) { return dsp::log1p (x); });
    expectSameBitsInBothForms ("sqrt", xs, [] (auto x) { return sqrt (x); });
    expectSameBitsInBothForms ("roundedToFloat", xs, [] (auto x) { return x.roundedToFloat(); });
    expectSameBitsInBothForms ("exponentField", xs, [] (auto x) { return exponentField (x); });
    expectSameBitsInBothForms ("min, max", xs,
                               [] (auto x)
                               {
                                   using V = decltype (x);
                                   return max (min (x, V::broadcast (0.5)), V::make (-0.0, nan));
                               });
    expectSameBitsInBothForms ("select", xs,
                               [] (auto x)
                               {
                                   using V = decltype (x);
                                   return select (lessThan (x, V::broadcast (1.0)), -x, abs (x));
                               });

    // Truncation and powers of two take arguments in their ranges only.
    std::vector<double> small, exponents;
    for (double x : xs)
        if (std::abs (x) < 0x1p31)
            small.push_back (x);
    for (int k = -1022; k <= 1023; ++k)
        exponents.push_back (k);
    expectSameBitsInBothForms ("truncated", small, [] (auto x) { return dsp::double2detail::truncated (x); });
    expectSameBitsInBothForms ("powerOfTwo", exponents,
                               [] (auto x) { return dsp::double2detail::powerOfTwo (x); });
}
} // namespace double2_forms_test
