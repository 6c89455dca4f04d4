// Dark glass face with a thin neon ring, a glowing value arc ending in a bright dot at the pointer,
// an inner ring and a translucent pointer line, all in the knob colour.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawNeo (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.8f * R;
    const auto c = ctx.colour;
    constexpr float a0 = -0.8f * juce::MathConstants<float>::pi;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF0A0F14), juce::Colour (0xFF020305)));
    arcStroke (ctx, r1, a0, -a0, 0.04f * R, c.withAlpha (static_cast<juce::uint8> (0x40)));
    arcStroke (ctx, r1, a0, ctx.angle, 0.16f * R, c.withAlpha (static_cast<juce::uint8> (0x33)));
    arcStroke (ctx, r1, a0, ctx.angle, 0.05f * R, c);
    edgeRing (ctx, 0.62f * r1, c.withAlpha (static_cast<juce::uint8> (0x59)), 0.8f);

    const auto dot = pointAt (ctx, r1, ctx.angle);
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillEllipse (juce::Rectangle<float> (0.26f * R, 0.26f * R).withCentre (dot));
    g.setColour (c.brighter (0.7f));
    g.fillEllipse (juce::Rectangle<float> (0.14f * R, 0.14f * R).withCentre (dot));

    pointerDropShadow (ctx, 0.2f * r1, 0.58f * r1, 0.04f * R + 0.6f);
    pointerLine (ctx, 0.2f * r1, 0.58f * r1, 0.04f * R, c.withAlpha (static_cast<juce::uint8> (0xCC)));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawNeo (const Ctx& ctx)
{
    family::drawNeo (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawNeo (const Ctx& ctx)
{
    knobs::family::drawNeo (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
