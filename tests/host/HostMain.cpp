#include "host/HostHarness.h"
#include "editor/support/XlibForTests.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    // Never touch the real user's presets.
    char pattern[] = "/tmp/halvane-host-home-XXXXXX";
    if (const auto* home = mkdtemp (pattern))
        setenv ("HOME", home, 1);

    // The editor test opens the plug-in's window: Xlib must be ready for threads, and a harmless X error
    // must not end the run.
    halvane::test::editor::prepareXlibForTests();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        halvane::test::AssertionFailingLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        halvane::host::StderrCapture capture;
        result = RUN_ALL_TESTS();
        halvane::host::releaseFormatManager();
        juce::Logger::setCurrentLogger (nullptr);
    }

    juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
