// Fixed arc of 14 radial bars lengthening along the sweep, lit from the start of the sweep up to
// the knob's value (the last two red), around a small dark cap with a pointer line.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/BarGraph.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawBrg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r2 = 0.54f * R;

    drawBarGraph (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    bodyShadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF08090A)));
    edgeRing (ctx, r2, juce::Colour (0xFF000000), 0.8f);
    pointerDropShadow (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawBrg (const Ctx& ctx)
{
    family::drawBrg (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawBrg (const Ctx& ctx)
{
    knobs::family::drawBrg (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
