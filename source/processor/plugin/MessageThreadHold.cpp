#include "processor/plugin/MessageThreadHold.h"

namespace halvane
{
MessageThreadHold::MessageThreadHold()
{
    // On the message thread nothing else can run; without a message manager there is no timer to fire.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            lock = std::make_unique<juce::MessageManagerLock>();
}

MessageThreadHold::~MessageThreadHold() = default;

void MessageThreadHold::release() noexcept { lock.reset(); }
} // namespace halvane
