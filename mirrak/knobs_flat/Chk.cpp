// Flat black chicken-head knob: a tapered head turning over a round boss, pointer line along the
// head, fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs_flat
{
void drawChk (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.58f * R;
    const auto o = ctx.centre;
    // u along the pointer, p at right angles to its right.
    const juce::Point<float> u (std::sin (ctx.angle), -std::cos (ctx.angle));
    const juce::Point<float> p (std::cos (ctx.angle), std::sin (ctx.angle));

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1);

    const auto body = diagonal (ctx, r1, juce::Colour (0xFF4C4D51), juce::Colour (0xFF050506));
    juce::Path head;
    head.startNewSubPath (o + p * (0.96f * r1));
    head.lineTo (o + u * (0.92f * R) + p * (0.22f * R));
    head.lineTo (o + u * (0.92f * R) - p * (0.22f * R));
    head.lineTo (o - p * (0.96f * r1));
    head.closeSubPath();
    g.setGradientFill (body);
    g.fillPath (head);
    g.setColour (juce::Colour (0x44FFFFFF));
    g.strokePath (head,
                  juce::PathStrokeType (0.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    disc (ctx, r1, body);
    ring (ctx, r1, 0.8f, juce::Colour (0x33FFFFFF));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x38);
    pointerShadow (ctx, 0.05f * r1, 0.88f * R, 0.06f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.05f * r1, 0.88f * R, 0.06f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
