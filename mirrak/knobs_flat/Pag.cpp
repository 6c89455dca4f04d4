// Flat black ribbed octagonal knob with a centre dome and a short pointer line in the knob colour
// on the dome; the octagon turns with the knob.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawPag (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R, r2 = 0.56f * r1;
    auto& g = *ctx.g;
    // Corners on the angle + pi/8 + j pi/4: edges square to the pointer.
    const auto octagon =
        knobs::regularPolygon (ctx.centre, r1, ctx.angle + juce::MathConstants<float>::pi / 8.0f, 8);

    shadow (ctx, r1);
    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFF414246), juce::Colour (0xFF050506)));
    g.fillPath (octagon);
    g.setColour (juce::Colour (0x44FFFFFF));
    g.strokePath (octagon,
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    drawRidgeRing (ctx,
                   {32, 0.62f * r1, 0.84f * r1, 1.5f, juce::Colour (0xFF050506), juce::Colour (0xFF4A4C50)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF3A3B3E), juce::Colour (0xFF060607)));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x47);
    pointerShadow (ctx, 0.3f * r1, 0.54f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.3f * r1, 0.54f * r1, 0.07f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
