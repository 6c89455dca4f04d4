// Walnut wooden top inside a chrome collar, with a grain that turns with the knob, a pointer in a
// light tint of the knob colour and a dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/WalnutGrain.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawWnt (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.82f * R, r2 = 0.78f * r1;

    dots (ctx, 0.96f, 21, 0.04f * R, juce::Colour (0xFFE9EEF2));
    shadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFFCFDFD), juce::Colour (0xFF535A5E)));
    ring (ctx, r1, 0.8f, juce::Colour (0xFF25292B));
    ring (ctx, 0.9f * r1, 1.0f, juce::Colour (0x55000000));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF9A6A3E), juce::Colour (0xFF3A2210)));
    knobs::walnutGrain (ctx, r2);
    ring (ctx, r2, 0.8f, juce::Colour (0x55FFFFFF));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x38);

    pointerShadow (ctx, 0.12f * r2, 0.94f * r2, 0.065f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.12f * r2, 0.94f * r2, 0.065f * R, ctx.colour.brighter (0.4f));
}
} // namespace mirrak::juce_adapter::knobs_flat
