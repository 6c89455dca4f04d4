#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter
{

/**
    Paints a slotted panel screw centred on (cx, cy): a dark ring 10.9 across, a shaded head 8.5
    across and a slot slanted at -26.6 degrees with its highlight. Leaves the last colour or fill set.
*/
void drawScrew (juce::Graphics& g, float cx, float cy);

} // namespace mirrak::juce_adapter
