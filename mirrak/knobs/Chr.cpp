// Chrome skirt with a groove, glossy dark cap, long cream pointer line, fixed scale of 21 dots.
// The knob colour is not used.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawChr (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R;
    const float r2 = 0.68f * r1;

    dots (ctx, 0.95f, 21, 0.04f * R, juce::Colour (0xFFE9EEF2));
    shadow (ctx, r1, 1.25f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF454A4E)));
    ring (ctx, 0.9f * r1, 1.2f, juce::Colour (0x55000000));
    ring (ctx, r1, 1.2f, diagonal (ctx, 0.707f * r1, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF181A1C)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF55585D), juce::Colour (0xFF020203)));
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, juce::Colour (0x77FFFFFF), juce::Colour (0xFF000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x8C);
    pointerShadow (ctx, 0.08f * r2, 0.98f * r1, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.08f * r2, 0.98f * r1, 0.065f * R, juce::Colour (0xFFF5F2E6));
}
} // namespace mirrak::juce_adapter::knobs
