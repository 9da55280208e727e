#pragma once

// Pieces shared by the unit tests and the host test: buffer checks and the logger that turns a JUCE
// assertion into a test failure.

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>

namespace halvane::test
{
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

// The largest magnitude over all channels; numSamples < 0 runs to the end.
inline float peakLevel (const juce::AudioBuffer<float>& buffer, int startSample = 0, int numSamples = -1)
{
    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - startSample;

    float peak = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = startSample; i < startSample + numSamples; ++i)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));

    return peak;
}

// Where a test feeds the framework what a host may send but the framework's debug checks object to (a
// value that is not a number), its assertions are counted instead of failing the test.
class ScopedFrameworkAssertionsExpected
{
public:
    ScopedFrameworkAssertionsExpected() { ++depth(); }
    ~ScopedFrameworkAssertionsExpected() { --depth(); }

    static std::atomic<int>& depth()
    {
        static std::atomic<int> d { 0 };
        return d;
    }
};

// A JUCE assertion hit anywhere in the process fails the test that is running.
class AssertionFailingLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure") && ScopedFrameworkAssertionsExpected::depth() > 0)
            return;

        if (message.contains ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};
} // namespace halvane::test
