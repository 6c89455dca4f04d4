// Round black fluted body with a cap in the knob colour, a cream pointer over the flutes and eleven
// dots in a light tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawRd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R, r2 = 0.6f * r1;

    dots (ctx, 0.95f, 11, 0.045f * R, ctx.colour.brighter (0.4f));
    shadow (ctx, r1, 1.15f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFF45484C), juce::Colour (0xFF090A0C));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3D3F43), juce::Colour (0xFF09090A)));
    drawRidgeRing (ctx, {36, 0.74f * r1, 0.98f * r1, 2.1f, 1.5f, 0.525f, juce::Colour (0xFF060607),
                         juce::Colour (0xFF52555A)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));

    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.28f), ctx.colour.darker (0.45f)));
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, ctx.colour.brighter (0.65f), ctx.colour.darker (0.85f)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x42);

    pointerShadow (ctx, 0.64f * r1, 0.98f * r1, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.64f * r1, 0.98f * r1, 0.07f * R, juce::Colour (0xFFF1EFE6));
}
} // namespace mirrak::juce_adapter::knobs
