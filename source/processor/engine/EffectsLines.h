#pragma once

// The delay lines of the effects chain. Both do the arithmetic of JUCE's dsp::DelayLine and dsp::Chorus
// sample for sample (the render hashes hold them to it), in classes of our own so that the chain can see
// when a line holds only silence and then move through silence without running it: the chorus's LFO and
// smoothers advance as they would have, and a silent line is the same wherever its write position stands.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace halvane
{
// Samples whose magnitude stays at or below this (-140 dBFS) count as silence in the effects' lines.
constexpr float effectsSilenceFloor = 1.0e-7f;

// True when every sample is +0 (no bit set), the only value a silent voice bus holds.
inline bool isSilentBlock (const float* samples, int numSamples) noexcept
{
    std::uint32_t bits = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, samples + i, sizeof b);
        bits |= b;
    }

    return bits == 0;
}

// True when no sample's magnitude passes the floor (NaN does).
inline bool isBelowFloor (const float* samples, int numSamples, float floor) noexcept
{
    auto quiet = true;

    for (int i = 0; i < numSamples; ++i)
        quiet = quiet && std::abs (samples[i]) <= floor;

    return quiet;
}

//==============================================================================
// One channel of a linearly interpolated delay: dsp::DelayLine<float, Linear> read and written once per
// sample, read first. Counts how many of the latest writes stayed at or below the silence floor.
class MonoDelayLine
{
public:
    // Message thread: sizes the line (dsp::DelayLine's size for this maximum) and clears it.
    void setMaximumDelayInSamples (int maximumDelay);
    void reset() noexcept;

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }
    float getDelay() const noexcept { return delay; }

    void setDelay (float newDelay) noexcept
    {
        delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), newDelay);
        delayInt = (int) std::floor (delay);
        delayFrac = delay - (float) delayInt;
    }

    // The sample `delay` writes back.
    float read() const noexcept
    {
        auto index1 = position + delayInt;
        auto index2 = index1 + 1;

        if (index2 >= totalSize)
        {
            index1 %= totalSize;
            index2 %= totalSize;
        }

        const auto value1 = buffer[(size_t) index1];
        const auto value2 = buffer[(size_t) index2];
        return value1 + delayFrac * (value2 - value1);
    }

    void write (float sample) noexcept
    {
        buffer[(size_t) position] = sample;
        position = position == 0 ? totalSize - 1 : position - 1;
    }

    // After a run of writes: the index within it of the last one above the floor (-1 for none).
    void noteWrites (int numWritten, int lastLoud) noexcept;

    // True when a read at the current delay (for a block of numSamples) meets only silent writes.
    bool readsOnlySilence() const noexcept { return quietRun > (std::int64_t) delayInt + 1; }

    // numSamples writes of silence, as a line whose reads meet only silence would take them.
    void writeSilence (int numSamples) noexcept;

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    int totalSize = 4, position = 0;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
    std::int64_t quietRun = 0;
};

//==============================================================================
// The modulation stage's chorus: dsp::Chorus<float> (sine LFO, linear smoothers, a linearly interpolated
// delay per channel with feedback, mixed by the linear rule), on two channels.
class ModulationChorus
{
public:
    ModulationChorus() = default;

    // Message thread: sizes the delay line and the LFO's buffer for blocks up to spec.maximumBlockSize.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setRate (float newRateHz) noexcept;
    void setDepth (float newDepth) noexcept;
    void setCentreDelay (float newDelayMs) noexcept;
    void setFeedback (float newFeedback) noexcept;
    void setMix (float newMix) noexcept;

    // Two channels in place, numSamples no more than the prepared block size.
    void process (float* left, float* right, int numSamples) noexcept;

    // True when both channels' lines hold only silence, so a silent input gives a silent output.
    bool isDrained() const noexcept;
    // What process does for numSamples of silent input to the LFO, the smoothers and the feedback,
    // leaving the (silent) samples alone. Only while drained.
    void skipSilence (int numSamples) noexcept;

private:
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void update() noexcept;
    float advanceLfoPhase (float increment) noexcept;

    static constexpr float maxDepth = 1.0f, maxCentreDelayMs = 100.0f, oscVolumeMultiplier = 0.5f, maximumDelayModulation = 20.0f;

    double sampleRate = 44100.0;
    float rate = 1.0f, depth = 0.25f, feedback = 0.0f, mix = 0.5f, centreDelay = 7.0f;

    // The LFO (dsp::Oscillator with std::sin): its own float rate, smoothed frequency and phase.
    float lfoSampleRate = 48000.0f, lfoPhase = 0.0f;
    Smoothed lfoFrequency { 440.0f };

    Smoothed oscVolume, feedbackVolume[2];
    float lastOutput[2] {};

    // The dry/wet mixer (dsp::DryWetMixer, linear rule, no latency).
    double mixerSampleRate = 44100.0;
    float mixerMix = 1.0f;
    Smoothed dryVolume { 0.0f }, wetVolume { 1.0f };

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay;
    std::vector<float> delayTimes, dry[2];
    std::int64_t quietRun[2] {};
};
} // namespace halvane
