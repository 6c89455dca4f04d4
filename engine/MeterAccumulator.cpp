#include "engine/MeterAccumulator.h"

#include <algorithm>
#include <cmath>

void MeterAccumulator::accumulate (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || channels == nullptr)
        return;

    const int used = std::min (numChannels, 2);
    const int n = std::max (numSamples, 0);

    for (int c = 0; c < used; ++c)
    {
        const float* x = channels[c];
        float p = 0.0f;
        double s = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (x[i]);
            if (a > p) // a NaN sample compares false and leaves the peak alone
                p = a;
            s += (double)x[i] * (double)x[i];
        }

        float stored = peak[(size_t)c].load (std::memory_order_relaxed);
        while (p > stored && !peak[(size_t)c].compare_exchange_weak (stored, p, std::memory_order_relaxed))
        {
        }

        double sum = sumSquares[(size_t)c].load (std::memory_order_relaxed);
        while (!sumSquares[(size_t)c].compare_exchange_weak (sum, sum + s, std::memory_order_relaxed))
        {
        }

        count[(size_t)c].fetch_add (n, std::memory_order_relaxed);
    }
}

MeterAccumulator::ChannelTake MeterAccumulator::take (int channel) noexcept
{
    const auto c = (size_t)std::clamp (channel, 0, 1);
    ChannelTake t;
    t.peak = peak[c].exchange (0.0f, std::memory_order_relaxed);
    t.sumSquares = sumSquares[c].exchange (0.0, std::memory_order_relaxed);
    t.count = count[c].exchange (0, std::memory_order_relaxed);
    return t;
}
