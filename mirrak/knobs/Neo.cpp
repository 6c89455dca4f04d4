// Dark glass face with a thin neon ring, a glowing value arc ending in a bright dot at the pointer,
// an inner ring and a translucent pointer line, all in the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
void drawNeo (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.8f * R;
    const auto c = ctx.colour;
    constexpr float a0 = -0.8f * juce::MathConstants<float>::pi;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF0A0F14), juce::Colour (0xFF020305)));
    arcStroke (ctx, r1, a0, -a0, 0.04f * R, c.withAlpha (static_cast<juce::uint8> (0x40)));
    arcStroke (ctx, r1, a0, ctx.angle, 0.16f * R, c.withAlpha (static_cast<juce::uint8> (0x33)));
    arcStroke (ctx, r1, a0, ctx.angle, 0.05f * R, c);
    rim (ctx, 0.62f * r1, c.withAlpha (static_cast<juce::uint8> (0x59)), 0.8f);

    const auto dot = pointAt (ctx, r1, ctx.angle);
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillEllipse (juce::Rectangle<float> (0.26f * R, 0.26f * R).withCentre (dot));
    g.setColour (c.brighter (0.7f));
    g.fillEllipse (juce::Rectangle<float> (0.14f * R, 0.14f * R).withCentre (dot));

    pointerShadow (ctx, 0.2f * r1, 0.58f * r1, 0.04f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.2f * r1, 0.58f * r1, 0.04f * R, c.withAlpha (static_cast<juce::uint8> (0xCC)));
}
} // namespace mirrak::juce_adapter::knobs
