#pragma once

// One step of JUCE's own Linux message pump (juce_linux_Messaging.cpp), which no public header declares:
// the tests and benchmarks drive the message loop by hand with it.

#include <juce_events/juce_events.h>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace halvane::test
{
// Dispatches one pending message, or waits for one unless told to return; true when one was handled.
inline bool dispatchNextSystemMessage (bool returnIfNoPendingMessages)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#endif
}
} // namespace halvane::test
