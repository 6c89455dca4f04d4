// Turned wooden knob in mid-brown wood; the knob colour reaches only its pointer.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawWd (const Ctx& ctx)
{
    // Body light, body dark, top light, top dark, grain.
    woodKnob (ctx, juce::Colour (0xFFA97444), juce::Colour (0xFF3E2412), juce::Colour (0xFFC08855),
              juce::Colour (0xFF6D4421), juce::Colour (0x40301808));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawWd (const Ctx& ctx)
{
    family::drawWd (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawWd (const Ctx& ctx)
{
    knobs::family::drawWd (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
