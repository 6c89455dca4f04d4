// Style "N": a chrome collar around a grey fluted grip with a coloured flat cap on a gold base, a
// dark pointer on the collar and a light dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/LitRidges.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawN (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.82f * R, r2 = 0.78f * r1, r3 = 0.52f * r1, r4 = 0.44f * r1;

    dots (ctx, 0.94f, 21, 0.05f * R, C (0xFFE9EEF2));
    shadow (ctx, r1, 1.15f);
    barrelWall (ctx, r1, 0.0f, 0.0f, C (0xFF888E91), C (0xFF181A1C));
    // Collar.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFF6F8F8), C (0xFF606669)));
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, C (0x88FFFFFF), C (0xAA000000)));
    // Grip and its 32 flutes.
    disc (ctx, r2, diagonal (ctx, r2, C (0xFF9A9EA1), C (0xFF35393C)));
    litRidges (ctx, {.count = 32,
                     .from = 0.68f * r2,
                     .to = 0.98f * r2,
                     .gain = 0.38f,
                     .width = 1.8f,
                     .dark = 0xFF222527,
                     .light = 0xFFB8BCBE,
                     .relief = true,
                     .shadowWidth = 2.4f,
                     .glintWidth = 0.63f});
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, C (0x66FFFFFF), C (0x88000000)));
    // Cap base, cap.
    disc (ctx, r3, diagonal (ctx, r3, C (0xFFD4B46A), C (0xFF6A521A)));
    ring (ctx, r3, 0.8f, diagonal (ctx, 0.707f * r3, C (0x88FFFFFF), C (0x66000000)));
    disc (ctx, r4, diagonal (ctx, r4, ctx.colour.brighter (0.25f), ctx.colour.darker (0.45f)));
    ring (ctx, r4, 1.0f, diagonal (ctx, 0.707f * r4, ctx.colour.brighter (0.6f), ctx.colour.darker (0.85f)));
    highlight (ctx, r4, 1.25f, 0.68f, -0.22f, -0.42f, 0x38);
    // Pointer on the collar.
    pointerShadow (ctx, 1.01f * r2, 0.99f * r1, 0.055f * R + 0.6f, C (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 1.01f * r2, 0.99f * r1, 0.055f * R, C (0xFF0A0B0C));
}
} // namespace mirrak::juce_adapter::knobs
