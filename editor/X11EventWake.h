#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps mouse and key input flowing on X11 while the editor animates.

    JUCE reads X events when the display connection's socket turns readable. Xlib calls that read
    the socket for something else (the wait for a shared-memory paint's completion event, any
    round trip) move every event that has arrived into Xlib's own queue, and the socket stays quiet:
    a click can then wait in that queue until some later event happens to wake the loop. While the
    meters or the spectrum repaint every frame, that is most of the time, and clicks arrive seconds
    late or not at all until the mouse moves.

    At every vertical blank of the window showing the owner (the framework's own timer, which
    dispatches the window's repaints, so it wakes the message thread no more often than that)
    this checks Xlib's queue without reading the socket; when events wait there, it sends one
    harmless message to JUCE's own message window, whose arrival wakes the loop, which then
    handles everything queued. Elsewhere it does nothing.
*/
class X11EventWake final
{
public:
    explicit X11EventWake (juce::Component& owner);

private:
    static void check();

    juce::VBlankAttachment attachment;
};
