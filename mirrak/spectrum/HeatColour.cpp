#include "mirrak/spectrum/HeatColour.h"

#include <algorithm>
#include <cmath>

namespace mirrak::spectrum
{

std::uint32_t heatColour (std::uint8_t level) noexcept
{
    const float v = (float)level / 255.0f;
    const int k = v <= 0.18f ? 0 : v <= 0.40f ? 1 : v <= 0.62f ? 2 : v <= 0.82f ? 3 : 4;
    const auto& a = heatStops[(std::size_t)k];
    const auto& b = heatStops[(std::size_t)k + 1];
    const float t = std::clamp ((v - a.position) / (b.position - a.position), 0.0f, 1.0f);

    auto channel = [t] (int from, int to)
    { return (std::uint32_t)std::lroundf ((float)from + (float)(to - from) * t); };

    return 0xff000000u | (channel (a.red, b.red) << 16) | (channel (a.green, b.green) << 8)
           | channel (a.blue, b.blue);
}

} // namespace mirrak::spectrum
