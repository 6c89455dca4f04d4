// Large ribbed knob moulded in shades of the knob colour, cream pointer line.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawRib (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R;
    // With R = 100 the cap ends at 51.04 and the ridges start at 52.8, so a narrow band of plain
    // body shows between them.
    const float r2 = 0.58f * r1;
    const auto c = ctx.colour;

    shadow (ctx, r1, 1.2f);
    barrelWall (ctx, r1, 0.0f, 0.0f, c.brighter (0.2f), c.darker (0.7f));
    disc (ctx, r1, diagonal (ctx, r1, c.brighter (0.25f), c.darker (0.6f)));
    // The values fill RidgeRing by position: count, two distances, then shadow, ridge and glint
    // widths, then dark before light. Swapping two of the same type still compiles.
    drawRidgeRing (ctx, {36, 0.6f * r1, 0.98f * r1, 2.6f, 2.0f, 0.7f, c.darker (0.75f), c.brighter (0.55f)});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, c.brighter (0.7f), c.darker (0.85f)));
    disc (ctx, r2, diagonal (ctx, r2, c.brighter (0.18f), c.darker (0.5f)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, c.brighter (0.6f), c.darker (0.8f)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x3D);
    // The line ends at 0.54 r1, inside the cap's 0.58 r1, so it stays clear of the ridges.
    pointerShadow (ctx, 0.1f * r1, 0.54f * r1, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.54f * r1, 0.07f * R, juce::Colour (0xFFF7F4E8));
}
} // namespace mirrak::juce_adapter::knobs
