#pragma once

// What an open window costs the host's message thread: the message loop run as a host's, waiting for
// events, with the thread's own CPU time measured against the wall clock.

#include "support/MessagePumpStep.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <time.h>

namespace halvane::test
{
// Whether a window can go on screen (an X display).
inline bool displayAvailable()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// As displayAvailable, marking the benchmark skipped when there is none.
inline bool displayOrSkip (benchmark::State& state)
{
    if (displayAvailable())
        return true;

    state.SkipWithError ("needs an X display: run under xvfb-run");
    return false;
}

// Runs the message loop as a host's does, waiting for events, for about this long.
inline void runMessageLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        dispatchNextSystemMessage (false);
}

inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// The share of one core, in percent, that the message thread spends with the window open: one second
// to settle, then five seconds of the message loop per iteration.
inline double messageThreadCoreShare (benchmark::State& state)
{
    runMessageLoop (1.0);

    double cpu = 0.0, wall = 0.0;

    for (auto _ : state)
    {
        const auto cpu0 = threadCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (5.0);
        cpu += threadCpuSeconds() - cpu0;
        wall += (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
    }

    return 100.0 * cpu / wall;
}
} // namespace halvane::test
