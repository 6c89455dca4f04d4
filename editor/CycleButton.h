#pragma once

#include "editor/ClickableKeyButton.h"
#include "editor/CycleButtonLNF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/**
    Selector for a choice parameter: a caption beside (or above) a push key that shows the name of
    the parameter's current choice. A plain click steps to the next choice, wrapping after the
    last; a popup click (right button or Control), or any click while menuOnClick is set, opens a
    menu of all choices with the current one ticked. Every parameter write sits inside a change
    gesture.

    Message thread, except parameterChanged, which may run on any thread and only posts a key-text
    refresh to the message thread.
*/
class CycleButton : public juce::Component, private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Binds to the choice parameter paramID of apvts (none when the ID names no choice
        parameter: the key then shows no text and ignores clicks) and registers as its listener. */
    CycleButton (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID,
                 const juce::String& captionText);
    ~CycleButton() override;

    /** Shows text on the key in place of the choice name; the empty text shows the choice name
        again. Setting the text the key already has does nothing (no refresh, no repaint). */
    void setDisplayTextOverride (const juce::String& text);

    /** The text shown in place of the choice name (empty when none). */
    const juce::String& getDisplayTextOverride() const noexcept { return displayTextOverride; }

    /** Applies the colours of the key and the caption for active, usePlateText and plateText, then
        repaints the key. */
    void refreshTheme();

    /** Opens the choice menu at the key, asynchronously; a choice is written inside a change
        gesture, a dismissed menu changes nothing. Does nothing without a choice parameter. */
    void showChoices();

    /** The choice menu: item ID = choice index + 1, the current choice ticked. Empty without a
        choice parameter. */
    juce::PopupMenu choiceMenu() const;

    /** Handles a result of the choice menu for widget: 0 or less, or a widget that no longer
        exists, changes nothing; otherwise the choice result - 1 is written inside a change gesture
        and the key text refreshed if the widget still exists. */
    static void applyMenuResult (juce::Component::SafePointer<CycleButton> widget, int result);

    /** Caption above the key from 45 px height on, at the left below. */
    void resized() override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Popup click or menuOnClick: the menu; otherwise a step to the next choice. */
    void handleKeyClick (const juce::ModifierKeys& modifiers);
    /** Writes the choice index inside a change gesture. */
    void writeChoice (int index);
    /** The override, or the current choice name; replaces and repaints the key text when it
        differs. */
    void refreshKeyText();
    /** The current choice index: the parameter's value rounded to the nearest integer. */
    int currentIndex() const;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::String paramID;
    juce::AudioParameterChoice* const choiceParam;
    juce::String displayTextOverride;

public:
    /** False selects the inactive colours (written by the editor, followed by refreshTheme). */
    bool active = true;
    /** The caption takes its colour from plateText[0] (section plate's text-dark colour). */
    bool usePlateText = false;
    /** The section plate's text-dark and text-mid colours. */
    std::array<juce::Colour, 2> plateText{juce::Colour(), juce::Colour()};

private:
    /** Declared before key so that it outlives it. */
    std::unique_ptr<CycleButtonLNF> keyLook;

public:
    juce::Label caption;
    ClickableKeyButton key;
    /** A plain click opens the choice menu instead of stepping. */
    bool menuOnClick = false;

private:
    /** Weak reference made here, on the message thread: the framework creates the shared holder
        of a component's weak references lazily and without a lock, so the listener callback (any
        thread) only copies this one. */
    const juce::Component::SafePointer<CycleButton> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CycleButton)
};
