// Fixed arc of 14 radial bars lengthening along the sweep, lit from the start of the sweep up to
// the knob's value (the last two red), around a small dark cap with a pointer line.

#include "mirrak/knobs/BarGraph.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawBrg (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r2 = 0.54f * R;

    drawBarGraph (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r2, 1.0f);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF08090A)));
    rim (ctx, r2, juce::Colour (0xFF000000), 0.8f);
    pointerShadow (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs
