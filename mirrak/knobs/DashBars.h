#pragma once

// The value ramp of the dash knob, shared by both families.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** Sixteen fixed bars along the sweep, bar i at m = i / 15 on the angle (1.6 m - 0.8) pi, from
    0.6 R out to (0.7 + 0.28 m) R, width 0.075 R. The drawn position v = (angle / pi + 0.8) / 1.6
    lights every bar with m <= clamp (v, 0, 1) + 1/32 (bar 0 at the minimum, all at the maximum).
    The last three bars (m > 0.84) are red, the others the knob colour; unlit bars keep their colour
    at alpha 0x1F. */
template <typename Ctx>
void dashBars (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float v = (ctx.angle / juce::MathConstants<float>::pi + 0.8f) / 1.6f;
    const float threshold = std::clamp (v, 0.0f, 1.0f) + 1.0f / 32.0f;
    const juce::Colour red (0xFFFF3B2A);

    for (int i = 0; i < 16; ++i)
    {
        const float m = static_cast<float> (i) / 15.0f;
        const float a = (1.6f * m - 0.8f) * juce::MathConstants<float>::pi;
        const juce::Point<float> dir (std::sin (a), -std::cos (a));
        const auto base = m > 0.84f ? red : ctx.colour;
        g.setColour (m <= threshold ? base : base.withAlpha (static_cast<juce::uint8> (0x1F)));
        g.drawLine ({ctx.centre + dir * (0.6f * R), ctx.centre + dir * (0.6f * R + (0.1f + 0.28f * m) * R)},
                    0.075f * R);
    }
}
} // namespace mirrak::juce_adapter::knobs
