#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::meters
{

/** Shape of a slot fader's cap. Every value other than Oval draws the console cap. */
enum class FaderCap : int
{
    Oval = 0,
    Console = 1
};

/**
    Paints a horizontal fader in a dark slot across `bounds`: the slot (0.42 x height, at most 12
    high), nine scale ticks under it and the cap centred on the value position. `value` is clamped
    to 0..1 (NaN reads as 0); `colour` tints the cap. Leaves the last colour or fill set.
*/
void drawSlotFader (juce::Graphics& g, juce::Rectangle<float> bounds, float value, FaderCap cap,
                    juce::Colour colour);

} // namespace mirrak::juce_adapter::meters
