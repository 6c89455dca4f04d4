#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An invisible container that stacks two widgets, each taking half its height (the bottom one
    takes the odd pixel). It owns neither; the editor sets top and bottom and adds both as visible
    children. Message thread only.
*/
class VerticalPair : public juce::Component
{
public:
    VerticalPair();
    ~VerticalPair() override;

    void resized() override;

    juce::Component* top = nullptr;
    juce::Component* bottom = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalPair)
};
