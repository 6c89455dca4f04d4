// The X11 symbols of JUCE's windowing layer; this file is kept out of the unity build.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/X11WindowSizeSync.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// JUCE 8's X11 windows keep the window manager's size when they change size while handling it.
#if JUCE_MAJOR_VERSION >= 8 && (JUCE_LINUX || JUCE_BSD)
constexpr bool needed = true;
#else
constexpr bool needed = false;
#endif
} // namespace

X11WindowSizeSync::X11WindowSizeSync (juce::Component& ownerIn)
    : owner (ownerIn)
{
    if (!needed)
        return;
    owner.addComponentListener (this);
    watchWindow();
}

X11WindowSizeSync::~X11WindowSizeSync()
{
    if (auto* w = window.getComponent())
        w->removeComponentListener (this);
    owner.removeComponentListener (this);
}

void X11WindowSizeSync::watchWindow()
{
    auto* top = owner.getTopLevelComponent();
    if (top == &owner)
        top = nullptr;
    if (top == window.getComponent())
        return;
    if (auto* old = window.getComponent())
        old->removeComponentListener (this);
    window = top;
    if (top != nullptr)
        top->addComponentListener (this);
}

void X11WindowSizeSync::componentParentHierarchyChanged (juce::Component&)
{
    watchWindow();
}

void X11WindowSizeSync::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == window.getComponent())
        triggerAsyncUpdate();
}

void X11WindowSizeSync::handleAsyncUpdate()
{
#if JUCE_MAJOR_VERSION >= 8 && (JUCE_LINUX || JUCE_BSD)
    auto* w = window.getComponent();
    auto* peer = w != nullptr ? w->getPeer() : nullptr;
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowing == nullptr || peer->isFullScreen() || peer->isMinimised())
        return;
    // The bounds the window has taken (a top-level window's logical bounds, converted as the peer
    // sends them) and the X window's.
    const auto handle = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    const auto wanted = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
    if (windowing->getWindowBounds (handle, 0) != wanted)
        windowing->setBounds (handle, wanted, false);
#endif
}
