#pragma once

// What an open window costs the host's message thread: the message loop run as a host's, waiting for
// events, with the thread's own CPU time measured against the wall clock.

#include "support/MessagePumpStep.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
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

inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Shares of one core, in percent, with the window open: the message thread's, and the whole process's
// apart from what otherSeconds counts (the host's audio thread), which takes in any thread the editor
// draws on beside the message thread.
struct CoreShares
{
    double messageThread = 0.0, editorThreads = 0.0;
};

// One second to settle, then five seconds of the message loop per iteration.
inline CoreShares measureCoreShares (benchmark::State& state, const std::function<double()>& otherSeconds = {})
{
    runMessageLoop (1.0);

    double cpu = 0.0, all = 0.0, wall = 0.0;

    for (auto _ : state)
    {
        const auto cpu0 = threadCpuSeconds();
        const auto all0 = processCpuSeconds() - (otherSeconds ? otherSeconds() : 0.0);
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (5.0);
        cpu += threadCpuSeconds() - cpu0;
        all += processCpuSeconds() - (otherSeconds ? otherSeconds() : 0.0) - all0;
        wall += (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
    }

    return { 100.0 * cpu / wall, 100.0 * all / wall };
}

// The message thread's share alone.
inline double messageThreadCoreShare (benchmark::State& state) { return measureCoreShares (state).messageThread; }
} // namespace halvane::test
