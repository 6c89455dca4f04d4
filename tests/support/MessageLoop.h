#pragma once

// One step of the framework's message loop, so that a test can deliver posted calls (and, under
// X, window events) without a modal loop. The step is internal to juce_events: JUCE 8 declares it
// in juce::detail, JUCE 7 in juce.

#include <juce_events/juce_events.h>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace testsupport
{
/** Delivers pending messages, at most `limit` of them; returns once none is pending. */
inline void dispatchPendingMessages (int limit)
{
#if JUCE_MAJOR_VERSION >= 8
    using juce::detail::dispatchNextMessageOnSystemQueue;
#else
    using juce::dispatchNextMessageOnSystemQueue;
#endif
    for (int i = 0; i < limit && dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace testsupport
