// Digital: a green-black phosphor-glass disc with a fixed fan of 17 lines lit up to the knob's
// position, lengthening along the sweep.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawVfd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.92f * R;

    shadow (ctx, r1, 1.0f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF10221A), juce::Colour (0xFF020504)));
    rim (ctx, r1, juce::Colour (0xFF435248), 1.2f);
    drawPhosphorFan (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    ring (ctx, 0.16f * R, 1.0f, ctx.colour.withAlpha (static_cast<juce::uint8> (0x80)));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x1A);
    pointerShadow (ctx, 0.1f * R, 0.3f * R, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * R, 0.3f * R, 0.07f * R, ctx.colour.brighter (0.7f));
}
} // namespace mirrak::juce_adapter::knobs
