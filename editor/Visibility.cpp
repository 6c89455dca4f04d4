#include "editor/Visibility.h"

namespace visibility
{
bool isShowing (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (!p->isVisible())
            return false;
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;

    // The last window asked and its answer; a window destroyed and another made at the same
    // address within 250 ms keeps the old answer until then.
    static const juce::ComponentPeer* lastPeer = nullptr;
    static juce::uint32 lastAsked = 0;
    static bool lastMinimised = false;
    const auto now = juce::Time::getMillisecondCounter();
    if (peer != lastPeer || now - lastAsked >= 250)
    {
        lastMinimised = peer->isMinimised();
        lastPeer = peer;
        lastAsked = now;
    }
    return !lastMinimised;
}

bool isCovered (const juce::Component& c)
{
    auto area = c.getLocalBounds();
    for (const juce::Component* child = &c; auto* parent = child->getParentComponent(); child = parent)
    {
        area = parent->getLocalArea (child, area);
        for (int i = parent->getIndexOfChildComponent (child) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* sibling = parent->getChildComponent (i);
            if (sibling->isVisible() && sibling->isOpaque() && !sibling->isTransformed()
                && sibling->getBounds().contains (area))
                return true;
        }
    }
    return false;
}
} // namespace visibility
