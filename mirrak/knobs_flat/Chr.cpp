// Flat chrome skirt with a groove, dark cap, long cream pointer line, fixed scale of 21 dots. The
// knob colour is not used.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawChr (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.82f * R;
    const float r2 = 0.66f * r1;

    dots (ctx, 0.95f, 21, 0.04f * R, juce::Colour (0xFFE9EEF2));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFFDFDFD), juce::Colour (0xFF52585C)));
    ring (ctx, 0.9f * r1, 1.2f, juce::Colour (0x55000000));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF25292B));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF4A4C50), juce::Colour (0xFF030304)));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF000000));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x73);
    pointerShadow (ctx, 0.1f * r2, 0.96f * r1, 0.065f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.96f * r1, 0.065f * R, juce::Colour (0xFFF5F2E6));
}
} // namespace mirrak::juce_adapter::knobs_flat
