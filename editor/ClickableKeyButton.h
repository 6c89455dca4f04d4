#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The push key of a cycle key: a text button whose click handler receives the modifier keys of
    the click (mouse button, Control), so one handler can step on a plain click and open a menu on
    a popup click. Clicking never toggles its state. Message thread only.
*/
class ClickableKeyButton : public juce::TextButton
{
public:
    ClickableKeyButton() = default;

    /** Called for every click with the click's modifiers; when empty, the plain clicked() runs. */
    std::function<void (const juce::ModifierKeys&)> onClickWithModifiers;

    /** The plain click callback of the base class (does nothing here). */
    using juce::TextButton::clicked;

    /** Hands the click's modifiers to onClickWithModifiers, or runs the plain clicked(). */
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableKeyButton)
};
