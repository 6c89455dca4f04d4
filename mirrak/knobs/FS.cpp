// Style "FS": a pale grey skirt with a dark step, a coloured cap and a black pointer line running
// from the centre almost to the skirt's edge, over a sparse dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawFS (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.74f * r1, r3 = 0.66f * r1;

    dots (ctx, 0.95f, 11, 0.04f * R, C (0xFFDFE3E2));
    shadow (ctx, r1, 1.2f);
    barrelWall (ctx, r1, 0.0f, 0.0f, C (0xFFD5DCDB), C (0xFF4A5250));
    // Skirt.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFF4F6F5), C (0xFF7A8280)));
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, C (0x75FFFFFF), C (0x88000000)));
    // Step.
    disc (ctx, r2, diagonal (ctx, r2, C (0xFF121516), C (0xFF323639)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, C (0x28FFFFFF), C (0x77000000)));
    // Cap.
    disc (ctx, r3, diagonal (ctx, r3, ctx.colour.brighter (0.32f), ctx.colour.darker (0.42f)));
    ring (ctx, r3, 1.0f, diagonal (ctx, 0.707f * r3, ctx.colour.brighter (0.65f), ctx.colour.darker (0.85f)));
    highlight (ctx, r3, 1.25f, 0.68f, -0.22f, -0.42f, 0x47);
    // Pointer.
    pointerShadow (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R + 0.6f, C (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R, C (0xFF0A0C0D));
}
} // namespace mirrak::juce_adapter::knobs
