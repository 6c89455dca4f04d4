#pragma once

#include <cmath>
#include <limits>

/**
    Approximate float equality: equal when |a - b| is at most the smallest normal float or at
    most float epsilon times the larger magnitude; when either value is not finite, exact equality.
    (JUCE 7's own approximatelyEqual follows a different rule.)
*/
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
           || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
