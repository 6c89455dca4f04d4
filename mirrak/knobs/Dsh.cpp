// Dash knob: a fixed ramp of sixteen bars that fill up to the knob's position, with an orange
// needle on a dark hub.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/DashBars.h"
#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawDsh (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.98f * R, r2 = 0.5f * R, r3 = 0.1f * R;

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF15110C), juce::Colour (0xFF050404)));
    dashBars (ctx);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF070809)));
    edgeRing (ctx, r2, juce::Colour (0xFF000000), 0.8f);

    pointerDropShadow (ctx, 0.1f * r2, 0.95f * r2, 0.06f * R + 0.6f);
    pointerLine (ctx, 0.1f * r2, 0.95f * r2, 0.06f * R, juce::Colour (0xFFFF8A26));
    disc (ctx, r3, diagonal (ctx, r3, juce::Colour (0xFF9A9FA3), juce::Colour (0xFF2A2D30)));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawDsh (const Ctx& ctx)
{
    family::drawDsh (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawDsh (const Ctx& ctx)
{
    knobs::family::drawDsh (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
