#include "mirrak/juce_adapter/Screw.h"

namespace mirrak::juce_adapter
{

void drawScrew (juce::Graphics& g, float cx, float cy)
{
    // Ring: diameter 10.9 around the centre.
    g.setColour (juce::Colour (0xff090c0e));
    g.fillEllipse (cx - 5.45f, cy - 5.45f, 10.9f, 10.9f);
    g.setColour (juce::Colour (0x28ffffff));
    g.drawEllipse (cx - 5.45f, cy - 5.45f, 10.9f, 10.9f, 0.7f);

    // Head: diameter 8.5, lit from the upper left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9aa4a8), cx - 2.5f, cy - 2.5f,
                                             juce::Colour (0xff22272a), cx + 2.5f, cy + 2.5f, false));
    g.fillEllipse (cx - 4.25f, cy - 4.25f, 8.5f, 8.5f);
    g.setColour (juce::Colour (0x55ffffff));
    g.drawEllipse (cx - 4.25f, cy - 4.25f, 8.5f, 8.5f, 0.6f);

    // Slot and the highlight on its upper lip.
    g.setColour (juce::Colour (0xff080b0c));
    g.drawLine (cx - 2.4f, cy + 1.2f, cx + 2.4f, cy - 1.2f, 1.4f);
    g.setColour (juce::Colour (0x44ffffff));
    g.drawLine (cx - 2.4f, cy + 0.5f, cx + 2.4f, cy - 1.9f, 0.7f);
}

} // namespace mirrak::juce_adapter
