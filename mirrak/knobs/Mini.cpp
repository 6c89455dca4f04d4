// Small black trimmer knob with a broad slot in a light tint of the knob colour, inside a sparse
// dotted scale.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawMini (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.46f * R;

    dots (ctx, 0.92f, 11, 0.05f * R, juce::Colour (0xFFC7CCCE));
    bodyShadow (ctx, r1);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF414246), juce::Colour (0xFF060607)));
    edgeRing (ctx, r1, juce::Colour (0xFF000000), 0.8f);
    gloss (ctx, r1, 0x1F);
    pointerDropShadow (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R + 0.6f);
    pointerLine (ctx, 0.1f * r1, 0.88f * r1, 0.09f * R, ctx.colour.brighter (0.6f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawMini (const Ctx& ctx)
{
    family::drawMini (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawMini (const Ctx& ctx)
{
    knobs::family::drawMini (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
