// Style "FS", flat: pale grey skirt, coloured cap, black pointer line, sparse dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawFS (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.84f * R, r3 = 0.66f * r1;

    dots (ctx, 0.95f, 11, 0.04f * R, C (0xFFDFE3E2));
    shadow (ctx, r1);
    // Skirt.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFE9EBEA), C (0xFF8D9492)));
    ring (ctx, r1, 0.8f, C (0xFF4A504F));
    // Cap.
    disc (ctx, r3, diagonal (ctx, r3, ctx.colour.brighter (0.25f), ctx.colour.darker (0.35f)));
    ring (ctx, r3, 0.8f, ctx.colour.darker (0.7f));
    highlight (ctx, r3, 1.2f, 0.7f, -0.25f, -0.45f, 0x29);
    // Pointer.
    pointerShadow (ctx, 0.1f * r1, 0.98f * r1, 0.07f * R + 0.6f, C (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r1, 0.98f * r1, 0.07f * R, C (0xFF101213));
}
} // namespace mirrak::juce_adapter::knobs_flat
