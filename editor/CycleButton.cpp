/*
 * Keeps a key's text and a choice parameter in step in both directions. Clicks and menu results
 * both end in writeChoice, which goes through the host-notifying setter; changes from elsewhere
 * arrive in parameterChanged and are posted to the message thread. Both directions finish in
 * refreshKeyText, which reads the parameter again instead of trusting a passed value, so late or
 * repeated refreshes settle on the current choice. The parameter pointer is looked up once at
 * construction and may be null, so entry points test it before calling writeChoice or
 * currentIndex, which do not.
 */
#include "editor/CycleButton.h"

#include "editor/Theme.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <algorithm>

namespace
{
// An unknown ID and an ID of another parameter type both end as null, since dynamic_cast passes a
// null pointer through.
juce::AudioParameterChoice* findChoice (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));
}
} // namespace

CycleButton::CycleButton (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                          const juce::String& captionText)
    : apvts (tree)
    , paramID (id)
    , choiceParam (findChoice (tree, id))
    , keyLook (std::make_unique<CycleButtonLNF>())
    , weakThis (this)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setFont (mirrak::juce_adapter::boldFont (10.5f));
    caption.setColour (juce::Label::textColourId, Theme::textDark);
    addAndMakeVisible (caption);

    key.setLookAndFeel (keyLook.get());
    key.setColour (juce::TextButton::buttonColourId, Theme::buttonTop);
    key.setColour (juce::TextButton::buttonOnColourId, Theme::buttonBottom);
    key.setColour (juce::TextButton::textColourOffId, Theme::buttonText);
    key.setColour (juce::TextButton::textColourOnId, Theme::buttonText);

    key.onClickWithModifiers = [this] (const juce::ModifierKeys& modifiers) { handleKeyClick (modifiers); };
    addAndMakeVisible (key);

    refreshKeyText();
    // Registered last, so the children and the first key text are in place before a callback can
    // come.
    apvts.addParameterListener (paramID, this);
}

CycleButton::~CycleButton()
{
    // Unregistered first, so that no new notification starts while the members are being torn
    // down. Refreshes already posted find their weak reference empty.
    apvts.removeParameterListener (paramID, this);
    key.setLookAndFeel (nullptr);
}

void CycleButton::setDisplayTextOverride (const juce::String& text)
{
    if (text == displayTextOverride)
        return;
    displayTextOverride = text;
    refreshKeyText();
}

void CycleButton::refreshTheme()
{
    // The fields read here are public and plain, so changing them shows nothing until this runs.
    // While inactive, the caption ignores usePlateText.
    key.setColour (juce::TextButton::buttonColourId, active ? Theme::buttonTop : Theme::buttonInactiveTop);
    key.setColour (juce::TextButton::buttonOnColourId,
                   active ? Theme::buttonBottom : Theme::buttonInactiveBottom);
    const auto text = active ? Theme::buttonText : Theme::buttonTextInactive;
    key.setColour (juce::TextButton::textColourOffId, text);
    key.setColour (juce::TextButton::textColourOnId, text);
    caption.setColour (juce::Label::textColourId,
                       active ? (usePlateText ? plateText[0] : Theme::textDark) : Theme::buttonTextInactive);
    key.repaint();
}

juce::PopupMenu CycleButton::choiceMenu() const
{
    juce::PopupMenu menu;
    if (choiceParam == nullptr)
        return menu;
    const int current = currentIndex();
    // IDs start at 1 because a popup menu reports 0 when it is dismissed.
    for (int i = 0; i < choiceParam->choices.size(); ++i)
        menu.addItem (i + 1, choiceParam->choices[i], true, i == current);
    return menu;
}

void CycleButton::showChoices()
{
    if (choiceParam == nullptr)
        return;
    // The menu window is dismissed when key goes; withDeletionCheck skips the callback when this
    // widget has gone by then, and the weak reference covers a result delivered later still.
    choiceMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&key).withDeletionCheck (*this),
        [widget = weakThis] (int result) { applyMenuResult (widget, result); });
}

void CycleButton::applyMenuResult (juce::Component::SafePointer<CycleButton> widget, int result)
{
    if (result <= 0 || widget == nullptr || widget->choiceParam == nullptr)
        return;
    // Undoes the ID offset: result 3 writes choice index 2.
    widget->writeChoice (result - 1);
    // A listener of the parameter may have deleted the widget during the write.
    if (widget != nullptr)
        widget->refreshKeyText();
}

void CycleButton::resized()
{
    const int w = getWidth(), h = getHeight();
    juce::Justification justification = juce::Justification::centredLeft;
    if (h >= 45)
    {
        justification = juce::Justification::centred;
        const int c = std::min (h, 14);
        caption.setBounds (0, 0, w, c);
        // At 100 x 60 the caption takes (0, 0, 100, 14) and the key (2, 21, 96, 26).
        key.setBounds (2, c + 7, std::max (0, w - 4), 26);
    }
    else
    {
        const int cw = std::min (w, 40);
        caption.setBounds (0, 0, cw, h);
        // At 100 x 24 the caption is 40 wide and the key gets (41, 3, 58, 18). The clamps keep its
        // size from going negative in tiny bounds.
        key.setBounds (cw + 1, 3, std::max (0, w - cw - 2), std::max (0, h - 6));
    }
    if (caption.getJustificationType() != justification)
    {
        caption.setJustificationType (justification);
        caption.repaint();
    }
}

void CycleButton::parameterChanged (const juce::String&, float)
{
    if (choiceParam == nullptr)
        return;
    // Any thread: copy the weak reference made at construction and touch no component here.
    juce::MessageManager::callAsync (
        [widget = weakThis]
        {
            if (widget != nullptr)
                widget->refreshKeyText();
        });
}

void CycleButton::handleKeyClick (const juce::ModifierKeys& modifiers)
{
    // Popup click: the right button, or Control held (isPopupMenu covers Control on macOS only).
    if (modifiers.isPopupMenu() || modifiers.isCtrlDown() || menuOnClick)
    {
        showChoices();
        return;
    }
    // The empty test also protects the modulo below from a zero divisor.
    if (choiceParam == nullptr || choiceParam->choices.isEmpty())
        return;
    // With 3 choices, index 2 gives 3 % 3 = 0, back to the first.
    writeChoice ((currentIndex() + 1) % choiceParam->choices.size());
    refreshKeyText();
}

void CycleButton::writeChoice (int index)
{
    choiceParam->beginChangeGesture();
    // The setter takes a normalised value: index 2 of 5 choices becomes 2 / 4 = 0.5.
    choiceParam->setValueNotifyingHost (choiceParam->convertTo0to1 (static_cast<float> (index)));
    choiceParam->endChangeGesture();
}

void CycleButton::refreshKeyText()
{
    if (choiceParam == nullptr)
        return;
    // StringArray::operator[] gives the empty text for an index outside the list.
    const auto text =
        displayTextOverride.isNotEmpty() ? displayTextOverride : choiceParam->choices[currentIndex()];
    // The comparison makes the second refresh after a click, the one posted by parameterChanged,
    // cost no repaint.
    if (text != key.getButtonText())
    {
        key.setButtonText (text);
        key.repaint();
    }
}

int CycleButton::currentIndex() const
{
    // The parameter keeps its value as a float choice index; getIndex rounds it to the nearest.
    return choiceParam->getIndex();
}
