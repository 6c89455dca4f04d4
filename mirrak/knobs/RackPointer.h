#pragma once

// The pointer colour of the rack-unit knob, shared by both families.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** c when its perceived brightness sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) (channels 0..1) is
    above 0.2, else the off-white: a pointer too dark to show on the black top turns light. */
inline juce::Colour rackPointerColour (juce::Colour c, juce::Colour offWhite)
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.2f ? c : offWhite;
}
} // namespace mirrak::juce_adapter::knobs
