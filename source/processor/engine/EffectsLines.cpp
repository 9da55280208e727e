#include "processor/engine/EffectsLines.h"

#include <algorithm>
#include <limits>

namespace halvane
{
namespace
{
// Quiet runs stop counting here; every line is far shorter.
constexpr std::int64_t quietRunCap = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t extendQuietRun (std::int64_t run, int numWritten, int lastLoud) noexcept
{
    if (lastLoud >= 0)
        return numWritten - 1 - lastLoud;

    return std::min (quietRunCap, run + numWritten);
}

// Multiplies the samples by a smoother as dsp::AudioBlock::multiplyBy does: by its target while it rests,
// else by its next value for each sample, shared by the channels.
void multiplyBy (juce::SmoothedValue<float>& gain, float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! gain.isSmoothing())
    {
        const auto value = gain.getTargetValue();

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch], value, numSamples);

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = gain.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= value;
    }
}

// A smoother's state after numSamples calls of getNextValue.
void advance (juce::SmoothedValue<float>& value, int numSamples) noexcept
{
    for (int i = 0; i < numSamples && value.isSmoothing(); ++i)
        value.getNextValue();
}
} // namespace

//==============================================================================
void MonoDelayLine::setMaximumDelayInSamples (int maximumDelay)
{
    totalSize = std::max (4, maximumDelay + 1);
    buffer.assign ((size_t) totalSize, 0.0f);
    reset();
}

void MonoDelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    position = 0;
    quietRun = quietRunCap;
}

void MonoDelayLine::noteWrites (int numWritten, int lastLoud) noexcept { quietRun = extendQuietRun (quietRun, numWritten, lastLoud); }

void MonoDelayLine::writeSilence (int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        write (0.0f);

    noteWrites (numSamples, -1);
}

//==============================================================================
void ModulationChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    const auto maxPossibleDelay =
        std::ceil ((maximumDelayModulation * maxDepth * oscVolumeMultiplier + maxCentreDelayMs) * sampleRate / 1000.0);
    delay.setMaximumDelayInSamples ((int) maxPossibleDelay);
    delay.prepare ({ spec.sampleRate, spec.maximumBlockSize, 2 });

    mixerSampleRate = spec.sampleRate;
    lfoSampleRate = (float) spec.sampleRate;

    const auto blockSize = (size_t) juce::jmax (1u, spec.maximumBlockSize);
    delayTimes.assign (blockSize, 0.0f);

    for (auto& channel : dry)
        channel.assign (blockSize, 0.0f);

    update();
    reset();
}

void ModulationChorus::reset() noexcept
{
    lastOutput[0] = lastOutput[1] = 0.0f;
    delay.reset();
    quietRun[0] = quietRun[1] = quietRunCap;

    lfoPhase = 0.0f;

    if (lfoSampleRate > 0.0f)
        lfoFrequency.reset (lfoSampleRate, 0.05);

    dryVolume.reset (mixerSampleRate, 0.05);
    wetVolume.reset (mixerSampleRate, 0.05);
    oscVolume.reset (sampleRate, 0.05);

    for (auto& volume : feedbackVolume)
        volume.reset (sampleRate, 0.05);
}

void ModulationChorus::setRate (float newRateHz) noexcept
{
    rate = newRateHz;
    update();
}

void ModulationChorus::setDepth (float newDepth) noexcept
{
    depth = newDepth;
    update();
}

void ModulationChorus::setCentreDelay (float newDelayMs) noexcept { centreDelay = juce::jlimit (1.0f, maxCentreDelayMs, newDelayMs); }

void ModulationChorus::setFeedback (float newFeedback) noexcept
{
    feedback = newFeedback;
    update();
}

void ModulationChorus::setMix (float newMix) noexcept
{
    mix = newMix;
    update();
}

void ModulationChorus::update() noexcept
{
    lfoFrequency.setTargetValue (rate);
    oscVolume.setTargetValue (depth * oscVolumeMultiplier);

    mixerMix = juce::jlimit (0.0f, 1.0f, mix);
    dryVolume.setTargetValue (1.0f - mixerMix);
    wetVolume.setTargetValue (mixerMix);

    for (auto& volume : feedbackVolume)
        volume.setTargetValue (feedback);
}

// dsp::Phase::advance: the phase before the step; the step wraps at a full turn.
float ModulationChorus::advanceLfoPhase (float increment) noexcept
{
    const auto last = lfoPhase;
    auto next = last + increment;

    while (next >= juce::MathConstants<float>::twoPi)
        next -= juce::MathConstants<float>::twoPi;

    lfoPhase = next;
    return last;
}

//==============================================================================
void ModulationChorus::process (float* left, float* right, int numSamples) noexcept
{
    auto* times = delayTimes.data();
    const auto baseIncrement = juce::MathConstants<float>::twoPi / lfoSampleRate;
    constexpr auto pi = juce::MathConstants<float>::pi;

    // The LFO, added to a cleared buffer as the oscillator does.
    if (lfoFrequency.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            times[i] = 0.0f + std::sin (advanceLfoPhase (baseIncrement * lfoFrequency.getNextValue()) - pi);
    }
    else
    {
        const auto increment = baseIncrement * lfoFrequency.getNextValue();

        for (int i = 0; i < numSamples; ++i)
            times[i] = 0.0f + std::sin (advanceLfoPhase (increment) - pi);
    }

    multiplyBy (oscVolume, &times, 1, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto lfo = juce::jmax (1.0f, maximumDelayModulation * times[i] + centreDelay);
        times[i] = static_cast<float> (lfo * sampleRate / 1000.0);
    }

    float* channels[2] = { left, right };
    float* dryChannels[2] = { dry[0].data(), dry[1].data() };

    for (int ch = 0; ch < 2; ++ch)
    {
        std::copy (channels[ch], channels[ch] + numSamples, dryChannels[ch]);

        auto* samples = channels[ch];
        auto lastLoud = -1;

        for (int i = 0; i < numSamples; ++i)
        {
            auto output = samples[i] - lastOutput[ch];

            if (std::abs (output) > effectsSilenceFloor)
                lastLoud = i;

            delay.pushSample (ch, output);
            delay.setDelay (times[i]);
            output = delay.popSample (ch);
            samples[i] = output;
            lastOutput[ch] = output * feedbackVolume[ch].getNextValue();
        }

        quietRun[ch] = extendQuietRun (quietRun[ch], numSamples, lastLoud);
    }

    multiplyBy (wetVolume, channels, 2, numSamples);
    multiplyBy (dryVolume, dryChannels, 2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::add (channels[ch], dryChannels[ch], numSamples);
}

bool ModulationChorus::isDrained() const noexcept
{
    // The whole line: reads reach as far back as the longest delay.
    const auto length = (std::int64_t) delay.getMaximumDelayInSamples() + 1;
    return quietRun[0] >= length && quietRun[1] >= length;
}

void ModulationChorus::skipSilence (int numSamples) noexcept
{
    const auto baseIncrement = juce::MathConstants<float>::twoPi / lfoSampleRate;

    if (lfoFrequency.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            advanceLfoPhase (baseIncrement * lfoFrequency.getNextValue());
    }
    else
    {
        const auto increment = baseIncrement * lfoFrequency.getNextValue();

        for (int i = 0; i < numSamples; ++i)
            advanceLfoPhase (increment);
    }

    advance (oscVolume, numSamples);
    advance (feedbackVolume[0], numSamples);
    advance (feedbackVolume[1], numSamples);
    advance (wetVolume, numSamples);
    advance (dryVolume, numSamples);

    for (auto& run : quietRun)
        run = extendQuietRun (run, numSamples, -1);
}
} // namespace halvane
