// Translucent crown pointer knob moulded in the knob colour: a two-tone crown that turns with the
// knob and reaches beyond the round body, a cap, and a white indicator.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
namespace
{
// The list must hold at least one point, because the first is read before the loop tests for the
// end. The points are joined in the order given.
juce::Path closedPath (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto it = points.begin();
    path.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        path.lineTo (*it);
    path.closeSubPath();
    return path;
}
} // namespace

void drawMic (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    // With R = 100 the body radius is 70, the cap radius 43.4 and the crown's half-width at the
    // tip 22, so the tip at 96 stands 26 beyond the body.
    const float r1 = 0.7f * R, r2 = 0.62f * r1, w = 0.22f * R;
    const auto c = ctx.centre;
    const auto u = direction (ctx.angle);   // pointer direction, (sin, -cos)
    const juce::Point<float> p (-u.y, u.x); // 90 degrees clockwise of u, (cos, sin)
    const auto tip = c + u * (0.96f * R);

    dots (ctx, 0.97f, 21, 0.045f * R, juce::Colour (0xFFE9EEF2));
    shadow (ctx, r1, 1.15f);

    // The base corners lie 0.9 r1 from the centre, inside the body disc that later covers them.
    const auto crown = closedPath ({c + p * (0.9f * r1), tip + p * w, tip - p * w, c - p * (0.9f * r1)});
    g.setColour (juce::Colour (0x35000000));
    g.fillPath (crown, juce::AffineTransform::translation (0.5f, 0.8f));

    const auto shoulder = c + u * (0.9f * R);
    g.setGradientFill (diagonal (ctx, r1, ctx.colour.brighter (0.65f), ctx.colour.darker (0.35f)));
    // Both halves share the edge from c to tip, so the change of tone follows the pointer
    // direction as the knob turns.
    g.fillPath (closedPath ({c, tip, shoulder - p * (0.18f * R), c - p * (0.88f * r1)}));
    g.setGradientFill (diagonal (ctx, r1, ctx.colour.darker (0.15f), ctx.colour.darker (0.75f)));
    g.fillPath (closedPath ({c, tip, shoulder + p * (0.18f * R), c + p * (0.88f * r1)}));

    // The body has to follow the crown: it hides the crown's inner part and leaves only what
    // reaches past r1.
    disc (ctx, r1, diagonal (ctx, r1, ctx.colour.brighter (0.4f), ctx.colour.darker (0.55f)));
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, ctx.colour.brighter (0.8f), ctx.colour.darker (0.85f)));
    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.25f), ctx.colour.darker (0.5f)));
    ring (ctx, r2, 0.8f, diagonal (ctx, 0.707f * r2, ctx.colour.brighter (0.6f), ctx.colour.darker (0.8f)));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x4C);

    pointerShadow (ctx, 0.05f * r1, 0.93f * R, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.05f * r1, 0.93f * R, 0.065f * R, juce::Colour (0xFFF8F4E6));
}
} // namespace mirrak::juce_adapter::knobs
