// Flat digital knob: a dark fluted knob inside a fixed ring of 15 LED dots lit up to the knob's
// position.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawLed (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.66f * R;

    knobs::drawLedRing (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF35373B), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx,
                   {40, 0.88f * r1, 0.99f * r1, 0.8f, juce::Colour (0xFF060607), juce::Colour (0xFF2F3134)});
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));
    pointerShadow (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.14f * r1, 0.84f * r1, 0.07f * R, juce::Colour (0xFFF1EFE6));
}
} // namespace mirrak::juce_adapter::knobs_flat
