// White serrated pie-crust skirt turning with the knob, a black domed cap and a pointer line in the
// knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/PieCrust.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawPie (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    // With R = 100 the teeth reach 90, the notches 77.4 and the cap 61.2, so the cap never touches
    // the serrated edge.
    const float r1 = 0.9f * R, q = 0.86f * r1, r2 = 0.68f * r1;

    shadow (ctx, r1, 1.15f);
    // One path serves both the fill and the stroke, which keeps the dark outline on the edge of
    // the skirt.
    const auto crust = pieCrust (ctx, r1, q);
    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF949896)));
    g.fillPath (crust);
    g.setColour (juce::Colour (0xFF2D302F));
    g.strokePath (crust,
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF35373A), juce::Colour (0xFF060708)));
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, juce::Colour (0x55FFFFFF), juce::Colour (0xFF000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x52);

    // Point 0 of the crust is a tooth on ctx.angle, so the line can run to 0.98 r1 (88.2 for R =
    // 100) without overhanging a notch.
    pointerShadow (ctx, 0.12f * r2, 0.98f * r1, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.12f * r2, 0.98f * r1, 0.065f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
