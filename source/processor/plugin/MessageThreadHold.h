#pragma once

// Keeps JUCE's message thread from running while it lives, when built on another thread. A host may
// build the plug-in on a thread that is not JUCE's message thread (JUCE's Linux VST3 wrapper serves
// messages on a thread of its own until the host attaches a run loop), and the parameter tree starts its
// flush timer before its state and its table of parameters exist: a tick in between would walk the
// table while it grows and write into a state that is not there yet.

#include <juce_events/juce_events.h>

#include <memory>

namespace halvane
{
class MessageThreadHold
{
public:
    MessageThreadHold();
    ~MessageThreadHold();

    void release() noexcept;

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
} // namespace halvane
