// Black knurled skirt under a black cap; the pointer line runs from the cap down the skirt to its
// edge, inside a fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawSkt (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R;
    const float r2 = 0.76f * r1;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1, 1.25f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFF45484C), juce::Colour (0xFF08090A));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3C3E), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx, {48, 0.84f * r1, 0.99f * r1, 1.8f, 1.2f, 0.42f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF55585D)});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2B2D), juce::Colour (0xFF0A0A0B)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x40FFFFFF), juce::Colour (0x88000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x33);
    pointerShadow (ctx, 0.25f * r1, 0.99f * r1, 0.075f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.25f * r1, 0.99f * r1, 0.075f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
