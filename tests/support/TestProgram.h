#pragma once

// The one body of the test programs' mains (unit, editor and host tests).

#include "support/SharedChecks.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace halvane::test
{
// Creates a private folder, points HOME at it and returns its path.
inline std::string makeTemporaryHome()
{
    char pattern[] = "/tmp/halvane-test-home-XXXXXX";
    const char* path = mkdtemp (pattern);

    if (path == nullptr)
        std::abort();

    setenv ("HOME", path, 1);
    return path;
}

inline void removeTemporaryHome (const std::string& path) { juce::File (path).deleteRecursively(); }

// Runs the tests in a private home folder made for the run (no test reads or writes the real user's
// presets), with JUCE initialised and this thread its message thread, and a JUCE assertion failing the test
// that hits it. runTests is RUN_ALL_TESTS or a wrapper around it.
inline int runTestProgram (int argc, char** argv, const std::function<int()>& runTests)
{
    const auto home = makeTemporaryHome();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        AssertionFailingLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        result = runTests();

        juce::Logger::setCurrentLogger (nullptr);
    }

    removeTemporaryHome (home);
    return result;
}

inline int runTestProgram (int argc, char** argv)
{
    return runTestProgram (argc, argv, [] { return RUN_ALL_TESTS(); });
}
} // namespace halvane::test
