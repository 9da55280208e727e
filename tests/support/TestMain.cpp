#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace
{
// A JUCE assertion hit anywhere in the process fails the test that is running.
class AssertionFailingLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Never read or write the real user's presets: the whole run gets a fresh home folder.
    const auto home = halvane::test::makeTemporaryHome();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        AssertionFailingLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        result = RUN_ALL_TESTS();

        juce::Logger::setCurrentLogger (nullptr);
    }

    halvane::test::removeTemporaryHome (home);
    return result;
}
