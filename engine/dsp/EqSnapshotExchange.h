#pragma once

#include "engine/dsp/EqSnapshot.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace dsp
{

/**
    Hands complete EqSnapshot values from one writer thread (the audio thread) to any number of
    reader threads without locks and without the writer ever waiting.

    Two slots, each guarded by its own sequence counter (odd while the slot is being written), and
    an atomic index of the slot last published. The writer fills the slot that is not published,
    then publishes its index with release ordering. Every payload field is itself an atomic:
    the writer stores them with release ordering after marking the slot odd, the reader loads them
    with acquire ordering between two reads of the counter, so a copy that overlaps a rewrite is
    detected and retried, and no access is a data race in the C++ memory model. A reader only
    retries when the writer has published twice during one copy.
*/
class EqSnapshotExchange
{
public:
    /** Starts with a default EqSnapshot published. */
    EqSnapshotExchange() noexcept;

    EqSnapshotExchange (const EqSnapshotExchange&) = delete;
    EqSnapshotExchange& operator= (const EqSnapshotExchange&) = delete;

    /** Publishes a snapshot. One writer thread only; wait-free, allocates nothing. */
    void publish (const EqSnapshot& snapshot) noexcept;

    /** Returns a copy of the snapshot published last, never a mixture of two. Any thread. */
    EqSnapshot read() const noexcept;

    /** Returns how many snapshots were published since construction (relaxed; for tests). */
    std::uint64_t getPublishCount() const noexcept { return publishCount.load (std::memory_order_relaxed); }

private:
    static constexpr int numBands = EqSnapshot::numBands;
    static constexpr int numCoeffs = EqSnapshot::numBands * EqSnapshot::maxStages * 5;

    struct Slot
    {
        std::atomic<std::uint32_t> sequence{0};
        std::atomic<double> rate{44100.0};
        /** numStages in the low byte, the bypass flag in bit 8. */
        std::array<std::atomic<int>, numBands> bandWord{};
        /** b0, b1, b2, a1, a2 of stage k of band b at index (b * 4 + k) * 5. */
        std::array<std::atomic<double>, numCoeffs> coeffs{};
    };

    void write (Slot& slot, const EqSnapshot& snapshot) noexcept;

    std::array<Slot, 2> slots;
    std::atomic<int> published{0};
    std::atomic<std::uint64_t> publishCount{0};
};

} // namespace dsp
