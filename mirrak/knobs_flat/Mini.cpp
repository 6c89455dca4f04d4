// Flat small black trimmer knob with a broad slot in a light tint of the knob colour, inside a
// sparse dotted scale.

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawMini (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.46f * R;

    dots (ctx, 0.92f, 11, 0.05f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF414246), juce::Colour (0xFF060607)));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x1F);
    pointerShadow (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R, ctx.colour.brighter (0.6f));
}
} // namespace mirrak::juce_adapter::knobs_flat
