// Dark knurled body under a brushed aluminium cap with fine turning rings, pointer line in a shade
// of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawKnl (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.7f * r1;

    shadow (ctx, r1, 1.2f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF383A3E), juce::Colour (0xFF060708)));
    // The ridges start at 0.68 r1, inside the cap's 0.7 r1, so the cap must be drawn after them to
    // hide their inner ends.
    drawRidgeRing (ctx, {64, 0.68f * r1, 0.99f * r1, 1.9f, 1.3f, 0.455f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF65686D)});
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF8A9296)));
    anisotropicSheen (ctx, r2, 0.28f);
    // Dividing by 6.2 instead of 6 keeps the last turning ring inside the cap's edge ring: for r2
    // = 62 they are 10 px apart and end at 60.
    for (int k = 1; k <= 6; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 6.2f, 0.5f, juce::Colour (0x18000000));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0xAAFFFFFF), juce::Colour (0x66000000)));
    // Drawn before the pointer and 0.6 px wider, so only a thin edge shows, mostly at the lower
    // right.
    pointerShadow (ctx, 0.08f * r2, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.08f * r2, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.4f));
}
} // namespace mirrak::juce_adapter::knobs
