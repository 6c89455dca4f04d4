// Flat neon knob: a dark glass disc with a faint track, a glowing value arc in the knob colour, a
// glow dot and a light pointer.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawGlw (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.7f * R;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF12181D), juce::Colour (0xFF020304)));
    ring (ctx, r1, 1.2f, ctx.colour.withAlpha (static_cast<juce::uint8> (0x8C)));
    knobs::drawNeonArcs (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    const float q = 0.12f * R;
    const auto dot = pointAt (ctx, 0.86f * r1, ctx.angle);
    ctx.g->setColour (ctx.colour.withAlpha (static_cast<juce::uint8> (0x59)));
    ctx.g->fillEllipse (dot.x - q, dot.y - q, 2.0f * q, 2.0f * q);
    pointerShadow (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R, ctx.colour.brighter (0.7f));
    highlight (ctx, r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x12);
}
} // namespace mirrak::juce_adapter::knobs_flat
