// The X11 symbols of JUCE's windowing layer; this file is kept out of the unity build.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/X11EventWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
extern ::Window juce_messageWindowHandle; // JUCE's hidden message window
}
#endif

X11EventWake::X11EventWake (juce::Component& owner)
#if JUCE_LINUX || JUCE_BSD
    : attachment (&owner, &X11EventWake::check)
#endif
{
    juce::ignoreUnused (owner);
}

void X11EventWake::check()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued (display, QueuedAlready) == 0) // no I/O: Xlib's queue only
        return;

    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.format = 32;
    wake.xclient.message_type = XA_INTEGER;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
#endif
}
