// Flat tall black knurled knob with a dark top and a long pointer line in a light tint of the knob
// colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawTl (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R, r2 = 0.7f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3B3E), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx,
                   {60, 0.74f * r1, 0.99f * r1, 1.1f, juce::Colour (0xFF060607), juce::Colour (0xFF55575B)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2C2D30), juce::Colour (0xFF09090A)));
    ring (ctx, r2, 0.8f, juce::Colour (0x2AFFFFFF));
    pointerShadow (ctx, 0.0f, 0.96f * r1, 0.08f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.0f, 0.96f * r1, 0.08f * R, ctx.colour.brighter (0.6f));
}
} // namespace mirrak::juce_adapter::knobs_flat
