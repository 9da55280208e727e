#include "editor/support/XlibForTests.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // Never read or write the real user's presets: the whole run gets a fresh home folder.
    const auto home = halvane::test::makeTemporaryHome();
    halvane::test::editor::prepareXlibForTests();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        halvane::test::AssertionFailingLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        result = RUN_ALL_TESTS();

        juce::Logger::setCurrentLogger (nullptr);
    }

    halvane::test::removeTemporaryHome (home);
    return result;
}
