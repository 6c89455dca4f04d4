// Flat large black fluted skirt with a dark cap and a thick pointer line in the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawFat (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.9f * R, r2 = 0.74f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3C3D40), juce::Colour (0xFF050506)));
    drawRidgeRing (ctx,
                   {40, 0.8f * r1, 0.99f * r1, 1.4f, juce::Colour (0xFF050506), juce::Colour (0xFF55575B)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2D2E30), juce::Colour (0xFF09090A)));
    ring (ctx, r2, 0.8f, juce::Colour (0x30FFFFFF));
    pointerShadow (ctx, 0.08f * r1, 0.97f * r1, 0.11f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.08f * r1, 0.97f * r1, 0.11f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
