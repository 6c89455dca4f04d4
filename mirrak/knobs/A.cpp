// Style "A": a flared silver crown turning with the knob (a blade towards the pointer and two
// round side lobes) under a large flat cap in the knob colour, a cream pointer, and a dotted
// scale in a light tint of the knob colour.

#include "mirrak/knobs/Crown.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawA (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.74f * R, r2 = 0.86f * r1;
    const auto crown = crownOutline (ctx);
    const auto lobes = crownLobes (ctx);
    auto& g = *ctx.g;

    dots (ctx, 0.97f, 21, 0.05f * R, ctx.colour.brighter (0.55f));
    shadow (ctx, r1, 1.15f);
    // Silver: blade, body and lobes in one gradient.
    g.setGradientFill (diagonal (ctx, 0.707f * r1, C (0xFFF5F7F8), C (0xFF757D82)));
    g.fillPath (crown);
    disc (ctx, r1);
    for (const auto& lobe : lobes)
        g.fillEllipse (lobe);
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, C (0x88FFFFFF), C (0x66000000)));
    // Outlines.
    g.setColour (C (0xFF222527));
    g.strokePath (crown,
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    for (const auto& lobe : lobes)
        g.drawEllipse (lobe, 0.7f);
    // Groove.
    ring (ctx, 0.9f * r1, 1.2f, C (0x55000000));
    // Cap.
    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.18f), ctx.colour.darker (0.35f)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, ctx.colour.brighter (0.55f), ctx.colour.darker (0.7f)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x29);
    // Pointer.
    pointerShadow (ctx, 0.78f * r1, 0.94f * R, 0.065f * R + 0.6f, C (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.78f * r1, 0.94f * R, 0.065f * R, C (0xFFF7F5EC));
}
} // namespace mirrak::juce_adapter::knobs
