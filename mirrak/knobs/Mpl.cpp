// Light maple wooden knob.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawMpl (const Ctx& ctx)
{
    woodKnob (ctx, juce::Colour (0xFFE6C590), juce::Colour (0xFF9A7442), juce::Colour (0xFFF3DCB0),
              juce::Colour (0xFFC29A64), juce::Colour (0x387A5428));
}
} // namespace mirrak::juce_adapter::knobs
