/*
 * Runs the modulation matrix once per segment of samples. The LFO and random sources advance
 * first, then the enabled slots add source times amount into modulationRawSums, and two smoothers
 * in series turn those into modulationSums and effectModulationSums. Because the sources read
 * settings moved by the last segment's sums, feedback through the matrix arrives one segment late.
 * The unsmoothed amounts go to relaxed atomics, which the LED getter reads by parameter id.
 */
#include "EngineInternals.h"
#include "MatrixTargets.h"
#include "VoiceKernels.h"

#include <cmath>

namespace
{
using halvane::PresetData;

constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr int numTargets = HalvaneStrellAudioProcessor::numModulationTargets;
constexpr float snapThreshold = 0.000001f;

struct LfoFields
{
    bool PresetData::*enabled;
    float PresetData::*rate;
    float PresetData::*depth;
    int PresetData::*shape;
    float PresetData::*phase;
    float PresetData::*smooth;
    float PresetData::*bend;
    float PresetData::*bias;
};

// Entry n goes with lfoPhase[n], lfoValue[n] and matrix source n + 1, so the order is fixed.
constexpr LfoFields lfoFields[3] = {
    { &PresetData::lfo1Enabled, &PresetData::lfo1Rate, &PresetData::lfo1Depth, &PresetData::lfo1Shape,
      &PresetData::lfo1Phase, &PresetData::lfo1Smooth, &PresetData::lfo1Bend, &PresetData::lfo1Bias },
    { &PresetData::lfo2Enabled, &PresetData::lfo2Rate, &PresetData::lfo2Depth, &PresetData::lfo2Shape,
      &PresetData::lfo2Phase, &PresetData::lfo2Smooth, &PresetData::lfo2Bend, &PresetData::lfo2Bias },
    { &PresetData::lfo3Enabled, &PresetData::lfo3Rate, &PresetData::lfo3Depth, &PresetData::lfo3Shape,
      &PresetData::lfo3Phase, &PresetData::lfo3Smooth, &PresetData::lfo3Bend, &PresetData::lfo3Bias },
};

struct RandomFields
{
    bool PresetData::*enabled;
    float PresetData::*rate;
    float PresetData::*depth;
    float PresetData::*smooth;
    float PresetData::*bias;
};

constexpr RandomFields randomFields[2] = {
    { &PresetData::rnd1Enabled, &PresetData::rnd1Rate, &PresetData::rnd1Depth, &PresetData::rnd1Smooth, &PresetData::rnd1Bias },
    { &PresetData::rnd2Enabled, &PresetData::rnd2Rate, &PresetData::rnd2Depth, &PresetData::rnd2Smooth, &PresetData::rnd2Bias },
};

// Matrix sources 8 to 11, in this order. numModulationSources may not exceed 12 without a new
// entry here.
constexpr float PresetData::*macroSourceFields[4] = { &PresetData::halvane, &PresetData::drift, &PresetData::motion, &PresetData::depth };

// std::fmod keeps the sign of its argument, so a negative phase needs a full turn added: -pi/2
// becomes 3pi/2.
double wrapPhase (double phase) noexcept
{
    auto wrapped = std::fmod (phase, twoPi);
    return wrapped < 0.0 ? wrapped + twoPi : wrapped;
}

// The bend is a power curve on the magnitude; the sign is put back afterwards because std::pow
// gives NaN for a negative base with a fractional exponent. Bend 0.5 gives exponent 1 and leaves
// the wave alone, bend 0 gives 4 and takes 0.5 down to 0.0625, bend 1 gives 0.25 and takes it up
// to about 0.84. Bias then shifts the result by up to 0.4 either way.
float bendAndBias (float wave, float bend, float bias) noexcept
{
    const auto v = 2.0f * juce::jlimit (0.0f, 1.0f, bend) - 1.0f;
    const auto exponent = v >= 0.0f ? 1.0f / (1.0f + 3.0f * v) : 1.0f - 3.0f * v;
    const auto magnitude = std::pow (std::abs (wave), exponent);
    const auto bent = wave > 0.0f ? magnitude : (wave < 0.0f ? -magnitude : 0.0f);
    return juce::jlimit (-1.0f, 1.0f, bent + 0.8f * (juce::jlimit (0.0f, 1.0f, bias) - 0.5f));
}

// Folds numSamples one-pole steps into one, so the smoothing speed does not depend on the segment
// length until a limit takes over. A keep of 0.99866 over 64 samples gives about 0.082.
float segmentStep (float perSampleKeep, int numSamples, float lowest, float highest) noexcept
{
    return juce::jlimit (lowest, highest, 1.0f - std::pow (perSampleKeep, (float) numSamples));
}
} // namespace

//==============================================================================
void HalvaneStrellAudioProcessor::updateModulationTelemetry (int numSamples)
{
    // The negated comparison also refuses a NaN rate; the rate is a divisor below.
    if (numSamples < 1 || ! (sampleRate > 0.0))
        return;

    const auto length = numSamples;
    const auto sr = sampleRate;

    // The sources read the copy built from the previous segment's sums.
    auto modulated = currentPad;
    halvane::applyExpandedMatrixTargetModulation (modulated, modulationSums);
    halvane::applyPerformanceCpuPolicyToPad (modulated);

    bool lfoRuns[3] {};

    for (int n = 0; n < 3; ++n)
    {
        const auto& f = lfoFields[n];
        // An LFO with a zero rate still counts as running: its phase stands still and its value
        // settles on the wave at that point.
        lfoRuns[n] = modulated.*(f.enabled) && modulated.*(f.depth) > 0.0005f;
        const auto rate = modulated.*(f.rate);

        if (lfoRuns[n] && rate > 0.00001f)
            lfoPhase[n] = wrapPhase (lfoPhase[n] + twoPi * (double) rate * (double) length / sr);
    }

    for (int n = 0; n < 3; ++n)
    {
        const auto& f = lfoFields[n];

        if (lfoRuns[n])
        {
            // The phase setting is an offset in turns, added only for reading, so changing it does
            // not disturb the running phase.
            const auto phi = wrapPhase (lfoPhase[n] + twoPi * (double) (modulated.*(f.phase)));
            const auto wave = juce::jlimit (-1.0f, 1.0f, halvane::kernels::lfoWave (modulated.*(f.shape), phi, (float) (phi / twoPi)));
            const auto y = bendAndBias (wave, modulated.*(f.bend), modulated.*(f.bias));
            const auto c = juce::jlimit (0.0f, 1.0f, modulated.*(f.smooth));
            const auto keep = 1.0f - (0.0012f * (1.0f - c) * (1.0f - c) + 0.00014f);
            lfoValue[n] += segmentStep (keep, length, 0.00012f, 0.18f) * (y - lfoValue[n]);
        }
        else
        {
            // Fades by 8 percent per segment, whatever its length. The snap is needed because the
            // fade alone only approaches zero.
            lfoValue[n] -= 0.08f * lfoValue[n];

            if (std::abs (lfoValue[n]) < snapThreshold)
                lfoValue[n] = 0.0f;
        }
    }

    for (int n = 0; n < 2; ++n)
    {
        const auto& f = randomFields[n];
        auto& source = randomSources[n];
        const auto rate = modulated.*(f.rate);

        if (modulated.*(f.enabled) && modulated.*(f.depth) > 0.0005f && rate > 0.00001f)
        {
            // This phase counts cycles, not radians. A segment that spans several cycles draws a
            // number for each, and the last one stays as the step to glide to.
            randomPhase[n] += (double) length * (double) rate / sr;

            while (randomPhase[n] >= 1.0)
            {
                source.step = juce::jlimit (-1.0f, 1.0f, halvane::kernels::nextUniform (modulationRandomState)
                                                             + 0.8f * (modulated.*(f.bias) - 0.5f));
                randomPhase[n] -= 1.0;
            }

            const auto c = juce::jlimit (0.0f, 1.0f, modulated.*(f.smooth));
            const auto keep = 1.0f - (0.00082f * (1.0f - c) + 0.00006f);
            source.value += segmentStep (keep, length, 0.00005f, 0.18f) * (source.step - source.value);
        }
        else
        {
            // The phase is kept, so a source switched on again heads for zero until its current
            // cycle ends.
            source.step = 0.0f;
            source.value -= 0.08f * source.value;
        }
    }

    modulationRawSums.fill (0.0f);
    bool contributed = false;

    for (int i = 0; i < numMatrixSlots; ++i)
    {
        // Slots are read from the unmodulated preset, so the sums cannot change the routing that
        // makes them.
        if (! currentPad.matrixEnabled[(size_t) i] || currentPad.matrixSource[(size_t) i] < 1 || currentPad.matrixTarget[(size_t) i] < 1)
            continue;

        const auto amount = juce::jlimit (-1.0f, 1.0f, currentPad.matrixAmount[(size_t) i]);

        if (std::abs (amount) <= 0.0005f)
            continue;

        // Set before the source is evaluated: a slot fed by a switched-off LFO still counts as
        // routed.
        contributed = true;

        const auto source = juce::jmin (currentPad.matrixSource[(size_t) i], numModulationSources - 1);
        const auto target = juce::jmin (currentPad.matrixTarget[(size_t) i], numTargets - 1);
        float value = 0.0f;

        if (source <= 3)
        {
            // A depth of 0.85 or more passes the whole source, 0.425 half of it. Switching the LFO
            // off cuts its share at once, even while lfoValue is still fading.
            const auto& f = lfoFields[source - 1];
            if (modulated.*(f.enabled))
                value = lfoValue[source - 1] * juce::jlimit (0.0f, 1.0f, modulated.*(f.depth) / 0.85f);
        }
        else if (source <= 5)
        {
            const auto& f = randomFields[source - 4];
            if (modulated.*(f.enabled))
                value = randomSources[source - 4].value * juce::jlimit (0.0f, 1.0f, modulated.*(f.depth) / 0.85f);
        }
        else if (source == 6)
        {
            value = modWheel;
        }
        else if (source == 7)
        {
            value = aftertouch;
        }
        else
        {
            value = 2.0f * (modulated.*(macroSourceFields[source - 8]) - 0.5f);
        }

        modulationRawSums[(size_t) target] += value * amount;
    }

    const auto srf = (float) sr;
    // Smoothing weights for time constants of 0.22 s and 0.26 s. At 48 kHz, 64 samples give about
    // 0.0060 and 0.0051, and the ceilings take over at roughly 230 samples.
    const auto w = juce::jlimit (0.0012f, 0.022f, 1.0f - std::exp (-(float) length / (0.22f * srf)));
    const auto e = juce::jlimit (0.001f, 0.018f, 1.0f - std::exp (-(float) length / (0.26f * srf)));

    // Each LED entry is stored once per segment, so the editor never sees a transient 0.
    modulationLedAmounts[0].store (0.0f, std::memory_order_relaxed);

    if (contributed)
    {
        for (int k = 1; k < numTargets; ++k)
        {
            // Slots on one target add up, so 0.7 and 0.6 make 1.3 and are held at 1. The clamped
            // figure is written back because the active list reads it below.
            const auto r = juce::jlimit (-1.0f, 1.0f, modulationRawSums[(size_t) k]);
            modulationRawSums[(size_t) k] = r;

            auto& sum = modulationSums[(size_t) k];
            sum = juce::jlimit (-1.0f, 1.0f, sum + w * (r - sum));
            modulationLedAmounts[k].store (r, std::memory_order_relaxed);

            auto& effectSum = effectModulationSums[(size_t) k];
            effectSum += e * (sum - effectSum);
        }
    }
    else
    {
        for (int k = 1; k < numTargets; ++k)
            modulationLedAmounts[k].store (0.0f, std::memory_order_relaxed);

        bool anyVoice = false;

        for (const auto& voice : voices)
            anyVoice = anyVoice || voice.active || voice.pendingStart;

        // With no slot routed and no voice active or waiting to start, the sums are cleared in one
        // go instead of fading.
        if (! anyVoice)
        {
            modulationSums.fill (0.0f);
            modulationSampleSums.fill (0.0f);
            effectModulationSums.fill (0.0f);
            activeModulationTargetCount = 0;
            return;
        }

        for (int k = 1; k < numTargets; ++k)
        {
            auto& sum = modulationSums[(size_t) k];
            sum -= w * sum;

            if (std::abs (sum) < snapThreshold)
                sum = 0.0f;

            auto& effectSum = effectModulationSums[(size_t) k];
            effectSum += e * (sum - effectSum);

            if (std::abs (effectSum) < snapThreshold)
                effectSum = 0.0f;
        }
    }

    activeModulationTargetCount = 0;

    for (int k = 1; k < numTargets; ++k)
    {
        // A target stays listed while any of the three sums is off zero, so one that was just
        // unrouted is still handled until it has glided home.
        if (std::abs (modulationSums[(size_t) k]) > snapThreshold || std::abs (modulationSampleSums[(size_t) k]) > snapThreshold
            || std::abs (modulationRawSums[(size_t) k]) > snapThreshold)
            activeModulationTargets[activeModulationTargetCount++] = k;
    }
}

//==============================================================================
float HalvaneStrellAudioProcessor::getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept
{
    const auto k = halvane::findMatrixTargetForParameter (parameterId);

    if (k <= 0)
        return 0.0f;

    // This is the clamped request before smoothing, so it runs ahead of modulationSums.
    return juce::jlimit (-1.0f, 1.0f, modulationLedAmounts[k].load (std::memory_order_relaxed));
}
