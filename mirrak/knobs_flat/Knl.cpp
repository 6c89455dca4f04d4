// Flat dark knurled body under an aluminium cap with turning rings, pointer line in a shade of the
// knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawKnl (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.7f * r1;

    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF35363A), juce::Colour (0xFF050506)));
    drawRidgeRing (ctx,
                   {64, 0.7f * r1, 0.99f * r1, 1.2f, juce::Colour (0xFF050506), juce::Colour (0xFF5A5C60)});
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFCFDFD), juce::Colour (0xFF8F969A)));
    // Five turning rings; the fifth lies on the cap's edge.
    for (int k = 1; k <= 5; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 5.0f, 0.5f, juce::Colour (0x14000000));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF2C3033));
    pointerShadow (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.4f));
}
} // namespace mirrak::juce_adapter::knobs_flat
