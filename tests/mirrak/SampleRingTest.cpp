#include "mirrak/spectrum/SampleRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using mirrak::spectrum::SampleRing;

namespace
{
void pushBlock (SampleRing& ring, std::vector<std::vector<float>>& chans, int n)
{
    std::vector<const float*> ptrs;
    for (auto& c : chans)
        ptrs.push_back (c.data());
    ring.push (ptrs.data(), (int)ptrs.size(), n);
}
} // namespace

TEST (SampleRing, FoldsToMonoAndAdvancesCount)
{
    auto ring = std::make_unique<SampleRing>();
    std::vector<std::vector<float>> stereo{std::vector<float> (512, 1.0f), std::vector<float> (512, 0.0f)};
    pushBlock (*ring, stereo, 512);
    EXPECT_EQ (ring->getWritten(), 512u);
    for (std::uint64_t i = 0; i < 512; ++i)
        ASSERT_EQ (ring->sampleAt (i), 0.5f);

    std::vector<std::vector<float>> opposite{std::vector<float> (8, 1.0f), std::vector<float> (8, -1.0f)};
    pushBlock (*ring, opposite, 8);
    for (std::uint64_t i = 512; i < 520; ++i)
        ASSERT_EQ (ring->sampleAt (i), 0.0f);

    std::vector<std::vector<float>> mono{std::vector<float> (4, 0.75f)};
    pushBlock (*ring, mono, 4);
    EXPECT_EQ (ring->sampleAt (522), 0.75f) << "a mono block is written unscaled";

    std::vector<std::vector<float>> four{std::vector<float> (4, 0.25f), std::vector<float> (4, 0.25f),
                                         std::vector<float> (4, 9.0f), std::vector<float> (4, 9.0f)};
    pushBlock (*ring, four, 4);
    EXPECT_EQ (ring->sampleAt (525), 0.25f) << "only the first two channels are folded";
    EXPECT_EQ (ring->getWritten(), 528u);
}

TEST (SampleRing, EmptyBlocksChangeNothing)
{
    auto ring = std::make_unique<SampleRing>();
    std::vector<std::vector<float>> stereo{std::vector<float> (4, 1.0f), std::vector<float> (4, 1.0f)};
    pushBlock (*ring, stereo, 0);
    ring->push (nullptr, 0, 4);
    std::vector<const float*> ptrs{stereo[0].data(), stereo[1].data()};
    ring->push (ptrs.data(), 2, -5);
    EXPECT_EQ (ring->getWritten(), 0u);
    EXPECT_EQ (ring->sampleAt (0), 0.0f);
}

TEST (SampleRing, WrapsAroundTheEnd)
{
    auto ring = std::make_unique<SampleRing>();
    std::vector<std::vector<float>> mono{std::vector<float> (32760, 0.0f)};
    pushBlock (*ring, mono, 32760);

    std::vector<std::vector<float>> block{std::vector<float> (16)};
    for (int i = 0; i < 16; ++i)
        block[0][(size_t)i] = (float)(i + 1);
    pushBlock (*ring, block, 16);

    EXPECT_EQ (ring->getWritten(), 32776u);
    EXPECT_EQ (ring->sampleAt (32760), 1.0f);
    EXPECT_EQ (ring->sampleAt (32767), 8.0f);
    EXPECT_EQ (ring->sampleAt (32768), 9.0f) << "slot 0 holds the ninth sample";
    EXPECT_EQ (ring->sampleAt (32775), 16.0f);
}

TEST (SampleRing, NewestSampleAfterFortyThousand)
{
    auto ring = std::make_unique<SampleRing>();
    std::vector<std::vector<float>> mono{std::vector<float> (40000)};
    for (int i = 0; i < 40000; ++i)
        mono[0][(size_t)i] = (float)i;
    pushBlock (*ring, mono, 40000);
    EXPECT_EQ (ring->getWritten(), 40000u);
    EXPECT_EQ (ring->sampleAt (7231), 39999.0f) << "slot 39999 & 32767 = 7231 holds the newest";

    std::vector<float> frame (16384);
    std::uint64_t start = 0;
    ASSERT_TRUE (ring->copyNewest (frame.data(), 16384, start));
    EXPECT_EQ (start, 40000u - 16384u);
    EXPECT_EQ (frame.front(), (float)start);
    EXPECT_EQ (frame.back(), 39999.0f);
}

TEST (SampleRing, NoFrameBeforeEnoughSamplesOrOutOfRange)
{
    auto ring = std::make_unique<SampleRing>();
    std::vector<std::vector<float>> mono{std::vector<float> (16383, 0.1f)};
    pushBlock (*ring, mono, 16383);

    std::vector<float> frame (16385);
    std::uint64_t start = 99;
    EXPECT_FALSE (ring->copyNewest (frame.data(), 16384, start));
    EXPECT_EQ (start, 99u);
    EXPECT_FALSE (ring->copyNewest (frame.data(), 0, start));
    EXPECT_FALSE (ring->copyNewest (frame.data(), 16385, start));
    EXPECT_TRUE (ring->copyNewest (frame.data(), 16383, start));
}

// A writer publishes a running sample number while a reader copies frames: every frame the
// reader accepts must be one contiguous stretch of the stream.
TEST (SampleRing, ConcurrentReaderSeesOnlyContiguousFrames)
{
    auto ring = std::make_unique<SampleRing>();
    constexpr std::uint64_t wrap = 1u << 22; // running numbers stay exact in float
    std::atomic<bool> stop{false};

    std::thread writer (
        [&]
        {
            std::vector<float> block (64);
            const float* ptr = block.data();
            for (std::uint64_t pos = 0; !stop.load (std::memory_order_relaxed); pos += block.size())
            {
                for (std::size_t i = 0; i < block.size(); ++i)
                    block[i] = (float)((pos + i) % wrap);
                ring->push (&ptr, 1, (int)block.size());
            }
        });

    std::vector<float> frame (4096);
    int accepted = 0, attempts = 0;
    bool contiguous = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (accepted < 2000 && contiguous && std::chrono::steady_clock::now() < deadline)
    {
        ++attempts;
        std::uint64_t start = 0;
        if (!ring->copyNewest (frame.data(), (int)frame.size(), start))
            continue;
        ++accepted;
        for (std::size_t i = 0; i < frame.size() && contiguous; ++i)
            contiguous = frame[i] == (float)((start + i) % wrap);
    }
    stop.store (true);
    writer.join();
    EXPECT_TRUE (contiguous);
    EXPECT_GT (accepted, 0) << attempts << " attempts";
}

// The reader picks the newest 4096 samples and copies the first eight; meanwhile the writer
// publishes up to 32704 samples past the stretch's start (still inside the margin) and writes a
// 512-sample block without publishing it, which overwrites the stretch's slots from position
// start - 64 to start + 447. The rest of the copy reads those new values, so the frame is torn and
// must be dropped although the published count alone would pass the margin. Without the block
// in flight the same copy is intact and accepted.
TEST (SampleRing, DropsAFrameTornByABlockInFlight)
{
    for (const bool blockInFlight : {true, false})
    {
        SCOPED_TRACE (blockInFlight ? "block in flight" : "no block in flight");
        auto ring = std::make_unique<SampleRing>();
        std::uint64_t next = 0;
        auto pushRamp = [&] (int n, bool publish)
        {
            std::vector<float> block ((std::size_t)n);
            for (int i = 0; i < n; ++i)
                block[(std::size_t)i] = (float)(next + (std::uint64_t)i);
            const float* ptr = block.data();
            const auto count = ring->write (&ptr, 1, n);
            next += (std::uint64_t)n;
            if (publish)
                ring->publish (count);
        };

        pushRamp (10000, true);
        constexpr int n = 4096;
        std::uint64_t start = 0;
        ASSERT_TRUE (ring->beginCopy (n, start));
        EXPECT_EQ (start, 10000u - n);

        std::vector<float> frame (n);
        ring->copySlots (start, frame.data(), 8);

        const auto publishedEnd = start + SampleRing::dropMargin;
        while (next < publishedEnd)
            pushRamp ((int)std::min<std::uint64_t> (4096, publishedEnd - next), true);
        ASSERT_EQ (ring->getWritten() - start, SampleRing::dropMargin);
        if (blockInFlight)
            pushRamp (512, false);

        ring->copySlots (start + 8, frame.data() + 8, n - 8);
        bool contiguous = true;
        for (int i = 0; i < n; ++i)
            contiguous = contiguous && frame[(std::size_t)i] == (float)(start + (std::uint64_t)i);

        EXPECT_EQ (contiguous, !blockInFlight) << "the copy is torn exactly when a block is in flight";
        EXPECT_EQ (ring->copyIntact (start), !blockInFlight);
    }
}
