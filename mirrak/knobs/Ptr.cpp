// Silver pointer knob: a round body joined to a tapered plate along the knob's direction, inside
// eleven small light dots, with a pointer line in a dark tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawPtr (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.6f * R;
    const auto c = ctx.centre;
    const auto u = direction (ctx.angle);   // pointer direction, (sin, -cos)
    const juce::Point<float> p (-u.y, u.x); // 90 degrees clockwise of u, (cos, sin)
    const auto tip = c + u * (0.9f * R);

    dots (ctx, 0.95f, 11, 0.035f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1, 1.15f);

    // Circle and plate as one outline. addEllipse runs clockwise on screen; the plate's corners
    // (+p side, tip +p, tip -p, -p side) run anticlockwise, so they are appended in reverse to wind
    // the same way: under the non-zero rule the overlap then stays filled.
    juce::Path body;
    body.addEllipse (circleBounds (ctx, r1));
    body.startNewSubPath (c - p * (0.95f * r1));
    body.lineTo (tip - p * (0.26f * R));
    body.lineTo (tip + p * (0.26f * R));
    body.lineTo (c + p * (0.95f * r1));
    body.closeSubPath();

    g.setColour (juce::Colour (0x35000000));
    g.fillPath (body, juce::AffineTransform::translation (0.5f, 0.8f));
    g.setGradientFill (diagonal (ctx, 0.707f * r1, juce::Colour (0xFFF6F8F8), juce::Colour (0xFF757D82)));
    g.fillPath (body);
    const juce::PathStrokeType bevel (0.9f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setGradientFill (diagonal (ctx, 0.707f * r1, juce::Colour (0x88FFFFFF), juce::Colour (0x66000000)));
    g.strokePath (body, bevel);
    g.setColour (juce::Colour (0xFF222528));
    g.strokePath (body,
                  juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x2E);

    pointerShadow (ctx, 0.05f * r1, 0.86f * R, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.05f * r1, 0.86f * R, 0.07f * R, ctx.colour.darker (0.6f));
}
} // namespace mirrak::juce_adapter::knobs
