#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Look of a cycle key's face: the toolkit's push-key cap in the key's face colour, and a bold
    10.5 font for the key text. Text drawing and everything else are the framework's standard.
*/
class CycleButtonLNF : public juce::LookAndFeel_V4
{
public:
    /** Draws the cap in (2, 2, W - 4, H - 4): the colour the framework passes for the key's state,
        brightened by 0.06 while the mouse is over the key, pressed in while it holds the key. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;

    /** A bold font of height 10.5 whatever the key's height. */
    juce::Font getTextButtonFont (juce::TextButton&, int height) override;
};
