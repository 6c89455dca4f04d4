// Chunky glossy dome in the knob colour with a cream pointer dot, inside eleven grey dots.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Paints the scale dots and shadow, then the dome over them, and the pointer dot last. The scale
// dots reach in to 0.93 R, clear of the dome's edge at 0.8 R.
void drawDm (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFF9AA3A6));
    shadow (ctx, r1, 1.2f);
    disc (ctx, r1, diagonal (ctx, r1, ctx.colour.brighter (0.55f), ctx.colour.darker (0.7f)));
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, ctx.colour.brighter (0.85f), ctx.colour.darker (0.9f)));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x61);

    const float d = 0.15f * R;
    const auto p = pointAt (ctx, 0.68f * r1, ctx.angle);
    // The dark copy, shifted right and down, goes first so that the cream dot leaves only a sliver
    // of it showing.
    ctx.g->setColour (juce::Colour (0x66000000));
    ctx.g->fillEllipse (p.x + 0.6f - 0.5f * d, p.y + 0.8f - 0.5f * d, d, d);
    ctx.g->setColour (juce::Colour (0xFFFAF7EA));
    ctx.g->fillEllipse (p.x - 0.5f * d, p.y - 0.5f * d, d, d);
}
} // namespace mirrak::juce_adapter::knobs
