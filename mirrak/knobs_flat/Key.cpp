// Flat round dished black keycap with a legend line in the knob colour.

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawKey (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;
    const float r2 = 0.76f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3C40), juce::Colour (0xFF070708)));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));
    // The dish is dark at the upper left, lighter at the lower right.
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF0B0C0D), juce::Colour (0xFF2B2D31)));
    ring (ctx, r2, 0.8f, juce::Colour (0x2AFFFFFF));
    pointerShadow (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs_flat
