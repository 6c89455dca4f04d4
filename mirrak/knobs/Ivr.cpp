// Cream bakelite fluted knob with a cream cap and a pointer line in a dark tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawIvr (const Ctx& ctx)
{
    const float R = ctx.radius;
    // Both radii scale with the knob: R = 100 gives r1 = 86 and r2 = 63.6, so ridges starting at
    // 0.76 r1 = 65.4 stay just outside the cap.
    const float r1 = 0.86f * R, r2 = 0.74f * r1;

    shadow (ctx, r1, 1.15f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF6EFD8), juce::Colour (0xFFA89C76)));
    drawRidgeRing (ctx, {36, 0.76f * r1, 0.99f * r1, 2.0f, 1.4f, 0.49f, juce::Colour (0xFF857A58),
                         juce::Colour (0xFFFFFBEA)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x88FFFFFF), juce::Colour (0x004D4630)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFAF4DE), juce::Colour (0xFFC2B78F)));
    // Offsets of 0.707 r2 on x and y put the gradient's ends on the circle itself, so the thin
    // stroke runs through the whole blend. The disc's gradient ends lie outside its edge.
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x77FFFFFF), juce::Colour (0x55000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x38);
    pointerShadow (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.7f));
}
} // namespace mirrak::juce_adapter::knobs
