#include "engine/dsp/EqSnapshotExchange.h"

namespace dsp
{

EqSnapshotExchange::EqSnapshotExchange() noexcept
{
    const EqSnapshot initial;
    write (slots[0], initial);
    write (slots[1], initial);
    published.store (0, std::memory_order_release);
}

void EqSnapshotExchange::write (Slot& slot, const EqSnapshot& s) noexcept
{
    constexpr auto release = std::memory_order_release;
    const std::uint32_t seq = slot.sequence.load (std::memory_order_relaxed);
    // Odd while the slot is rewritten. The release stores below carry this mark with them: a
    // reader that loads any of them (acquire) afterwards sees the counter changed.
    slot.sequence.store (seq + 1, std::memory_order_relaxed);
    slot.rate.store (s.rate, release);
    for (int b = 0; b < numBands; ++b)
    {
        const int word = (s.numStages[(size_t)b] & 0xff) | (s.bypass[(size_t)b] ? 0x100 : 0);
        slot.bandWord[(size_t)b].store (word, release);
        for (int k = 0; k < EqSnapshot::maxStages; ++k)
        {
            const BiquadCoeffs& c = s.coeffs[(size_t)b][(size_t)k];
            auto* dst = &slot.coeffs[(size_t)((b * EqSnapshot::maxStages + k) * 5)];
            dst[0].store (c.b0, release);
            dst[1].store (c.b1, release);
            dst[2].store (c.b2, release);
            dst[3].store (c.a1, release);
            dst[4].store (c.a2, release);
        }
    }
    slot.sequence.store (seq + 2, release);
}

void EqSnapshotExchange::publish (const EqSnapshot& snapshot) noexcept
{
    // Only this thread changes `published`, so the slot it does not name is free to rewrite.
    const int target = 1 - published.load (std::memory_order_relaxed);
    write (slots[(size_t)target], snapshot);
    published.store (target, std::memory_order_release);
    publishCount.fetch_add (1, std::memory_order_relaxed);
}

EqSnapshot EqSnapshotExchange::read() const noexcept
{
    constexpr auto acquire = std::memory_order_acquire;
    EqSnapshot s;
    for (;;)
    {
        const Slot& slot = slots[(size_t)published.load (acquire)];
        const std::uint32_t before = slot.sequence.load (acquire);
        if ((before & 1u) != 0)
            continue; // being rewritten: the other slot is published by now
        s.rate = slot.rate.load (acquire);
        for (int b = 0; b < numBands; ++b)
        {
            const int word = slot.bandWord[(size_t)b].load (acquire);
            s.numStages[(size_t)b] = word & 0xff;
            s.bypass[(size_t)b] = (word & 0x100) != 0;
            for (int k = 0; k < EqSnapshot::maxStages; ++k)
            {
                BiquadCoeffs& c = s.coeffs[(size_t)b][(size_t)k];
                const auto* src = &slot.coeffs[(size_t)((b * EqSnapshot::maxStages + k) * 5)];
                c.b0 = src[0].load (acquire);
                c.b1 = src[1].load (acquire);
                c.b2 = src[2].load (acquire);
                c.a1 = src[3].load (acquire);
                c.a2 = src[4].load (acquire);
            }
        }
        // Ordered after the acquire loads above: unchanged means no payload value came from a
        // later rewrite of this slot.
        if (slot.sequence.load (std::memory_order_relaxed) == before)
            return s;
    }
}

} // namespace dsp
