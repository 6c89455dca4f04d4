/*
 * Paints the key's face by adjusting the colour and bounds here and leaving the drawing of the cap
 * to the shared drawKey.
 */
#include "editor/CycleButtonLNF.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include <algorithm>

// Hover brightening is slight: a channel of 100 becomes about 109.
void CycleButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& background, bool highlighted, bool down)
{
    // brighter (a): c -> 255 - (255 - c) / (1 + a) per channel, alpha kept.
    const auto colour = highlighted ? background.brighter (0.06f) : background;
    // An 80 x 26 button gives a 76 x 22 cap; under 4 px the size stops at 0.
    const juce::Rectangle<float> cap (2.0f, 2.0f, static_cast<float> (std::max (0, button.getWidth() - 4)),
                                      static_cast<float> (std::max (0, button.getHeight() - 4)));
    mirrak::juce_adapter::drawKey (g, cap, colour, down);
}

juce::Font CycleButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return mirrak::juce_adapter::boldFont (10.5f);
}
