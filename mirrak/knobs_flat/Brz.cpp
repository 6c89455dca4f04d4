// Flat brass knob: knurled brass skirt under a brass cap, pointer line in a deep shade of the knob
// colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawBrz (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R;
    const float r2 = 0.76f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF3D684), juce::Colour (0xFF6F4D14)));
    drawRidgeRing (ctx,
                   {56, 0.82f * r1, 0.99f * r1, 1.1f, juce::Colour (0xFF5A3D0E), juce::Colour (0xFFFBE9A8)});
    ring (ctx, r1, 0.8f, juce::Colour (0xFF3D2907));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFFF0B4), juce::Colour (0xFF9A7122)));
    ring (ctx, r2, 0.8f, juce::Colour (0x66FFFFFF));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x40);
    pointerShadow (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.7f));
}
} // namespace mirrak::juce_adapter::knobs_flat
