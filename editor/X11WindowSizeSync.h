#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Makes the X window of the owner's top-level window take that window's size and place after the
    window manager has resized it.

    When the window manager resizes the standalone window, the window resizes the editor within
    it, and the editor may take another size (its fixed ratio, its limits, the display's room, which
    may also move the window); the window then takes the editor's size. JUCE 8's X11 windows do not
    pass bounds they take while they handle the window manager's resize on to the X server: the X
    window would keep the window manager's size around an editor of another size (the faceplate cut
    off, or a blank strip), and its place. So once such a change has been handled (on the next turn
    of the message loop), the window's own bounds are sent to the X server where the X window has
    others. Under JUCE 7, which sends them every time, and on other systems this does nothing.
    Message thread only.
*/
class X11WindowSizeSync final : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    explicit X11WindowSizeSync (juce::Component& owner);
    ~X11WindowSizeSync() override;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void handleAsyncUpdate() override;
    /** Watches the owner's top-level window, if it has one. */
    void watchWindow();

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> window;
};
