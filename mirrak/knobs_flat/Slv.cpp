// Dark skirt carrying 21 light dots, a silver fluted cylinder and a silver cap; pointer in a dark
// tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawSlv (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.95f * R, r2 = 0.64f * R, r3 = 0.78f * r2;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF595D60), juce::Colour (0xFF1B1E20)));
    dots (ctx, 0.82f, 21, 0.05f * R, juce::Colour (0xFFE6E9EA));

    shadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFF4F6F6), juce::Colour (0xFF8C9397)));
    drawRidgeRing (ctx,
                   {60, 0.86f * r2, 0.98f * r2, 0.8f, juce::Colour (0xFF6C7377), juce::Colour (0xFFE9ECEE)});
    ring (ctx, r2, 0.8f, juce::Colour (0xFF30363A));

    disc (ctx, r3, diagonal (ctx, r3, juce::Colour (0xFFFFFFFF), juce::Colour (0xFFAAB1B5)));

    pointerShadow (ctx, 0.1f * r2, 0.76f * r2, 0.075f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.76f * r2, 0.075f * R, ctx.colour.darker (0.5f));
}
} // namespace mirrak::juce_adapter::knobs_flat
