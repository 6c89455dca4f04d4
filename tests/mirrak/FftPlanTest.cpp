#include "mirrak/spectrum/FftPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using mirrak::spectrum::FftPlan;

// The forward transform against a direct DFT in long double, X[k] = sum x[t] e^(-2 pi i k t / N),
// on a pseudo-random frame in -1..1 plus a DC offset and a strong tone.
TEST (FftPlan, MatchesDirectDft)
{
    for (const int n : {512, 1024})
    {
        SCOPED_TRACE (n);
        std::vector<float> x ((std::size_t)n);
        std::uint32_t seed = 12345u + (std::uint32_t)n;
        for (int t = 0; t < n; ++t)
        {
            seed = seed * 1664525u + 1013904223u;
            x[(std::size_t)t] = (float)((double)(seed >> 8) / 8388608.0 - 1.0) * 0.5f + 0.25f
                                + 0.7f * (float)std::sin (2.0 * std::numbers::pi * 37.3 * t / n);
        }

        FftPlan plan;
        plan.prepare (n);
        std::vector<float> re ((std::size_t)n / 2 + 1), im ((std::size_t)n / 2 + 1);
        plan.perform (x.data(), re.data(), im.data());

        const long double pi = 3.141592653589793238462643383279502884L;
        long double worst = 0, largest = 0;
        for (int k = 0; k <= n / 2; ++k)
        {
            long double sr = 0, si = 0;
            for (int t = 0; t < n; ++t)
            {
                const long double angle =
                    -2.0L * pi * (long double)((std::int64_t)k * t % n) / (long double)n;
                sr += (long double)x[(std::size_t)t] * std::cos (angle);
                si += (long double)x[(std::size_t)t] * std::sin (angle);
            }
            worst = std::max (worst, std::hypot (sr - re[(std::size_t)k], si - im[(std::size_t)k]));
            largest = std::max (largest, std::hypot (sr, si));
        }
        // Single-precision radix-2 error grows with log2 N; 2e-6 of the largest bin is ample.
        EXPECT_GT (largest, n * 0.2L);
        EXPECT_LT (worst, 2.0e-6L * largest) << "worst " << (double)worst << " of " << (double)largest;
    }
}

TEST (FftPlan, TablesFollowTheirDefinitions)
{
    FftPlan plan;
    plan.prepare (16);
    EXPECT_EQ (plan.half, 8);
    EXPECT_EQ (plan.bitReverse, (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));
    ASSERT_EQ (plan.twiddleCos.size(), 4u);
    EXPECT_FLOAT_EQ (plan.twiddleSin[2], -1.0f) << "sin (-2 pi 2 / 8)";
    ASSERT_EQ (plan.splitCos.size(), 9u);
    EXPECT_FLOAT_EQ (plan.splitCos[8], -1.0f) << "cos (-2 pi 8 / 16)";

    plan.prepare (2);
    EXPECT_EQ (plan.bitReverse, (std::vector<int>{0}));
    EXPECT_EQ (plan.twiddleCos.size(), 1u);
    std::vector<float> x{3.0f, 1.0f}, re (2), im (2);
    plan.perform (x.data(), re.data(), im.data());
    EXPECT_FLOAT_EQ (re[0], 4.0f);
    EXPECT_FLOAT_EQ (re[1], 2.0f);
    EXPECT_NEAR (im[1], 0.0f, 1e-6f);
}
