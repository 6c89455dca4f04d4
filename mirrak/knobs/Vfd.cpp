// Digital: a green-black phosphor-glass disc with a fixed fan of 17 lines lit up to the knob's
// position, lengthening along the sweep.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawVfd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.92f * R;

    bodyShadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF10221A), juce::Colour (0xFF020504)));
    edgeRing (ctx, r1, juce::Colour (0xFF435248), 1.2f);
    drawPhosphorFan (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    ring (ctx, 0.16f * R, 1.0f, ctx.colour.withAlpha (static_cast<juce::uint8> (0x80)));
    gloss (ctx, r1, 0x1A);
    pointerDropShadow (ctx, 0.1f * R, 0.3f * R, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.1f * R, 0.3f * R, 0.07f * R, ctx.colour.brighter (0.7f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawVfd (const Ctx& ctx)
{
    family::drawVfd (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawVfd (const Ctx& ctx)
{
    knobs::family::drawVfd (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
