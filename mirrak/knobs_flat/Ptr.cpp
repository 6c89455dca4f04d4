// Silver pointer knob: a tapered plate along the knob's direction under a round body, inside eleven
// small light dots, with a pointer line in a dark tint of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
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
    shadow (ctx, r1);

    juce::Path plate;
    plate.startNewSubPath (c + p * (0.95f * r1));
    plate.lineTo (tip + p * (0.26f * R));
    plate.lineTo (tip - p * (0.26f * R));
    plate.lineTo (c - p * (0.95f * r1));
    plate.closeSubPath();

    const auto silver = diagonal (ctx, r1, juce::Colour (0xFFF4F6F6), juce::Colour (0xFF7C8387));
    const juce::Colour edge (0xFF2F3538);
    g.setGradientFill (silver);
    g.fillPath (plate);
    g.setColour (edge);
    g.strokePath (plate,
                  juce::PathStrokeType (0.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    disc (ctx, r1, silver);
    ring (ctx, r1, 0.7f, edge);
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x2E);

    pointerShadow (ctx, 0.05f * r1, 0.86f * R, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.05f * r1, 0.86f * R, 0.07f * R, ctx.colour.darker (0.6f));
}
} // namespace mirrak::juce_adapter::knobs_flat
