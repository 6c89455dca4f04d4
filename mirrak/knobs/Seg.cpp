// Digital: a dark cylinder inside a fixed arc of 21 segments lit up to the knob's position, the
// last three red.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawSeg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.6f * R;

    drawSegmentArc (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r1, 1.0f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF2D2F33), juce::Colour (0xFF08090A)));
    rim (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    rim (ctx, 0.88f * r1, juce::Colour (0x1AFFFFFF), 0.8f);
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x12);
    pointerShadow (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs
