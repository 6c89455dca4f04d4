// Light maple wooden knob.
// The flat knob is the same drawing with the flat family's layers (FamilyLayers.h).

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/FamilyLayers.h"

namespace mirrak::juce_adapter::knobs::family
{
template <typename Ctx>
void drawMpl (const Ctx& ctx)
{
    woodKnob (ctx, juce::Colour (0xFFE6C590), juce::Colour (0xFF9A7442), juce::Colour (0xFFF3DCB0),
              juce::Colour (0xFFC29A64), juce::Colour (0x387A5428));
}
} // namespace mirrak::juce_adapter::knobs::family

namespace mirrak::juce_adapter::knobs
{
void drawMpl (const Ctx& ctx)
{
    family::drawMpl (ctx);
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
void drawMpl (const Ctx& ctx)
{
    knobs::family::drawMpl (ctx);
}
} // namespace mirrak::juce_adapter::knobs_flat
