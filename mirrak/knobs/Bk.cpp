// Black bakelite knob: a ribbed round base under a teardrop pointer head ending in a round dome,
// with a pointer line in the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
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

    shadow (ctx, r1, 1.15f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF34363A), juce::Colour (0xFF09090A)));
    drawRidgeRing (ctx, {36, 0.86f * r1, 0.99f * r1, 2.0f, 1.4f, 0.49f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF55585D)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x55FFFFFF), juce::Colour (0xFF000000)));

    // Head: teardrop outline turning with the knob, then the dome over it.
    juce::Path head;
    head.startNewSubPath (c + p * (0.96f * r2));
    head.lineTo (tip + p * (0.08f * R));
    head.lineTo (tip - p * (0.08f * R));
    head.lineTo (c - p * (0.96f * r2));
    head.closeSubPath();
    g.setColour (juce::Colour (0x35000000));
    g.fillPath (head, juce::AffineTransform::translation (0.5f, 0.8f));

    const auto headFill = diagonal (ctx, 0.707f * r2, juce::Colour (0xFF4A4C50), juce::Colour (0xFF060607));
    g.setGradientFill (headFill);
    g.fillPath (head);
    disc (ctx, r2, headFill);
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x65FFFFFF), juce::Colour (0xFF000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x47);

    pointerShadow (ctx, 0.22f * r2, 0.92f * R, 0.06f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.22f * r2, 0.92f * R, 0.06f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
