// Round black fluted body with a cap in the knob colour, a cream pointer over the flutes and eleven
// dots in a light tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawRd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R, r2 = 0.6f * r1;

    dots (ctx, 0.95f, 11, 0.045f * R, ctx.colour.brighter (0.4f));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3D3F43), juce::Colour (0xFF09090A)));
    drawRidgeRing (ctx,
                   {36, 0.74f * r1, 0.98f * r1, 1.4f, juce::Colour (0xFF060607), juce::Colour (0xFF4B4D51)});
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));

    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.25f), ctx.colour.darker (0.45f)));
    ring (ctx, r2, 0.8f, ctx.colour.darker (0.75f));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x33);

    pointerShadow (ctx, 0.66f * r1, 0.96f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.66f * r1, 0.96f * r1, 0.07f * R, juce::Colour (0xFFF1EFE6));
}
} // namespace mirrak::juce_adapter::knobs_flat
