/*
 * Feeds small blocks of known samples to a MeterAccumulator and checks the peak, sum of squares
 * and count that take returns for each channel. Blocks add up until a take, which hands over the
 * totals and starts that channel again from zero. The last test runs accumulate and take on two
 * threads at once and compares the grand totals.
 */
#include "engine/MeterAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

TEST (MeterAccumulator, MonoBlockAddsPeakSumAndCount)
{
    MeterAccumulator m;
    std::vector<float> x (100, 0.5f);
    const float* ptr = x.data();
    m.accumulate (&ptr, 1, 100);

    const auto left = m.take (0);
    EXPECT_EQ (left.peak, 0.5f);
    EXPECT_DOUBLE_EQ (left.sumSquares, 25.0);
    EXPECT_EQ (left.count, 100);
    EXPECT_DOUBLE_EQ (left.meanSquare(), 0.25);

    // A mono block leaves channel 1 untouched, and meanSquare of an empty total is 0 rather than
    // the NaN of 0 / 0.
    const auto right = m.take (1);
    EXPECT_EQ (right.peak, 0.0f);
    EXPECT_EQ (right.sumSquares, 0.0);
    EXPECT_EQ (right.count, 0);
    EXPECT_EQ (right.meanSquare(), 0.0);
}

TEST (MeterAccumulator, MetersOnlyFirstTwoChannelsAndKeepsLargestPeak)
{
    MeterAccumulator m;
    // The third channel is far louder than the others, so any leak of it into the two metered ones
    // would show in their peaks. The -0.8 checks that the peak is a magnitude.
    std::vector<float> a{0.1f, -0.8f}, b{0.3f, 0.2f}, c{5.0f, 5.0f};
    const float* ptrs[] = {a.data(), b.data(), c.data()};
    m.accumulate (ptrs, 3, 2);
    std::vector<float> quiet{0.05f, 0.05f};
    const float* quietPtrs[] = {quiet.data(), quiet.data()};
    m.accumulate (quietPtrs, 2, 2);

    const auto l = m.take (0), r = m.take (1);
    EXPECT_EQ (l.peak, 0.8f);
    EXPECT_EQ (r.peak, 0.3f);
    EXPECT_NEAR (r.sumSquares, 0.09 + 0.04 + 2 * 0.0025, 1e-7);
    EXPECT_EQ (l.count, 4);
}

TEST (MeterAccumulator, NaNLeavesPeakOfOtherSamples)
{
    MeterAccumulator m;
    std::vector<float> x{0.2f, std::numeric_limits<float>::quiet_NaN(), -0.4f};
    const float* ptr = x.data();
    m.accumulate (&ptr, 1, 3);
    const auto t = m.take (0);
    EXPECT_EQ (t.peak, 0.4f);
    // The NaN does reach the sum and the count; only the peak skips it.
    EXPECT_TRUE (std::isnan (t.sumSquares));
    EXPECT_EQ (t.count, 3);
}

TEST (MeterAccumulator, SecondTakeIsZeroAndEmptyBlockChangesNothing)
{
    MeterAccumulator m;
    std::vector<float> x{1.0f};
    const float* ptr = x.data();
    m.accumulate (&ptr, 1, 1);
    m.accumulate (&ptr, 1, 0);
    m.accumulate (&ptr, 1, -3);
    // With no channels the null pointer array must not be read, even though the sample count is
    // 10.
    m.accumulate (nullptr, 0, 10);
    EXPECT_EQ (m.take (0).count, 1);
    const auto again = m.take (0);
    EXPECT_EQ (again.peak, 0.0f);
    EXPECT_EQ (again.sumSquares, 0.0);
    EXPECT_EQ (again.count, 0);
}

// A writer and a taking reader running at once lose nothing and count nothing twice.
TEST (MeterAccumulator, ConcurrentTakesSumToEverythingWritten)
{
    // The sample values 0.5 and -1 have squares that add without rounding in a double, so the
    // totals of 640000 samples per channel can be compared exactly.
    MeterAccumulator m;
    constexpr int blocks = 20000, n = 32;
    std::atomic<bool> done{false};

    std::thread writer (
        [&]
        {
            std::vector<float> l (n, 0.5f), r (n, -1.0f);
            const float* ptrs[] = {l.data(), r.data()};
            for (int b = 0; b < blocks; ++b)
                m.accumulate (ptrs, 2, n);
            done.store (true);
        });

    double sumL = 0.0, sumR = 0.0;
    std::int64_t countL = 0, countR = 0;
    float peakR = 0.0f;
    auto takeAll = [&]
    {
        auto l = m.take (0), r = m.take (1);
        sumL += l.sumSquares;
        sumR += r.sumSquares;
        countL += l.count;
        countR += r.count;
        peakR = std::max (peakR, r.peak);
    };
    while (!done.load())
        takeAll();
    writer.join();
    // This take runs after the join, because the writer may add blocks between the loop's last
    // take and the setting of done.
    takeAll();

    EXPECT_EQ (countL, (std::int64_t)blocks * n);
    EXPECT_EQ (countR, (std::int64_t)blocks * n);
    EXPECT_DOUBLE_EQ (sumL, 0.25 * blocks * n);
    EXPECT_DOUBLE_EQ (sumR, 1.0 * blocks * n);
    EXPECT_EQ (peakR, 1.0f);
}
