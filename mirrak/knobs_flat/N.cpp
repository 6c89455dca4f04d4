// Style "N", flat: chrome collar, grey fluted grip, coloured cap, dark pointer, light dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/LitRidges.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawN (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.8f * R, r2 = 0.78f * r1, r4 = 0.44f * r1;

    dots (ctx, 0.94f, 21, 0.05f * R, C (0xFFE9EEF2));
    shadow (ctx, r1);
    // Collar.
    disc (ctx, r1, diagonal (ctx, r1, C (0xFFF6F8F8), C (0xFF656B6F)));
    ring (ctx, r1, 0.8f, C (0xFF2B3033));
    // Grip and its 30 flutes.
    disc (ctx, r2, diagonal (ctx, r2, C (0xFF9A9EA1), C (0xFF45494C)));
    litRidges (ctx, {.count = 30,
                     .from = 0.7f * r2,
                     .to = 0.97f * r2,
                     .gain = 0.35f,
                     .width = 1.6f,
                     .dark = 0xFF34383B,
                     .light = 0xFFB4B8BA});
    // Cap.
    disc (ctx, r4, diagonal (ctx, r4, ctx.colour.brighter (0.2f), ctx.colour.darker (0.4f)));
    ring (ctx, r4, 0.8f, ctx.colour.darker (0.7f));
    // Pointer on the collar.
    pointerLine (ctx, 1.01f * r2, 0.99f * r1, 0.05f * R, C (0xFF0A0B0C));
}
} // namespace mirrak::juce_adapter::knobs_flat
