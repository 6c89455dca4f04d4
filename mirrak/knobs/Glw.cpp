// Neon: a dark glass disc with a faint track, a glowing value arc in the knob colour, a glow dot
// and a light pointer.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawGlw (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.7f * R;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF12181D), juce::Colour (0xFF020304)));
    edgeRing (ctx, r1, ctx.colour.withAlpha (static_cast<juce::uint8> (0x8C)), 1.2f);
    drawNeonArcs (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    const float q = 0.12f * R;
    const auto dot = pointAt (ctx, 0.86f * r1, ctx.angle);
    ctx.g->setColour (ctx.colour.withAlpha (static_cast<juce::uint8> (0x59)));
    ctx.g->fillEllipse (dot.x - q, dot.y - q, 2.0f * q, 2.0f * q);
    pointerDropShadow (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R + 0.6f);
    pointerLine (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R, ctx.colour.brighter (0.7f));
    gloss (ctx, r1, 0x12);
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawGlw (const Ctx& ctx)
{
    family::drawGlw (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawGlw (const Ctx& ctx)
{
    knobs::family::drawGlw (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
