// Matte black cylinder with a fine fluted edge inside eleven grey dots; pointer in a light tint of
// the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawSnk (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.78f * R;

    dots (ctx, 0.93f, 11, 0.05f * R, juce::Colour (0xFFB4B8BA));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF34363A), juce::Colour (0xFF0B0B0C)));
    drawRidgeRing (ctx,
                   {48, 0.9f * r1, 0.99f * r1, 0.8f, juce::Colour (0xFF0A0A0B), juce::Colour (0xFF2F3134)});
    ring (ctx, 0.88f * r1, 0.8f, juce::Colour (0x22FFFFFF));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF000000));
    highlight (ctx, 0.9f * r1, 1.2f, 0.7f, -0.25f, -0.45f, 0x14);

    pointerShadow (ctx, 0.12f * r1, 0.84f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.12f * r1, 0.84f * r1, 0.07f * R, ctx.colour.brighter (0.4f));
}
} // namespace mirrak::juce_adapter::knobs_flat
