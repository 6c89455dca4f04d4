#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

/** Error measures of the two-lane maths tests, in units in the last place. */
namespace ulpmeasure
{

/** |y - exact| in units in the last place of the double nearest to the exact value (an
    extended-precision value: 64-bit mantissa, 11 bits beyond double). */
inline double ulpError (double y, long double exact)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nearest = (double)exact;
    if (nearest == 0.0)
        return y == 0.0 ? 0.0 : inf;
    const double ulp = std::nextafter (std::abs (nearest), inf) - std::abs (nearest);
    return (double)(std::abs ((long double)y - exact) / (long double)ulp);
}

/** Distance in representable doubles between two finite values. */
inline std::int64_t ulpDistance (double a, double b)
{
    const auto key = [] (double v)
    {
        const auto bits = std::bit_cast<std::int64_t> (v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = key (a) - key (b);
    return d < 0 ? -d : d;
}

} // namespace ulpmeasure
