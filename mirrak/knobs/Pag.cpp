// Black ribbed octagonal bakelite knob with a glossy centre dome and a pointer line in the knob
// colour; the octagon turns with the knob.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawPag (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R, r2 = 0.56f * r1;
    auto& g = *ctx.g;
    // Corners on the angle + pi/8 + j pi/4: edges square to the pointer.
    const auto octagon =
        regularPolygon (ctx.centre, r1, ctx.angle + juce::MathConstants<float>::pi / 8.0f, 8);

    shadow (ctx, r1, 1.2f);
    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFF4A4C50), juce::Colour (0xFF070809)));
    g.fillPath (octagon);
    g.setColour (juce::Colour (0x55FFFFFF));
    g.strokePath (octagon,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    drawRidgeRing (ctx, {32, 0.62f * r1, 0.84f * r1, 2.2f, 1.6f, 0.56f, juce::Colour (0xFF060708),
                         juce::Colour (0xFF55585D)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF3A3B3E), juce::Colour (0xFF060607)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x40FFFFFF), juce::Colour (0xFF000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x47);
    pointerShadow (ctx, 0.2f * r1, 0.96f * r1, 0.075f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.2f * r1, 0.96f * r1, 0.075f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
