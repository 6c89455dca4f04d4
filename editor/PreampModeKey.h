#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The PREAMP section's model-grade key. Steps the bool parameters "preampCircuit" and
    "preampHQ" together through unlit "CIRCUIT" (static model), lit "CIRCUIT" (reduced circuit
    model) and lit "CIRCUIT HQ" (component-level circuit); each write sits inside a change gesture.
    Listens to both parameters (any thread) and repaints through an async updater on the message
    thread. It never toggles its own state: what it shows is read from the parameters when painted.
*/
class PreampModeKey : public juce::Button,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::AsyncUpdater
{
public:
    explicit PreampModeKey (juce::AudioProcessorValueTreeState& apvts);
    /** Cancels a pending repaint and stops listening before the button goes. */
    ~PreampModeKey() override;

    /** 0: unlit (no circuit parameter, or circuit off); 1: circuit on, HQ off or absent; 2: both on.
        A bool parameter counts as on from 0.5. */
    int mode() const;

    /** One step: both on -> circuit off; circuit on, HQ off -> HQ on; circuit off -> HQ off, then
        circuit on. Nothing when a parameter is missing. Any mouse button or modifier. */
    void clicked() override;
    /** The framework's click with modifiers, which ends in clicked(). */
    using juce::Button::clicked;

    /** Cap through the toolkit's key drawing, outline, hover layer (unlit only), text. */
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::AudioProcessorValueTreeState& apvts;
    juce::AudioParameterBool* const circuitParam;
    juce::AudioParameterBool* const hqParam;
    /** Colour of the lit key. */
    juce::Colour accent;
    /** False while the preamp section is bypassed (written by the editor, then repainted). */
    bool active = true;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreampModeKey)
};
