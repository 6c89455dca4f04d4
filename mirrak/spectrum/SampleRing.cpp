#include "SampleRing.h"

#include <algorithm>

namespace mirrak::spectrum
{

SampleRing::SampleRing() noexcept
{
    for (auto& s : samples)
        s.store (0.0f, std::memory_order_relaxed);
}

void SampleRing::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int k = std::min (numChannels, 2);
    if (k <= 0 || numSamples <= 0 || channels == nullptr)
        return;

    const std::uint64_t w = written.load (std::memory_order_relaxed);
    const float scale = 1.0f / (float) k;
    const float* x0 = channels[0];
    const float* x1 = k == 2 ? channels[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float s = 0.0f + x0[i];
        if (x1 != nullptr)
            s += x1[i];
        samples[(std::size_t) ((w + (std::uint64_t) i) & mask)].store (s * scale, std::memory_order_relaxed);
    }

    written.store (w + (std::uint64_t) numSamples, std::memory_order_release);
}

bool SampleRing::copyNewest (float* dest, int n, std::uint64_t& startPosition) const noexcept
{
    if (n < 1 || n > maxFrame)
        return false;

    const std::uint64_t w = written.load (std::memory_order_acquire);
    if (w < (std::uint64_t) n)
        return false;

    const std::uint64_t start = w - (std::uint64_t) n;
    for (int i = 0; i < n; ++i)
        dest[i] = sampleAt (start + (std::uint64_t) i);

    const std::uint64_t w2 = written.load (std::memory_order_acquire);
    if (w2 - start > dropMargin)
        return false;

    startPosition = start;
    return true;
}

} // namespace mirrak::spectrum
