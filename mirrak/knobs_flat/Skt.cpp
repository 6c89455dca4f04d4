// Flat black knurled skirt under a black cap; the pointer line runs from the cap to the skirt's
// edge, inside a fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawSkt (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.78f * r1;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3B3E), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx,
                   {48, 0.88f * r1, 0.99f * r1, 1.0f, juce::Colour (0xFF050506), juce::Colour (0xFF4A4C50)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2B2D), juce::Colour (0xFF0A0A0B)));
    ring (ctx, r2, 0.8f, juce::Colour (0x2AFFFFFF));
    pointerShadow (ctx, 0.32f * r1, 0.99f * r1, 0.08f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.32f * r1, 0.99f * r1, 0.08f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
