// Rugged rounded-square chassis moulded in the knob colour holding a black screen with a cyan ring
// and a cyan pointer line.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawYel (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float h = 0.9f * R;         // half the chassis side
    const float q = 0.34f * 1.6f * h; // screen ring radius, 0.4896 R
    const auto c = ctx.colour;
    const auto chassis = juce::Rectangle<float> (2.0f * h, 2.0f * h).withCentre (ctx.centre);
    const auto screen = chassis.reduced (0.2f * h);

    g.setColour (juce::Colour (0x55000000));
    g.fillRoundedRectangle (chassis.translated (1.5f, 3.0f), 0.3f * h);
    g.setGradientFill (diagonal (ctx, h, c.brighter (0.2f), c.darker (0.5f)));
    g.fillRoundedRectangle (chassis, 0.3f * h);
    g.setColour (c.darker (0.8f));
    g.drawRoundedRectangle (chassis, 0.3f * h, 1.0f);
    g.setColour (juce::Colour (0xFF06090B));
    g.fillRoundedRectangle (screen, 0.18f * h);
    g.setColour (juce::Colour (0x593AE6EE));
    g.drawRoundedRectangle (screen, 0.18f * h, 1.0f);
    ring (ctx, q, 0.9f, juce::Colour (0x733AE6EE));

    pointerDropShadow (ctx, 0.2f * q, q, 0.07f * R + 0.6f);
    pointerLine (ctx, 0.2f * q, q, 0.07f * R, juce::Colour (0xFF6CF2F8));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawYel (const Ctx& ctx)
{
    family::drawYel (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawYel (const Ctx& ctx)
{
    knobs::family::drawYel (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
