// The one main of every benchmark program: JUCE initialised, and a private, empty home folder so that a
// benchmark never reads or writes the real user's presets.

#include "editor/support/XlibForTests.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/halvane-bench-home-XXXXXX";
    if (const char* home = mkdtemp (pattern))
        setenv ("HOME", home, 1);

    // The editor benchmarks open a window (under Xvfb): Xlib ready for threads, harmless X errors ignored.
    halvane::test::editor::prepareXlibForTests();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
        {
            result = 1;
        }
        else
        {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }

    juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
