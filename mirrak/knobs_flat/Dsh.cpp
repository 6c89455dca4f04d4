// Dash knob: a fixed ramp of sixteen bars that fill up to the knob's position, with an orange
// needle on a dark hub.

#include "mirrak/knobs/DashBars.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawDsh (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.98f * R, r2 = 0.5f * R, r3 = 0.1f * R;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF15110C), juce::Colour (0xFF050404)));
    knobs::dashBars (ctx);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF070809)));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF000000));

    pointerShadow (ctx, 0.1f * r2, 0.95f * r2, 0.06f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r2, 0.95f * r2, 0.06f * R, juce::Colour (0xFFFF8A26));
    disc (ctx, r3, diagonal (ctx, r3, juce::Colour (0xFF9A9FA3), juce::Colour (0xFF2A2D30)));
}
} // namespace mirrak::juce_adapter::knobs_flat
