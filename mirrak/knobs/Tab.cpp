// Small black round body with a tapered tab turning with it, pointer line in the knob colour,
// fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
void drawTab (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.52f * R;
    // u along the pointer, p at right angles to its right.
    const juce::Point<float> u (std::sin (ctx.angle), -std::cos (ctx.angle));
    const juce::Point<float> p (std::cos (ctx.angle), std::sin (ctx.angle));
    const auto c = ctx.centre;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1, 1.15f);

    const auto body = diagonal (ctx, r1, juce::Colour (0xFF52555A), juce::Colour (0xFF08090A));
    juce::Path tab;
    tab.startNewSubPath (c + p * (0.26f * R));
    tab.lineTo (c + u * (0.94f * R) + p * (0.12f * R));
    tab.lineTo (c + u * (0.94f * R) - p * (0.12f * R));
    tab.lineTo (c - p * (0.26f * R));
    tab.closeSubPath();
    g.setGradientFill (body);
    g.fillPath (tab);

    disc (ctx, r1, body);
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x55FFFFFF), juce::Colour (0x88000000)));

    pointerShadow (ctx, 0.15f * r1, 0.9f * R, 0.06f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.15f * r1, 0.9f * R, 0.06f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
