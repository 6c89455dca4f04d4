// Lit band in the knob colour along a fixed track from the start of the sweep to the pointer,
// red over the last part of the sweep, around a small dark cap with a pointer line.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

#include <algorithm>

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawArc (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R;
    const float w = 0.17f * R;
    const float r2 = 0.6f * R;
    // Sweep start and the angle of v = 0.86, where the band turns red.
    constexpr float a0 = -0.8f * juce::MathConstants<float>::pi;
    constexpr float aRed = 0.576f * juce::MathConstants<float>::pi;
    const float bandEnd = std::min (ctx.angle, aRed);

    arcStroke (ctx, r1, a0, -a0, w, ctx.colour.withAlpha (static_cast<juce::uint8> (0x24)));
    arcStroke (ctx, r1, a0, bandEnd, 1.6f * w, ctx.colour.withAlpha (static_cast<juce::uint8> (0x38)));
    arcStroke (ctx, r1, a0, bandEnd, w, ctx.colour);
    arcStroke (ctx, r1, aRed, ctx.angle, w, juce::Colour (0xFFE4412C));

    bodyShadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF08090A)));
    edgeRing (ctx, r2, juce::Colour (0xFF000000), 0.8f);
    gloss (ctx, r2, 0x12);
    pointerDropShadow (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawArc (const Ctx& ctx)
{
    family::drawArc (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawArc (const Ctx& ctx)
{
    knobs::family::drawArc (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
