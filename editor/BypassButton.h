#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The latching bypass key in a section panel's corner: a toggle attached to the section's bool
    bypass parameter (on = bypassed), drawn as a pale cap with the letter "B" under a thin LED strip
    that glows in accent while the section is bypassed. Message thread; the attachment brings
    parameter changes from other threads to the message thread and brackets each write in a change
    gesture.
*/
class BypassButton : public juce::Button
{
public:
    BypassButton (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID,
                  juce::Colour accent);
    /** Drops the attachment (stops listening to the parameter) before the button goes. */
    ~BypassButton() override;

    /** Recess, shadow, cap, LED (with its glow while on), letter, top highlight, hover layer. */
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** LED and glow colour; the look fade writes it and repaints. */
    juce::Colour accent;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassButton)
};
