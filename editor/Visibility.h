#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Cheap answers for the editor's timers to "would a repaint of this component show?". Message
    thread only. */
namespace visibility
{
/** What juce::Component::isShowing answers (the component and all its parents visible, on a
    window that is not minimised), with the window's minimised state read from the windowing system
    at most every 250 ms per window: on X11 each reading is a round trip to the server, which the
    editor's sixteen 60 Hz knob timers and its displays' 30 Hz timers would otherwise make hundreds
    of times a second. */
bool isShowing (const juce::Component& c);

/** Whether an opaque, visible, untransformed component later in the z-order than c or than one of
    c's parents covers c's whole area, so that nothing c paints can be seen. */
bool isCovered (const juce::Component& c);
} // namespace visibility
