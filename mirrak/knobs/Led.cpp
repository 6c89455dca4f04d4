// Digital: a dark fluted knob inside a fixed ring of 15 LED dots lit up to the knob's position.

#include "mirrak/knobs/DigitalScales.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawLed (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.66f * R;

    drawLedRing (*ctx.g, ctx.centre, R, ctx.angle, ctx.colour);
    shadow (ctx, r1, 1.15f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF35373B), juce::Colour (0xFF060607)));
    drawRidgeRing (ctx, {40, 0.84f * r1, 0.99f * r1, 1.7f, 1.1f, 0.385f, juce::Colour (0xFF060607),
                         juce::Colour (0xFF45484C)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x55FFFFFF), juce::Colour (0xFF000000)));
    pointerShadow (ctx, 0.1f * r1, 0.9f * r1, 0.075f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r1, 0.9f * r1, 0.075f * R, juce::Colour (0xFFF1EFE6));
}
} // namespace mirrak::juce_adapter::knobs
