#pragma once

#include <cmath>
#include <limits>

/**
    Exact equality, for the comparisons meant to be exact: a cache keyed on the value it was made
    for, a value read back where it was stored. The same as a == b (so -0 equals +0 and a NaN
    equals nothing); the name says that exactness is intended, which -Wfloat-equal cannot tell.
*/
inline bool exactlyEqual (float a, float b) noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}

/** The same for doubles. */
inline bool exactlyEqual (double a, double b) noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}

/**
    Approximate float equality: equal when |a - b| is at most the smallest normal float or at
    most float epsilon times the larger magnitude; when either value is not finite, exact equality.
    (JUCE 7's own approximatelyEqual follows a different rule.)
*/
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return exactlyEqual (a, b);
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
           || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
