// Flat stacked two-tier knob: a silver fluted outer ring with its own dark pointer, carrying a
// black fluted inner knob with a small cap in the knob colour and a cream pointer.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawDbl (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.9f * R, r2 = 0.52f * r1, r3 = 0.62f * r2;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF2F4F4), juce::Colour (0xFF5D6367)));
    drawRidgeRing (ctx,
                   {48, 0.8f * r1, 0.99f * r1, 1.1f, juce::Colour (0xFF4B5155), juce::Colour (0xFFE9ECEE)});
    ring (ctx, r1, 0.8f, juce::Colour (0xFF2A2F32));
    pointerShadow (ctx, 1.05f * r2, 0.96f * r1, 0.06f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 1.05f * r2, 0.96f * r1, 0.06f * R, juce::Colour (0xFF15181A));

    shadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF3E4044), juce::Colour (0xFF050506)));
    drawRidgeRing (ctx,
                   {28, 0.7f * r2, 0.98f * r2, 1.0f, juce::Colour (0xFF050506), juce::Colour (0xFF5A5C60)});

    disc (ctx, r3, diagonal (ctx, r3, ctx.colour.brighter (0.2f), ctx.colour.darker (0.5f)));
    ring (ctx, r3, 0.8f, ctx.colour.darker (0.8f));
    pointerShadow (ctx, 0.0f, 0.58f * r2, 0.05f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.0f, 0.58f * r2, 0.05f * R, juce::Colour (0xFFF7F4E8));
}
} // namespace mirrak::juce_adapter::knobs_flat
