// Turned wooden knob in mid-brown wood; the knob colour reaches only its pointer.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawWd (const Ctx& ctx)
{
    // Body light, body dark, top light, top dark, grain.
    woodKnob (ctx, juce::Colour (0xFFA97444), juce::Colour (0xFF3E2412), juce::Colour (0xFFC08855),
              juce::Colour (0xFF6D4421), juce::Colour (0x40301808));
}
} // namespace mirrak::juce_adapter::knobs
