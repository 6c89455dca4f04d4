// Neon grid knob: a dark face with a fixed perspective grid and a horizon glow in the knob colour,
// a rim and dotted ring in the knob colour and a light pointer.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/GridFace.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawGrd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;

    dots (ctx, 0.95f, 21, 0.04f * R, ctx.colour.withAlpha (static_cast<juce::uint8> (0xCC)));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF0A0F16), juce::Colour (0xFF020306)));
    gridFace (ctx, r1);
    edgeRing (ctx, r1, ctx.colour, 1.3f);

    pointerDropShadow (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R, ctx.colour.brighter (0.8f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawGrd (const Ctx& ctx)
{
    family::drawGrd (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawGrd (const Ctx& ctx)
{
    knobs::family::drawGrd (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
