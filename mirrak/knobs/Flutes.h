#pragma once

// Radial flutes that turn with the knob, lit from the upper left, for the fluted styles of both
// families (the context type is a template parameter).

#include "mirrak/knobs/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** A ring of n flutes, flute i on a = ctx.angle + i 2 pi / n, from distance d1 to d2 in pixels,
    coloured dark.interpolatedWith (light, L) with L = 0.5 + k (cos a - sin a) clamped to 0..1: the
    flute pointing to the upper left is the lightest. */
struct FluteRing
{
    int count;
    float d1, d2;
    float width;
    juce::Colour dark, light;
};

/** The angle of flute i of n and its light 0.5 + k (cos a - sin a), clamped to 0..1. */
template <typename Ctx>
std::pair<float, float> fluteAngleAndLight (const Ctx& ctx, int i, int n, float k)
{
    const float a =
        ctx.angle + static_cast<float> (i) * juce::MathConstants<float>::twoPi / static_cast<float> (n);
    return {a, std::clamp (0.5f + k * (std::cos (a) - std::sin (a)), 0.0f, 1.0f)};
}

/** Shaded flutes (k = 0.38), drawn one flute after the other: its shadow moved by (+0.6, +0.8) at
    width + 0.6 in 0xAA000000, the flute, and only where L > 0.38 a glint moved 0.25 px towards the
    centre along the flute, 0.35 x width, in 0x60FFFFFF. */
template <typename Ctx>
void shadedFlutes (const Ctx& ctx, const FluteRing& f)
{
    const juce::Colour shadowColour (0xAA000000), glintColour (0x60FFFFFF);
    for (int i = 0; i < f.count; ++i)
    {
        const auto [a, light] = fluteAngleAndLight (ctx, i, f.count, 0.38f);
        segment (ctx, f.d1, f.d2, a, f.width + 0.6f, shadowColour, {0.6f, 0.8f});
        segment (ctx, f.d1, f.d2, a, f.width, f.dark.interpolatedWith (f.light, light));
        if (light > 0.38f)
            segment (ctx, f.d1, f.d2, a, 0.35f * f.width, glintColour, direction (a) * -0.25f);
    }
}

/** Flat flutes (k = 0.35): the flute alone, no shadow and no glint. */
template <typename Ctx>
void flatFlutes (const Ctx& ctx, const FluteRing& f)
{
    for (int i = 0; i < f.count; ++i)
    {
        const auto [a, light] = fluteAngleAndLight (ctx, i, f.count, 0.35f);
        segment (ctx, f.d1, f.d2, a, f.width, f.dark.interpolatedWith (f.light, light));
    }
}
} // namespace mirrak::juce_adapter::knobs
