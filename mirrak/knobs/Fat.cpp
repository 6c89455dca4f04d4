// Large black fluted skirt with a dark cap and a thick pointer line in the knob colour running
// almost to the skirt's edge.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawFat (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.9f * R, r2 = 0.74f * r1;

    shadow (ctx, r1, 1.2f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3C3D40), juce::Colour (0xFF060708)));
    drawRidgeRing (ctx, {40, 0.78f * r1, 0.99f * r1, 2.0f, 1.4f, 0.49f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF55585D)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2D2E30), juce::Colour (0xFF09090A)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x40FFFFFF), juce::Colour (0x88000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x40);
    pointerShadow (ctx, 0.08f * r1, 0.97f * r1, 0.11f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.08f * r1, 0.97f * r1, 0.11f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
