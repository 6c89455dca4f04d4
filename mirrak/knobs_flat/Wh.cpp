// Flat black knurled skirt under a white cap, dark pointer line in a deep shade of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawWh (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.64f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3B3E), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx,
                   {44, 0.74f * r1, 0.99f * r1, 1.3f, juce::Colour (0xFF060607), juce::Colour (0xFF55575B)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFBFBFA), juce::Colour (0xFF9EA3A5)));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF2C3033));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x26);
    pointerShadow (ctx, 0.0f, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.0f, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.6f));
}
} // namespace mirrak::juce_adapter::knobs_flat
