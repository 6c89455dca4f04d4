// Round dished black keycap with a legend line in the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawKey (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;
    const float r2 = 0.76f * r1;

    shadow (ctx, r1, 1.0f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3C40), juce::Colour (0xFF070708)));
    rim (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    // The dish is dark at the upper left, lighter at the lower right.
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF0B0C0D), juce::Colour (0xFF2B2D31)));
    rim (ctx, r2, juce::Colour (0x2AFFFFFF), 0.8f);
    pointerShadow (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs
