// Flat large ribbed knob in shades of the knob colour, cream pointer line.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawRib (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R;
    const float r2 = 0.58f * r1;
    const auto c = ctx.colour;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, c.brighter (0.2f), c.darker (0.6f)));
    // The ridges stop short of the cap: for R = 100 the cap ends at about 51 px and the ridges run
    // from 54.6 to 86.2 px, so a narrow band of body shows between them.
    drawRidgeRing (ctx, {34, 0.62f * r1, 0.98f * r1, 1.8f, c.darker (0.7f), c.brighter (0.5f)});
    disc (ctx, r2, diagonal (ctx, r2, c.brighter (0.15f), c.darker (0.5f)));
    ring (ctx, r2, 0.8f, c.darker (0.8f));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x2E);
    // Ending at 0.54 r1, the line stays within the cap's 0.58 r1.
    pointerShadow (ctx, 0.1f * r1, 0.54f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r1, 0.54f * r1, 0.07f * R, juce::Colour (0xFFF7F4E8));
}
} // namespace mirrak::juce_adapter::knobs_flat
