// Matte black cylinder with a finely fluted edge inside eleven grey dots; pointer in a light tint
// of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Builds the knob from the scale and shadow upwards, then the fluted body, the smaller cap and
// last the pointer, which has to lie over both cap and flutes.
void drawSnk (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R, r2 = 0.78f * r1;

    dots (ctx, 0.93f, 11, 0.05f * R, juce::Colour (0xFFB4B8BA));
    shadow (ctx, r1, 1.2f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFF42464A), juce::Colour (0xFF0B0D0E));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF34363A), juce::Colour (0xFF0B0B0C)));
    // The fluting starts at 0.82 * 0.8 R = 0.656 R, outside the cap's 0.624 R, so the cap disc
    // drawn later leaves it uncovered.
    drawRidgeRing (ctx, {48, 0.82f * r1, 0.99f * r1, 1.9f, 1.3f, 0.455f, juce::Colour (0xFF080809),
                         juce::Colour (0xFF4A4E52)});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF25272A), juce::Colour (0xFF0E1011)));
    ring (ctx, r2, 0.8f, diagonal (ctx, 0.707f * r2, juce::Colour (0x35FFFFFF), juce::Colour (0x66000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x29);

    // Drawn before the line and 0.6 wider, so a dark margin remains: at R = 20 the line is 1.5
    // wide and its shadow 2.1.
    pointerShadow (ctx, 0.1f * r1, 0.94f * r1, 0.075f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.94f * r1, 0.075f * R, ctx.colour.brighter (0.4f));
}
} // namespace mirrak::juce_adapter::knobs
