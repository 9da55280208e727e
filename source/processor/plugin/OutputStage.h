#pragma once

// The end of every block: the sample sanitiser, the output gain with its per-block smoothing and linear
// ramp, and the output activity meter that the editor reads without a lock.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace halvane
{
class OutputStage
{
public:
    // Samples beyond this are clamped; non-finite ones become 0.
    static constexpr float sanitiseLimit = 4.0f;
    // In a silent block the meter falls to 0 from below this (three times an RMS of about -110 dBFS).
    static constexpr float silentMeterLevel = 1.0e-5f;

    // Linear gain for a raw `output` position: 0 is mute, 36/39 is 0 dB, 1 is +3 dB; a missing or
    // non-finite position gives -3 dB.
    static float gainTarget (const std::atomic<float>* outputValue) noexcept;

    // Playback starts at the gain of the current position, without a ramp.
    void prepare (const std::atomic<float>* outputValue) noexcept;

    // Sanitises the first two channels, ramps every channel from the previous block's gain to this one's and
    // updates the meter.
    void process (juce::AudioBuffer<float>& buffer, const std::atomic<float>* outputValue, double sampleRate) noexcept;

    float getGainInUse() const noexcept { return outputGainInUse; }
    // 0..1. Lock-free: the editor polls it from its timers.
    float getActivity() const noexcept;
    void setActivity (float value) noexcept { guiOutputActivity.store (value, std::memory_order_relaxed); }

private:
    void sanitise (juce::AudioBuffer<float>& buffer) noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer, float target, double sampleRate) noexcept;
    void updateMeter (const juce::AudioBuffer<float>& buffer) noexcept;

    float outputGainInUse = 1.0f;
    std::atomic<float> guiOutputActivity { 0.0f };
};
} // namespace halvane
