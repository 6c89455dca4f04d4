// Flat glossy dome in the knob colour with a cream pointer dot, inside eleven grey dots.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawDm (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFF9AA3A6));
    shadow (ctx, r1);
    // Radial dome light: from the upper left out to the lower right corner of the dome's square.
    disc (ctx, r1,
          juce::ColourGradient (ctx.colour.brighter (0.7f), ctx.centre.x - 0.35f * r1,
                                ctx.centre.y - 0.45f * r1, ctx.colour.darker (0.75f), ctx.centre.x + r1,
                                ctx.centre.y + r1, true));
    ring (ctx, r1, 1.0f, ctx.colour.darker (0.8f));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x57);

    const float d = 0.14f * R;
    const auto p = pointAt (ctx, 0.68f * r1, ctx.angle);
    ctx.g->setColour (juce::Colour (0x66000000));
    ctx.g->fillEllipse (p.x + 0.6f - 0.5f * d, p.y + 0.8f - 0.5f * d, d, d);
    ctx.g->setColour (juce::Colour (0xFFFAF7EA));
    ctx.g->fillEllipse (p.x - 0.5f * d, p.y - 0.5f * d, d, d);
}
} // namespace mirrak::juce_adapter::knobs_flat
