// Stacked two-tier knob: a silver fluted outer ring carrying a black fluted inner knob with a small
// cap in the knob colour and a cream pointer.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Builds two tiers on one centre, finishing the lower one of radius r1 = 0.9 R before painting the
// upper one of r2 = 0.52 r1, about 0.47 R, on top. The coloured cap and the pointer follow. Each
// radius is a fraction of the one before, so a change to r1 resizes both inner discs too.
void drawDbl (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.9f * R, r2 = 0.52f * r1, r3 = 0.62f * r2;

    shadow (ctx, r1, 1.15f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFF2F4F4), juce::Colour (0xFF5D6367)));
    drawRidgeRing (ctx, {48, 0.78f * r1, 0.99f * r1, 1.8f, 1.2f, 0.42f, juce::Colour (0xFF4B5155),
                         juce::Colour (0xFFE9ECEE)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x88FFFFFF), juce::Colour (0x66000000)));

    // Has to fall on the finished lower tier, so it comes after that tier's ring and before the
    // inner disc.
    shadow (ctx, r2, 1.05f);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF3E4044), juce::Colour (0xFF050506)));
    drawRidgeRing (ctx, {28, 0.72f * r2, 0.98f * r2, 1.7f, 1.1f, 0.385f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF5A5C60)});
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x55FFFFFF), juce::Colour (0xFF000000)));

    disc (ctx, r3, diagonal (ctx, r3, ctx.colour.brighter (0.2f), ctx.colour.darker (0.5f)));
    ring (ctx, r3, 0.8f, diagonal (ctx, 0.707f * r3, ctx.colour.brighter (0.6f), ctx.colour.darker (0.8f)));
    highlight (ctx, r3, 1.25f, 0.68f, -0.22f, -0.42f, 0x33);
    // Stops at 0.58 r2, short of the cap's edge at 0.62 r2, which keeps the pointer on the
    // coloured cap.
    pointerShadow (ctx, 0.0f, 0.58f * r2, 0.055f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.0f, 0.58f * r2, 0.055f * R, juce::Colour (0xFFF7F4E8));
}
} // namespace mirrak::juce_adapter::knobs
