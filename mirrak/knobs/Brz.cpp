// Polished brass: knurled brass skirt under a brushed brass cap, pointer line in a deep shade of
// the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Paints from back to front, each layer over the one before: shadow, barrel wall and skirt disc at
// r1 = 0.86 R, then the cap at r2 = 0.74 r1, about 0.64 R, and the pointer last.
void drawBrz (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.74f * r1;

    shadow (ctx, r1, 1.2f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFFD4AA55), juce::Colour (0xFF452D0A));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF3D684), juce::Colour (0xFF6F4D14)));
    // The ridges start at 0.78 r1, just outside the cap's edge at 0.74 r1, so the cap painted
    // afterwards leaves them visible.
    drawRidgeRing (ctx, {56, 0.78f * r1, 0.99f * r1, 1.8f, 1.2f, 0.42f, juce::Colour (0xFF4A320C),
                         juce::Colour (0xFFFBE9A8)});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, juce::Colour (0x88FFFFFF), juce::Colour (0x77000000)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFFF0B4), juce::Colour (0xFF9A7122)));
    anisotropicSheen (ctx, r2, 0.3f);
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x88FFFFFF), juce::Colour (0x55000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x38);
    // 0.6 wider than the pointer line, so some of it still shows beside the line painted over it.
    pointerShadow (ctx, 0.08f * r2, 0.96f * r2, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.08f * r2, 0.96f * r2, 0.065f * R, ctx.colour.darker (0.7f));
}
} // namespace mirrak::juce_adapter::knobs
