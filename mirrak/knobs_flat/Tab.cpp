// Flat small black round body with a tapered tab turning with it, pointer line in the knob colour,
// fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs_flat
{
void drawTab (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.5f * R;
    // u along the pointer, p at right angles to its right.
    const juce::Point<float> u (std::sin (ctx.angle), -std::cos (ctx.angle));
    const juce::Point<float> p (std::cos (ctx.angle), std::sin (ctx.angle));
    const auto c = ctx.centre;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1);

    const auto body = diagonal (ctx, r1, juce::Colour (0xFF4A4B4F), juce::Colour (0xFF060607));
    juce::Path tab;
    tab.startNewSubPath (c + p * (0.25f * R));
    tab.lineTo (c + u * (0.92f * R) + p * (0.1f * R));
    tab.lineTo (c + u * (0.92f * R) - p * (0.1f * R));
    tab.lineTo (c - p * (0.25f * R));
    tab.closeSubPath();
    g.setGradientFill (body);
    g.fillPath (tab);

    disc (ctx, r1, body);
    ring (ctx, r1, 0.8f, juce::Colour (0x44FFFFFF));

    pointerShadow (ctx, 0.2f * r1, 0.88f * R, 0.05f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.2f * r1, 0.88f * R, 0.05f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
