// Flat cream fluted knob with a cream cap and a pointer line in a dark tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawIvr (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.74f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF6EFD8), juce::Colour (0xFFA89C76)));
    drawRidgeRing (ctx,
                   {36, 0.76f * r1, 0.99f * r1, 1.4f, juce::Colour (0xFF857A58), juce::Colour (0xFFFFFBEA)});
    ring (ctx, r1, 0.8f, juce::Colour (0xFF4D4630));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFAF4DE), juce::Colour (0xFFC2B78F)));
    ring (ctx, r2, 0.8f, juce::Colour (0x66FFFFFF));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x33);
    pointerShadow (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.7f));
}
} // namespace mirrak::juce_adapter::knobs_flat
