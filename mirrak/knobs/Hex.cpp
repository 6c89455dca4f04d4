// Fixed hexagonal frame with a point at the top, tinted glass in a dark shade of the knob colour,
// glowing outline and inner hexagon, light pointer line.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/Hexagons.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawHex (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float e = 0.92f * R;
    const auto c = ctx.colour;
    const auto outer = outerHexagon (ctx.centre, R);
    const auto inner = innerHexagon (ctx.centre, R);
    const juce::PathStrokeType::JointStyle mitred = juce::PathStrokeType::mitered;

    g.setColour (juce::Colour (0x55000000));
    g.fillPath (outer, juce::AffineTransform::translation (1.5f, 3.0f));
    g.setGradientFill (diagonal (ctx, e, c.darker (0.8f), juce::Colour (0xFF050607)));
    g.fillPath (outer);
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x40)));
    g.strokePath (outer, juce::PathStrokeType (4.0f, mitred, juce::PathStrokeType::butt));
    g.setColour (c);
    g.strokePath (outer, juce::PathStrokeType (1.3f, mitred, juce::PathStrokeType::butt));
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x73)));
    g.strokePath (inner, juce::PathStrokeType (0.9f, mitred, juce::PathStrokeType::butt));

    pointerDropShadow (ctx, 0.12f * e, 0.6f * e, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.12f * e, 0.6f * e, 0.07f * R, c.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawHex (const Ctx& ctx)
{
    family::drawHex (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawHex (const Ctx& ctx)
{
    knobs::family::drawHex (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
