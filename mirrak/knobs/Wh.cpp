// Black knurled skirt under a white cap, dark pointer line in a deep shade of the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Stacks a light cap on a dark ridged skirt, painting outwards parts first; the pointer starts at
// the centre and stays within the cap.
void drawWh (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R;
    const float r2 = 0.64f * r1;

    shadow (ctx, r1, 1.2f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3F4145), juce::Colour (0xFF060708)));
    drawRidgeRing (ctx, {48, 0.72f * r1, 0.99f * r1, 2.0f, 1.4f, 0.49f, juce::Colour (0xFF050506),
                         juce::Colour (0xFF606468)});
    // 0.707 is about 1/√2: a square with that half side has its corners on the rim, which fits the
    // gradient's light and dark ends to the ring.
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x60FFFFFF), juce::Colour (0xFF000000)));
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFFFDFDFC), juce::Colour (0xFF989DA0)));
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x99FFFFFF), juce::Colour (0x66000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x2E);
    pointerShadow (ctx, 0.0f, 0.96f * r2, 0.07f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    // Ends at 0.96 * 0.64 * 0.86 R, about 0.528 R. Darkening the colour keeps a pale one readable
    // on the near-white cap.
    pointerLine (ctx, 0.0f, 0.96f * r2, 0.07f * R, ctx.colour.darker (0.6f));
}
} // namespace mirrak::juce_adapter::knobs
