// Flat bar-graph knob: the 14 fixed bars lit up to the knob's value (the last two red) around a
// small dark cap with a pointer line.

#include "mirrak/knobs/BarGraph.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawBrg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r2 = 0.54f * R;

    knobs::drawBarGraph (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF08090A)));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF000000));
    pointerShadow (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs_flat
