#include "editor/ClickableKeyButton.h"

void ClickableKeyButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (onClickWithModifiers)
        onClickWithModifiers (modifiers);
    else
        clicked();
}
