// Style "A", flat: silver crown with blade and lobes, a stepped drop shadow, a large flat cap in
// the knob colour, a thin translucent pointer of fixed width and a dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include "mirrak/knobs/Crown.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawA (const Ctx& ctx)
{
    using C = juce::Colour;
    const float R = ctx.radius;
    const float r1 = 0.74f * R, r2 = 0.86f * r1;
    const auto crown = crownOutline (ctx);
    const auto lobes = crownLobes (ctx);
    const auto body = circleBounds (ctx, r1);
    auto& g = *ctx.g;

    dots (ctx, 0.97f, 21, 0.05f * R, ctx.colour.brighter (0.55f));
    // Stepped shadow of blade and body, widest first.
    g.setColour (C (0x16000000));
    for (const auto offset : {juce::Point<float> (1.8f, 3.3f), {1.2f, 2.2f}, {0.6f, 1.1f}})
    {
        g.fillPath (crown, juce::AffineTransform::translation (offset));
        g.fillEllipse (body.translated (offset.x, offset.y));
    }
    // Silver: blade, body and lobes in one gradient.
    g.setGradientFill (diagonal (ctx, r1, C (0xFFF1F3F3), C (0xFF8A9195)));
    g.fillPath (crown);
    g.fillEllipse (body);
    for (const auto& lobe : lobes)
        g.fillEllipse (lobe);
    // Outlines.
    g.setColour (C (0xFF2A2F32));
    g.strokePath (crown,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawEllipse (body, 1.0f);
    for (const auto& lobe : lobes)
        g.drawEllipse (lobe, 0.8f);
    // Groove.
    ring (ctx, 0.9f * r1, 1.4f, C (0x55000000));
    // Cap with its edge and inner glint.
    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.1f), ctx.colour.darker (0.22f)));
    ring (ctx, r2, 0.9f, ctx.colour.darker (0.6f));
    ring (ctx, 0.96f * r2, 0.7f, C (0x1AFFFFFF));
    // Pointer: 1.2 px at any size.
    pointerLine (ctx, 0.8f * r1, 0.93f * R, 1.2f, C (0x88000000));
}
} // namespace mirrak::juce_adapter::knobs_flat
