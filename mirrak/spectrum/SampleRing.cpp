#include "mirrak/spectrum/SampleRing.h"

#include <algorithm>

namespace mirrak::spectrum
{

SampleRing::SampleRing() noexcept
{
    for (auto& s : samples)
        s.store (0.0f, std::memory_order_relaxed);
}

std::uint64_t SampleRing::write (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const std::uint64_t w = written.load (std::memory_order_relaxed);
    const int k = std::min (numChannels, 2);
    if (k <= 0 || numSamples <= 0 || channels == nullptr)
        return w;

    const std::uint64_t end = w + (std::uint64_t)numSamples;
    // The claim must be visible to any reader that sees one of the slots stored below.
    claimed.store (end, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    const float scale = 1.0f / (float)k;
    const float* x0 = channels[0];
    const float* x1 = k == 2 ? channels[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float s = 0.0f + x0[i];
        if (x1 != nullptr)
            s += x1[i];
        samples[(std::size_t)((w + (std::uint64_t)i) & mask)].store (s * scale, std::memory_order_relaxed);
    }

    return end;
}

bool SampleRing::beginCopy (int n, std::uint64_t& startPosition) const noexcept
{
    if (n < 1 || n > maxFrame)
        return false;

    const std::uint64_t w = written.load (std::memory_order_acquire);
    if (w < (std::uint64_t)n)
        return false;

    startPosition = w - (std::uint64_t)n;
    return true;
}

void SampleRing::copySlots (std::uint64_t first, float* dest, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = sampleAt (first + (std::uint64_t)i);
}

bool SampleRing::copyIntact (std::uint64_t startPosition) const noexcept
{
    std::atomic_thread_fence (std::memory_order_acquire);
    return claimed.load (std::memory_order_relaxed) - startPosition <= dropMargin;
}

bool SampleRing::copyNewest (float* dest, int n, std::uint64_t& startPosition) const noexcept
{
    std::uint64_t start = 0;
    if (!beginCopy (n, start))
        return false;

    copySlots (start, dest, n);
    if (!copyIntact (start))
        return false;

    startPosition = start;
    return true;
}

} // namespace mirrak::spectrum
