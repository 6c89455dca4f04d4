// Black bakelite knob: a ribbed round base under a teardrop pointer head ending in a round dome,
// with a pointer line in the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawBk (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.88f * R, r2 = 0.6f * R;
    const auto c = ctx.centre;
    const auto u = direction (ctx.angle);   // pointer direction, (sin, -cos)
    const juce::Point<float> p (-u.y, u.x); // 90 degrees clockwise of u, (cos, sin)
    const auto tip = c + u * (0.97f * R);

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF323336), juce::Colour (0xFF09090A)));
    drawRidgeRing (ctx,
                   {36, 0.88f * r1, 0.99f * r1, 1.3f, juce::Colour (0xFF050506), juce::Colour (0xFF4C4E52)});

    juce::Path head;
    head.startNewSubPath (c + p * (0.96f * r2));
    head.lineTo (tip + p * (0.07f * R));
    head.lineTo (tip - p * (0.07f * R));
    head.lineTo (c - p * (0.96f * r2));
    head.closeSubPath();
    const auto headFill = diagonal (ctx, r2, juce::Colour (0xFF4A4B4F), juce::Colour (0xFF060607));
    g.setGradientFill (headFill);
    g.fillPath (head);
    disc (ctx, r2, headFill);
    ring (ctx, r2, 0.7f, juce::Colour (0x44FFFFFF));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x42);

    pointerShadow (ctx, 0.25f * r2, 0.9f * R, 0.055f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.25f * r2, 0.9f * R, 0.055f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
