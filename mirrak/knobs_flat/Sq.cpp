// Flat square keycap with rounded corners and a dished top; cap, shading and legend line turn with
// the knob, only the round drop shadow stays put.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawSq (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.78f * R, r2 = 0.8f * r1;
    auto& g = *ctx.g;

    shadow (ctx, 1.1f * r1);

    // In the turned frame the pointer is straight up (angle 0).
    juce::Graphics::ScopedSaveState turned (g);
    g.addTransform (juce::AffineTransform::rotation (ctx.angle, ctx.centre.x, ctx.centre.y));

    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFF3B3D41), juce::Colour (0xFF080809)));
    g.fillRoundedRectangle (circleBounds (ctx, r1), 0.28f * r1);
    g.setColour (juce::Colour (0xFF000000));
    g.drawRoundedRectangle (circleBounds (ctx, r1), 0.28f * r1, 1.0f);

    g.setGradientFill (diagonal (ctx, r2, juce::Colour (0xFF0D0E10), juce::Colour (0xFF2D2F33)));
    g.fillRoundedRectangle (circleBounds (ctx, r2), 0.2f * r1);
    g.setColour (juce::Colour (0x30FFFFFF));
    g.drawRoundedRectangle (circleBounds (ctx, r2), 0.2f * r1, 0.8f);

    segment (ctx, 0.1f * r1, 0.84f * r1, 0.0f, 0.09f * R, juce::Colour (0x66000000), {0.6f, 0.8f});
    segment (ctx, 0.1f * r1, 0.84f * r1, 0.0f, 0.09f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
