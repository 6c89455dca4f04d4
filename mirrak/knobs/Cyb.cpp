// Digital: a fixed chamfered dark octagonal frame with a glowing outline in the knob colour, a thin
// ring with twelve notches turning with the knob, and a pointer line ending in a dot.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawCyb (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float h = 0.9f * R, r1 = 0.62f * h;
    auto& g = *ctx.g;
    const auto frame = chamferedFrame (ctx.centre, h);

    g.setColour (juce::Colour (0x55000000));
    g.fillPath (frame, juce::AffineTransform::translation (1.5f, 3.0f));
    g.setGradientFill (diagonal (ctx, h, juce::Colour (0xFF1B2024), juce::Colour (0xFF050607)));
    g.fillPath (frame);
    g.setColour (ctx.colour.withAlpha (static_cast<juce::uint8> (0x38)));
    g.strokePath (frame,
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (ctx.colour);
    g.strokePath (frame,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    edgeRing (ctx, r1, ctx.colour.withAlpha (static_cast<juce::uint8> (0x8C)), 1.0f);
    const auto notch = ctx.colour.withAlpha (static_cast<juce::uint8> (0xB2));
    for (int i = 0; i < 12; ++i)
        segment (ctx, 1.08f * r1, 1.22f * r1,
                 ctx.angle + static_cast<float> (i) * juce::MathConstants<float>::twoPi / 12.0f, 1.1f, notch);

    const auto pointer = ctx.colour.brighter (0.4f);
    pointerDropShadow (ctx, 0.18f * r1, 0.86f * r1, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.18f * r1, 0.86f * r1, 0.07f * R, pointer);
    const float d = 0.12f * R;
    const auto p = pointAt (ctx, 0.86f * r1, ctx.angle);
    g.setColour (pointer);
    g.fillEllipse (p.x - 0.5f * d, p.y - 0.5f * d, d, d);
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawCyb (const Ctx& ctx)
{
    family::drawCyb (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawCyb (const Ctx& ctx)
{
    knobs::family::drawCyb (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
