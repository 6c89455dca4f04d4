// Flat phosphor-glass disc with a fixed fan of 17 lines lit up to the knob's position.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawVfd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.92f * R;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF10221A), juce::Colour (0xFF020504)));
    ring (ctx, r1, 1.2f, juce::Colour (0xFF435248));
    knobs::drawPhosphorFan (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    ring (ctx, 0.16f * R, 1.0f, ctx.colour.withAlpha (static_cast<juce::uint8> (0x80)));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x1A);
    pointerShadow (ctx, 0.1f * R, 0.3f * R, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * R, 0.3f * R, 0.07f * R, ctx.colour.brighter (0.7f));
}
} // namespace mirrak::juce_adapter::knobs_flat
