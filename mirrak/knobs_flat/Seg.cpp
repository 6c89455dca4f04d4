// Flat digital knob: a dark cylinder inside a fixed arc of 21 segments lit up to the knob's
// position, the last three red.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawSeg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.6f * R;

    knobs::drawSegmentArc (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF2D2F33), juce::Colour (0xFF08090A)));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));
    ring (ctx, 0.88f * r1, 0.8f, juce::Colour (0x1AFFFFFF));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x12);
    pointerShadow (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs_flat
