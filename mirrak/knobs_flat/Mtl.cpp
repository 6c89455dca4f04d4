// Style "Mtl", flat: knurled aluminium body, brushed top, pointer line in a dark tint of the knob
// colour; the knob colour is used for the pointer only.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/LitRidges.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawMtl (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.76f * r1;

    dots (ctx, 0.95f, 11, 0.035f * R, C (0xFFC7CCCE));
    shadow (ctx, r1);
    // Body and its 72 knurling ridges.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFE4E7E9), C (0xFF6B7378)));
    litRidges (ctx, {.count = 72,
                     .from = 0.84f * r1,
                     .to = 0.99f * r1,
                     .gain = 0.35f,
                     .width = 0.9f,
                     .dark = 0xFF4F575B,
                     .light = 0xFFEFF1F2});
    ring (ctx, r1, 0.8f, C (0xFF2F3538));
    // Brushed top: six concentric rings k r2 / 6.
    disc (ctx, r2, diagonal (ctx, r2, C (0xFFFAFBFB), C (0xFF9EA5A9)));
    ctx.g->setColour (C (0x14000000));
    for (int k = 1; k <= 6; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 6.0f, 0.5f);
    ring (ctx, r2, 0.8f, C (0x66FFFFFF));
    // Pointer.
    pointerShadow (ctx, 0.08f * r2, 0.98f * r2, 0.07f * R + 0.6f, C (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.08f * r2, 0.98f * r2, 0.07f * R, ctx.colour.darker (0.2f));
}
} // namespace mirrak::juce_adapter::knobs_flat
