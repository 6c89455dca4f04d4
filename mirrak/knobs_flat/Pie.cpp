// White serrated pie-crust skirt turning with the knob, a black cap and a pointer line in the knob
// colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/PieCrust.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawPie (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.9f * R, q = 0.88f * r1, r2 = 0.7f * r1;

    shadow (ctx, r1);
    // One path serves both the fill and the outline, so the edge line follows the teeth exactly;
    // the shadow beneath stays round, with radius r1.
    const auto crust = knobs::pieCrust (ctx, r1, q);
    g.setGradientFill (diagonal (ctx, r1, juce::Colour (0xFFF6F6F4), juce::Colour (0xFFAAACA9)));
    g.fillPath (crust);
    g.setColour (juce::Colour (0xFF3A3C3B));
    g.strokePath (crust,
                  juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2F3032), juce::Colour (0xFF060607)));
    ring (ctx, r2, 0.8f, juce::Colour (0x55FFFFFF));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x1F);

    // The line starts on the cap and ends on the skirt: for R = 100 it runs from 6.3 to 88.2 px
    // and crosses the cap's edge at 63 px. Drawn before the cap, its inner part would be hidden.
    pointerShadow (ctx, 0.1f * r2, 0.98f * r1, 0.065f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.98f * r1, 0.065f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
