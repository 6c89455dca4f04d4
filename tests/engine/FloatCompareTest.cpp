/*
 * Checks approximatelyEqual against a table of float pairs with known answers, both ordinary and
 * non-finite.
 */
#include "engine/FloatCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (FloatCompare, ApproximatelyEqualRule)
{
    const float eps = std::numeric_limits<float>::epsilon();
    const float tiny = std::numeric_limits<float>::min();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float a, b;
        bool equal;
    };
    // Pairs sit on both sides of the limit. Near 1000 it is about 1.19e-4, so one float step of
    // 6.1e-5 counts as equal and a gap of 0.06 does not.
    const Row rows[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0f + eps, true}, // within epsilon times the larger magnitude
        {1.0f, 1.0f + 2.0f * eps, false},
        {1000.0f, std::nextafter (1000.0f, 2000.0f), true},
        {1000.0f, 1000.06f, false},
        {0.0f, tiny, true}, // within the smallest normal float
        {0.0f, 2.0f * tiny, false},
        {0.0f, -0.0f, true},
        {inf, inf, true}, // non-finite: exact comparison
        {inf, -inf, false},
        {inf, 1e30f, false},
        {nan, nan, false},
        {nan, 1.0f, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.a << " vs " << r.b);
        EXPECT_EQ (approximatelyEqual (r.a, r.b), r.equal);
        // Swapping the arguments must not change the answer, since the rule uses the larger
        // magnitude whichever side it is on.
        EXPECT_EQ (approximatelyEqual (r.b, r.a), r.equal);
    }
}
