// Small black trimmer knob with a broad slot in a light tint of the knob colour, inside a sparse
// dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawMini (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.46f * R;

    dots (ctx, 0.92f, 11, 0.05f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, r1, 1.0f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF414246), juce::Colour (0xFF060607)));
    rim (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x1F);
    pointerShadow (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R, ctx.colour.brighter (0.6f));
}
} // namespace mirrak::juce_adapter::knobs
