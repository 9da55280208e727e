#include "processor/plugin/OutputStage.h"

#include <cmath>

namespace halvane
{
float OutputStage::gainTarget (const std::atomic<float>* outputValue) noexcept
{
    // The output control spans -36 dB (just above 0) to +3 dB (at 1) in 39 dB.
    constexpr float minimumDecibels = -36.0f, rangeDecibels = 39.0f, maximumDecibels = 3.0f, fallbackDecibels = -3.0f;

    if (outputValue == nullptr)
        return std::pow (10.0f, fallbackDecibels / 20.0f);

    const auto v = outputValue->load (std::memory_order_relaxed);

    if (! std::isfinite (v))
        return std::pow (10.0f, fallbackDecibels / 20.0f);
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return std::pow (10.0f, maximumDecibels / 20.0f);
    if (v <= 0.000001f)
        return 0.0f;

    return std::pow (10.0f, (rangeDecibels * v + minimumDecibels) / 20.0f);
}

void OutputStage::prepare (const std::atomic<float>* outputValue) noexcept { outputGainInUse = gainTarget (outputValue); }

float OutputStage::getActivity() const noexcept { return juce::jlimit (0.0f, 1.0f, guiOutputActivity.load (std::memory_order_relaxed)); }

void OutputStage::process (juce::AudioBuffer<float>& buffer, const std::atomic<float>* outputValue, double sampleRate) noexcept
{
    sanitise (buffer);
    applyGain (buffer, gainTarget (outputValue), sampleRate);
    updateMeter (buffer);
}

// A non-finite sample never reaches the gain, the meter or the host.
void OutputStage::sanitise (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            data[i] = std::isfinite (x) ? juce::jlimit (-sanitiseLimit, sanitiseLimit, x) : 0.0f;
        }
    }
}

// One smoothing step per block, applied as a linear ramp.
void OutputStage::applyGain (juce::AudioBuffer<float>& buffer, float target, double sampleRate) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto coefficient = juce::jlimit (0.002f, 0.18f, 1.0f - std::exp (-(float) numSamples / (0.03f * (float) sampleRate)));
    const auto oldGain = outputGainInUse;
    const auto newGain = oldGain + (target - oldGain) * coefficient;
    outputGainInUse = newGain;

    if (numChannels < 1 || numSamples < 1)
        return;

    const auto increment = (newGain - oldGain) / (float) numSamples;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            data[i] *= oldGain + (float) i * increment;
    }
}

// The loudest channel's RMS, rising fast and falling slowly.
void OutputStage::updateMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    double loudest = 0.0;

    if (numSamples > 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            double sum = 0.0;

            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[i] * (double) data[i];

            loudest = juce::jmax (loudest, std::sqrt (sum / numSamples));
        }
    }

    const auto m = (float) loudest;
    auto meter = guiOutputActivity.load (std::memory_order_relaxed);
    const auto meterTarget = juce::jlimit (0.0f, 1.0f, 3.0f * m);
    const auto meterCoefficient = m > meter ? 0.24f : 0.055f;
    meter = juce::jlimit (0.0f, 1.0f, meter + (meterTarget - meter) * meterCoefficient);

    // The fall alone never reaches 0: it stalls at the smallest float it can still step from, and the
    // editor's pictures, which move with the meter, would creep on with it. In silence it lands on 0.
    if (m == 0.0f && meter < silentMeterLevel)
        meter = 0.0f;

    guiOutputActivity.store (meter, std::memory_order_relaxed);
}
} // namespace halvane
