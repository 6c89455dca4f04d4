// Ebony wooden knob with a turned brass cap over the middle of its inlaid pointer.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"
#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawEbn (const Ctx& ctx)
{
    const float r2 = 0.8f * 0.86f * ctx.radius; // the wooden top face
    const float r3 = 0.46f * r2;

    // Body light, body dark, top light, top dark, grain.
    woodKnob (ctx, juce::Colour (0xFF3A2C22), juce::Colour (0xFF0B0806), juce::Colour (0xFF2B2018),
              juce::Colour (0xFF0E0A07), juce::Colour (0x30C8A070));

    disc (ctx, r3, diagonal (ctx, r3, juce::Colour (0xFFF1D98A), juce::Colour (0xFF8A6218)));
    edgeRing (ctx, r3, juce::Colour (0xFF4A3208), 1.0f);
    for (int k = 1; k <= 3; ++k)
        ring (ctx, static_cast<float> (k) * r3 / 3.2f, 0.5f, juce::Colour (0x44000000));
    gloss (ctx, r3, 0x40);
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawEbn (const Ctx& ctx)
{
    family::drawEbn (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawEbn (const Ctx& ctx)
{
    knobs::family::drawEbn (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
