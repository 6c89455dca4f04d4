/*
 * Builds a soft shadow and a complete wooden knob by painting layers from the bottom up through
 * ctx.g, while the dot and arc routines hand their arguments straight to knobs::common.
 */
#include "mirrak/knobs_flat/SharedRoutines.h"

#include "mirrak/knobs/CommonRoutines.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs_flat
{
void shadow (const Ctx& ctx, float r)
{
    ctx.g->setColour (juce::Colour (0x0B000000u));
    // Where all five circles overlap, their 4 % alphas add up to about 20 %; towards the rim fewer
    // overlap, which gives the soft edge.
    for (const float grow : {4.0f, 3.2f, 2.4f, 1.6f, 0.8f})
        ctx.g->fillEllipse (circleBounds (ctx, r + grow).translated (1.0f, 3.0f));
}

void dots (const Ctx& ctx, float k, int n, float d, juce::Colour c)
{
    knobs::common::dots (ctx, k, n, d, c);
}

void woodKnob (const Ctx& ctx, juce::Colour c1, juce::Colour c2, juce::Colour c3, juce::Colour c4,
               juce::Colour c5)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.8f * r1;
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, c1, c2));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF25150Au));
    disc (ctx, r2, diagonal (ctx, r2, c3, c4));
    // The grain has to follow the opaque top face, which would cover it, and precede the highlight
    // and pointer that lie over it.
    knobs::common::woodGrain (ctx, r2, c5);
    ring (ctx, r2, 0.8f, juce::Colour (0x55FFFFFFu));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x33);
    pointerShadow (ctx, 0.16f * r2, 0.92f * r2, 0.065f * R + 0.6f, juce::Colour (0x66000000u), 0.6f, 0.8f);
    pointerLine (ctx, 0.16f * r2, 0.92f * r2, 0.065f * R, ctx.colour.brighter (0.3f));
}

void arcStroke (const Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c)
{
    knobs::common::arcStroke (ctx, r, a0, a1, w, c);
}
} // namespace mirrak::juce_adapter::knobs_flat
