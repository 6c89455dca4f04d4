#pragma once

#include <array>
#include <cstdint>

namespace mirrak::spectrum
{

/** One stop of the spectrogram's heat map: position in 0..1 and its colour. */
struct HeatStop
{
    float position;
    int red, green, blue;
};

/** Black through deep blue, purple, orange and yellow to near white. */
inline constexpr std::array<HeatStop, 6> heatStops{{
    {0.00f, 0, 0, 0},
    {0.18f, 10, 20, 90},
    {0.40f, 140, 20, 150},
    {0.62f, 245, 90, 30},
    {0.82f, 255, 215, 60},
    {1.00f, 255, 255, 235},
}};

/** The opaque heat-map colour (0xffRRGGBB) of an 8-bit level: v = level / 255 interpolated
    linearly between the two stops around it. */
std::uint32_t heatColour (std::uint8_t level) noexcept;

} // namespace mirrak::spectrum
