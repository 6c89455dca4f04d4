// Crown pointer knob in the knob colour: crown and round body as one shape over a stepped shadow,
// a cap and a white indicator.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawMic (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.7f * R, r2 = 0.62f * r1, w = 0.24f * R;
    const auto c = ctx.centre;
    const auto u = direction (ctx.angle);   // pointer direction, (sin, -cos)
    const juce::Point<float> p (-u.y, u.x); // 90 degrees clockwise of u, (cos, sin)
    const auto tip = c + u * (0.96f * R);

    juce::Path crown;
    crown.startNewSubPath (c + p * (0.9f * r1));
    crown.lineTo (tip + p * w);
    crown.lineTo (tip - p * w);
    crown.lineTo (c - p * (0.9f * r1));
    crown.closeSubPath();
    const auto body = circleBounds (ctx, r1);

    dots (ctx, 0.97f, 21, 0.045f * R, juce::Colour (0xFFE9EEF2));

    // Stepped shadow: three passes, farthest first.
    g.setColour (juce::Colour (0x16000000));
    for (const auto offset :
         {juce::Point<float> (1.8f, 3.3f), juce::Point<float> (1.2f, 2.2f), juce::Point<float> (0.6f, 1.1f)})
    {
        g.fillPath (crown, juce::AffineTransform::translation (offset));
        g.fillEllipse (body + offset);
    }

    g.setGradientFill (diagonal (ctx, r1, ctx.colour.brighter (0.55f), ctx.colour.darker (0.65f)));
    g.fillPath (crown);
    g.fillEllipse (body);

    g.setColour (ctx.colour.darker (0.8f));
    g.strokePath (crown,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawEllipse (body, 1.0f);

    disc (ctx, r2, diagonal (ctx, r2, ctx.colour.brighter (0.25f), ctx.colour.darker (0.5f)));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x38);

    pointerShadow (ctx, 0.05f * r1, 0.93f * R, 0.06f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.05f * r1, 0.93f * R, 0.06f * R, juce::Colour (0xFFF8F4E6));
}
} // namespace mirrak::juce_adapter::knobs_flat
