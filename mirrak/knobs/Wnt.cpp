// Walnut wooden top inside a chrome collar, with a grain that turns with the knob, a pointer in a
// light tint of the knob colour and a dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"
#include "mirrak/knobs/WalnutGrain.h"

namespace mirrak::juce_adapter::knobs
{
void drawWnt (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.74f * r1;

    dots (ctx, 0.96f, 21, 0.04f * R, juce::Colour (0xFFE9EEF2));
    shadow (ctx, r1, 1.2f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFFEEF2F4), juce::Colour (0xFF454D52));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF555C61)));
    ring (ctx, r1, 1.2f, diagonal (ctx, 0.707f * r1, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF181A1C)));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF9A6A3E), juce::Colour (0xFF3A2210)));
    walnutGrain (ctx, r2);
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x77FFFFFF), juce::Colour (0x55000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x47);

    pointerShadow (ctx, 0.1f * r2, 0.94f * r2, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.1f * r2, 0.94f * r2, 0.065f * R, ctx.colour.brighter (0.4f));
}
} // namespace mirrak::juce_adapter::knobs
