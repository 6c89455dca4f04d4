// Neon: a dark glass disc with a faint track, a glowing value arc in the knob colour, a glow dot
// and a light pointer.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawGlw (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.7f * R;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF12181D), juce::Colour (0xFF020304)));
    rim (ctx, r1, ctx.colour.withAlpha (static_cast<juce::uint8> (0x8C)), 1.2f);
    drawNeonArcs (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    const float q = 0.12f * R;
    const auto dot = pointAt (ctx, 0.86f * r1, ctx.angle);
    ctx.g->setColour (ctx.colour.withAlpha (static_cast<juce::uint8> (0x59)));
    ctx.g->fillEllipse (dot.x - q, dot.y - q, 2.0f * q, 2.0f * q);
    pointerShadow (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.3f * r1, 0.88f * r1, 0.06f * R, ctx.colour.brighter (0.7f));
    highlight (ctx, r1, 1.25f, 0.68f, -0.22f, -0.42f, 0x12);
}
} // namespace mirrak::juce_adapter::knobs
