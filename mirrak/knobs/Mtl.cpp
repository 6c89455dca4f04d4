// Style "Mtl": a knurled aluminium body with a brushed top and a pointer line in a dark tint of
// the knob colour; the knob colour is used for the pointer only.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/LitRidges.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawMtl (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.78f * r1;

    dots (ctx, 0.95f, 11, 0.035f * R, C (0xFFC7CCCE));
    shadow (ctx, r1, 1.15f);
    barrelWall (ctx, r1, 0.0f, 0.0f, C (0xFF98A0A4), C (0xFF222629));
    // Body and its 64 knurling ridges.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFEEF1F2), C (0xFF5A6266)));
    litRidges (ctx, {.count = 64,
                     .from = 0.8f * r1,
                     .to = 0.99f * r1,
                     .gain = 0.38f,
                     .width = 1.4f,
                     .dark = 0xFF32383C,
                     .light = 0xFFF2F5F6,
                     .relief = true,
                     .shadowWidth = 2.0f,
                     .glintWidth = 0.49f});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, C (0x99FFFFFF), C (0x77000000)));
    // Brushed top: sheen, then seven concentric rings k r2 / 7.2.
    disc (ctx, r2, diagonal (ctx, r2, C (0xFFFAFBFB), C (0xFF8C9498)));
    anisotropicSheen (ctx, r2, 0.32f);
    ctx.g->setColour (C (0x18000000));
    for (int k = 1; k <= 7; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 7.2f, 0.55f);
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, C (0xAAFFFFFF), C (0x66000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x2E);
    // Pointer.
    pointerShadow (ctx, 0.1f * r2, 0.98f * r2, 0.065f * R + 0.6f, C (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r2, 0.98f * r2, 0.065f * R, ctx.colour.darker (0.35f));
}
} // namespace mirrak::juce_adapter::knobs
