#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace mirrak::spectrum
{

/**
    A lock-free mono sample ring of 32768 floats with a 64-bit written count.

    One writer (the audio thread) appends blocks folded to mono; any number of readers on other
    threads copy the newest samples. Every slot is a relaxed atomic float, so a slot overwritten
    while a reader copies it can only spoil that reader's frame, never memory.

    Writer: stores the end of the block it is about to write in `claimed`, then a release fence,
    then the slots, then publishes the same count in `written` with release ordering.
    Reader: loads `written` (acquire) to pick the stretch, copies the slots, then an acquire fence
    and a load of `claimed`. A slot value that came from a block the writer started after the
    fence makes that block's claim visible to the final load (fence-to-fence synchronisation), so
    any overwrite of the copied stretch, published or still in flight, shows in the claim and the
    frame is dropped.
*/
class SampleRing
{
public:
    static constexpr int capacity = 32768;
    static constexpr std::uint64_t mask = capacity - 1;
    /** A copy is trusted only while the writer's claim stayed this many slots behind the copied
        stretch: claimed - start <= 32704 (64 slots of margin below the ring's length). */
    static constexpr std::uint64_t dropMargin = capacity - 64;
    static constexpr int maxFrame = 16384;

    SampleRing() noexcept;

    SampleRing (const SampleRing&) = delete;
    SampleRing& operator= (const SampleRing&) = delete;

    /** Appends one block folded to mono: (ch0 + ch1) / 2 for two or more channels, ch0 alone
        for one; nothing for no channel or no sample. Audio thread; allocates nothing.
        Equivalent to publish (write (...)). */
    void push (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        publish (write (channels, numChannels, numSamples));
    }

    /** First half of push: claims the block's stretch, stores its slots and returns the count
        that publishes it (the current count for an empty block). Writer thread only. */
    std::uint64_t write (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Second half of push: makes every slot below `count` visible to readers (release store). */
    void publish (std::uint64_t count) noexcept { written.store (count, std::memory_order_release); }

    /** The number of samples ever published (acquire load). */
    std::uint64_t getWritten() const noexcept { return written.load (std::memory_order_acquire); }

    /** The sample with running number `position` (relaxed load of its slot). */
    float sampleAt (std::uint64_t position) const noexcept
    {
        return samples[(std::size_t)(position & mask)].load (std::memory_order_relaxed);
    }

    /**
        Copies the newest n samples (1 <= n <= 16384) into dest, oldest first.

        Returns false without a frame when fewer than n samples were ever written, when n is out
        of range, or when the writer may have overtaken the copy (its claim rose so far during
        the copy that fewer than 64 slots separated it from the copied stretch); the caller tries
        again later. On success `startPosition` receives the running number of dest[0].
        Equivalent to beginCopy, copySlots over the frame, copyIntact.
    */
    bool copyNewest (float* dest, int n, std::uint64_t& startPosition) const noexcept;

    /** Reader step 1: picks the newest n published samples. False when n is outside 1..16384 or
        fewer than n samples were ever published; else `startPosition` = written - n. */
    bool beginCopy (int n, std::uint64_t& startPosition) const noexcept;

    /** Reader step 2: copies `count` samples from running number `first` on (relaxed loads). */
    void copySlots (std::uint64_t first, float* dest, int count) const noexcept;

    /** Reader step 3: true when no block claimed since beginCopy can have reached the stretch
        that starts at `startPosition` (acquire fence, then the drop rule on `claimed`). */
    bool copyIntact (std::uint64_t startPosition) const noexcept;

private:
    std::array<std::atomic<float>, capacity> samples;
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> claimed{0};
};

} // namespace mirrak::spectrum
