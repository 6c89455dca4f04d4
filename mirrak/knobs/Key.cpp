// Round dished black keycap with a legend line in the knob colour.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawKey (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;
    const float r2 = 0.76f * r1;

    bodyShadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF3A3C40), juce::Colour (0xFF070708)));
    edgeRing (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    // The dish is dark at the upper left, lighter at the lower right.
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF0B0C0D), juce::Colour (0xFF2B2D31)));
    edgeRing (ctx, r2, juce::Colour (0x2AFFFFFF), 0.8f);
    pointerDropShadow (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R + 0.6f);
    pointerLine (ctx, 0.1f * r1, 0.66f * r1, 0.09f * R, ctx.colour);
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawKey (const Ctx& ctx)
{
    family::drawKey (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawKey (const Ctx& ctx)
{
    knobs::family::drawKey (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
