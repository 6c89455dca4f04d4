#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
    Level data of one side (input or output) handed from the audio thread to the meter panel.

    Per channel (0 left, 1 right): the largest absolute sample, the sum of squared samples and the
    number of samples since the reader last took the record. The writer changes the fields only
    with atomic read-modify-write operations, the reader only with atomic exchanges to zero, so no
    block is lost or counted twice. No lock on either side.
*/
class MeterAccumulator
{
public:
    /** What one take returns for one channel. */
    struct ChannelTake
    {
        float peak = 0.0f;
        double sumSquares = 0.0;
        std::int64_t count = 0;

        /** Mean square of the taken samples, 0 when none were counted. */
        double meanSquare() const noexcept { return count > 0 ? sumSquares / (double)count : 0.0; }
    };

    MeterAccumulator() = default;
    MeterAccumulator (const MeterAccumulator&) = delete;
    MeterAccumulator& operator= (const MeterAccumulator&) = delete;

    /** Adds one block: the first channel, or the first two when there are two or more.
        Three atomic operations per channel; audio thread; allocates nothing. */
    void accumulate (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Takes one channel's fields by exchanging each with 0, in the order peak, sum, count. */
    ChannelTake take (int channel) noexcept;

    std::array<std::atomic<float>, 2> peak{};
    std::array<std::atomic<double>, 2> sumSquares{};
    std::array<std::atomic<std::int64_t>, 2> count{};
};
