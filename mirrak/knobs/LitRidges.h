#pragma once

// A ring of radial ridges (flutes, knurling) that turns with the knob, each lit by its direction:
// ridge i at a = angle + i 2 pi / count has the light L = clamp (0.5 + gain (cos a - sin a), 0, 1),
// brightest towards the upper left.

#include "mirrak/knobs/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
struct RidgeLook
{
    int count;
    /** The ridges run from distance from to distance to, in pixels. */
    float from, to;
    /** Light gain of the direction term. */
    float gain;
    /** Ridge line width and its colour at L = 0 and L = 1. */
    float width;
    juce::uint32 dark, light;
    /** With relief, each ridge first casts a shadow (moved by (+0.6, +0.8), width shadowWidth,
        0xAA000000) and a ridge with L > 0.38 gets a glint on top (moved 0.25 px towards the
        centre, width glintWidth, 0x60FFFFFF). */
    bool relief = false;
    float shadowWidth = 0.0f, glintWidth = 0.0f;
};

template <typename Ctx>
void litRidges (const Ctx& ctx, const RidgeLook& look)
{
    const double step = 2.0 * juce::MathConstants<double>::pi / look.count;
    const juce::Colour dark (look.dark), light (look.light);
    for (int i = 0; i < look.count; ++i)
    {
        const float a = static_cast<float> (ctx.angle + i * step);
        const float s = std::sin (a), c = std::cos (a);
        const float L = std::clamp (0.5f + look.gain * (c - s), 0.0f, 1.0f);
        if (look.relief)
            segment (ctx, look.from, look.to, a, look.shadowWidth, juce::Colour (0xAA000000u), {0.6f, 0.8f});
        segment (ctx, look.from, look.to, a, look.width, dark.interpolatedWith (light, L));
        if (look.relief && L > 0.38f)
            segment (ctx, look.from, look.to, a, look.glintWidth, juce::Colour (0x60FFFFFFu),
                     direction (a) * -0.25f);
    }
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
using knobs::litRidges;
using knobs::RidgeLook;
} // namespace mirrak::juce_adapter::knobs_flat
