// Digital: a dark cylinder inside a fixed arc of 21 segments lit up to the knob's position, the
// last three red.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawSeg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.6f * R;

    drawSegmentArc (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    bodyShadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF2D2F33), juce::Colour (0xFF08090A)));
    edgeRing (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    edgeRing (ctx, 0.88f * r1, juce::Colour (0x1AFFFFFF), 0.8f);
    gloss (ctx, r1, 0x12);
    pointerDropShadow (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawSeg (const Ctx& ctx)
{
    family::drawSeg (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawSeg (const Ctx& ctx)
{
    knobs::family::drawSeg (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
