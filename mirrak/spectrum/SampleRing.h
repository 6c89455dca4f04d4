#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace mirrak::spectrum
{

/**
    A lock-free mono sample ring of 32768 floats with a 64-bit written count.

    One writer (the audio thread) appends blocks folded to mono; any number of readers on other
    threads copy the newest samples. The writer stores a block's samples first and publishes the
    new count afterwards with release ordering; every slot is a relaxed atomic float, so a slot
    overwritten while a reader copies it can only spoil that reader's frame, never memory.
*/
class SampleRing
{
public:
    static constexpr int capacity = 32768;
    static constexpr std::uint64_t mask = capacity - 1;
    /** A copy is trusted only while the writer stayed this many slots behind the copied stretch. */
    static constexpr std::uint64_t dropMargin = capacity - 64;
    static constexpr int maxFrame = 16384;

    SampleRing() noexcept;

    SampleRing (const SampleRing&) = delete;
    SampleRing& operator= (const SampleRing&) = delete;

    /** Appends one block folded to mono: (ch0 + ch1) / 2 for two or more channels, ch0 alone
        for one; nothing for no channel or no sample. Audio thread; allocates nothing. */
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** The number of samples ever written (acquire load). */
    std::uint64_t getWritten() const noexcept { return written.load (std::memory_order_acquire); }

    /** The sample with running number `position` (relaxed load of its slot). */
    float sampleAt (std::uint64_t position) const noexcept
    {
        return samples[(std::size_t) (position & mask)].load (std::memory_order_relaxed);
    }

    /**
        Copies the newest n samples (1 <= n <= 16384) into dest, oldest first.

        Returns false without a frame when fewer than n samples were ever written, when n is out
        of range, or when the writer may have overtaken the copy (the count rose so far during the
        copy that fewer than 64 slots separated it from the copied stretch); the caller tries again
        later. On success `startPosition` receives the running number of dest[0].
    */
    bool copyNewest (float* dest, int n, std::uint64_t& startPosition) const noexcept;

private:
    std::array<std::atomic<float>, capacity> samples;
    std::atomic<std::uint64_t> written { 0 };
};

} // namespace mirrak::spectrum
