/*
 * Computes, segment by segment, how far every modulation target is moved. An update builds a
 * modulated copy of the preset from the previous sums, advances the LFOs and random sources with
 * it, adds the matrix slots into raw sums, and lets the smoothed voice and effect sums follow
 * them, or decay when no slot contributes. It ends by listing the targets still in motion. The
 * state lives in two groups, sums and sourceState, and each step relies on the one before. The
 * editor side reads only the atomic LED amounts.
 */
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/kernels/VoiceKernels.h"

#include <cmath>

namespace halvane
{
namespace
{
constexpr double twoPi = kernels::twoPi;
constexpr int numTargets = numModulationTargets;
// Sums and outputs this close to 0 become 0, so idle targets leave the list.
constexpr float snapThreshold = 0.000001f;

// Member pointers let one loop serve all three LFOs.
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

// The entries are matched by position. Several neighbours are plain float fields, so swapping bend
// and bias, for instance, would still compile and silently exchange their effect.
constexpr LfoFields lfoFields[ModulationMatrix::numLfos] = {
    { &PresetData::lfo1Enabled, &PresetData::lfo1Rate, &PresetData::lfo1Depth, &PresetData::lfo1Shape, &PresetData::lfo1Phase,
      &PresetData::lfo1Smooth, &PresetData::lfo1Bend, &PresetData::lfo1Bias },
    { &PresetData::lfo2Enabled, &PresetData::lfo2Rate, &PresetData::lfo2Depth, &PresetData::lfo2Shape, &PresetData::lfo2Phase,
      &PresetData::lfo2Smooth, &PresetData::lfo2Bend, &PresetData::lfo2Bias },
    { &PresetData::lfo3Enabled, &PresetData::lfo3Rate, &PresetData::lfo3Depth, &PresetData::lfo3Shape, &PresetData::lfo3Phase,
      &PresetData::lfo3Smooth, &PresetData::lfo3Bend, &PresetData::lfo3Bias },
};

// Has no shape or phase, since these sources step between random levels.
struct RandomFields
{
    bool PresetData::*enabled;
    float PresetData::*rate;
    float PresetData::*depth;
    float PresetData::*smooth;
    float PresetData::*bias;
};

constexpr RandomFields randomFields[ModulationMatrix::numRandomSources] = {
    { &PresetData::rnd1Enabled, &PresetData::rnd1Rate, &PresetData::rnd1Depth, &PresetData::rnd1Smooth, &PresetData::rnd1Bias },
    { &PresetData::rnd2Enabled, &PresetData::rnd2Rate, &PresetData::rnd2Depth, &PresetData::rnd2Smooth, &PresetData::rnd2Bias },
};

// Sources 8 to 11.
constexpr float PresetData::*macroSourceFields[4] = { &PresetData::halvane, &PresetData::drift, &PresetData::motion, &PresetData::depth };

// fmod keeps the sign of its argument, so a negative phase needs one more turn: minus a quarter
// turn becomes three quarters.
double wrapPhase (double phase) noexcept
{
    auto wrapped = std::fmod (phase, twoPi);
    return wrapped < 0.0 ? wrapped + twoPi : wrapped;
}

// bend 0.5 gives exponent 1 and leaves the wave alone. bend 1 gives 1/4, lifting 0.5 to about
// 0.84; bend 0 gives 4, lowering it to 0.0625. bias then shifts the result by up to 0.4 either way
// before the clamp.
float bendAndBias (float wave, float bend, float bias) noexcept
{
    const auto v = 2.0f * juce::jlimit (0.0f, 1.0f, bend) - 1.0f;
    const auto exponent = v >= 0.0f ? 1.0f / (1.0f + 3.0f * v) : 1.0f - 3.0f * v;
    // The power is taken of the magnitude and the sign put back afterwards, because a negative
    // base with a fractional exponent gives NaN.
    const auto magnitude = std::pow (std::abs (wave), exponent);
    const auto bent = wave > 0.0f ? magnitude : (wave < 0.0f ? -magnitude : 0.0f);
    return juce::jlimit (-1.0f, 1.0f, bent + 0.8f * (juce::jlimit (0.0f, 1.0f, bias) - 0.5f));
}

// Sums up a whole segment of one-pole smoothing in one step: after n samples the remaining
// distance is keep to the power n. With keep 0.999 and 100 samples the step is about 0.095. The
// limits bound it for very short and very long segments.
float segmentStep (float perSampleKeep, int numSamples, float lowest, float highest) noexcept
{
    return juce::jlimit (lowest, highest, 1.0f - std::pow (perSampleKeep, (float) numSamples));
}
} // namespace

//==============================================================================
PresetData makeModulatedCopy (const PresetData& pad, const ModulationSums& sums) noexcept
{
    auto copy = pad;
    applyExpandedMatrixTargetModulation (copy, sums);
    // Runs after the modulation so that whatever the policy sets stands, and no sum moves it
    // afterwards.
    applyPerformanceCpuPolicyToPad (copy);
    return copy;
}

//==============================================================================
void ModulationMatrix::reset() noexcept
{
    sums.raw.fill (0.0f);
    sums.voices.fill (0.0f);
    sums.samples.fill (0.0f);
    sums.effects.fill (0.0f);

    for (auto& amount : sums.ledAmounts)
        amount.store (0.0f, std::memory_order_relaxed);

    // A count of 0 empties the list; the old entries in activeTargets need no clearing.
    sums.numActiveTargets = 0;

    // The LFO phases and the random sources keep their state here; resetSources clears those.
    for (auto& value : sourceState.lfoValue)
        value = 0.0f;
}

// modulationRandomState is left alone, so the random sequence carries on instead of repeating.
void ModulationMatrix::resetSources() noexcept
{
    for (int i = 0; i < numLfos; ++i)
    {
        sourceState.lfoPhase[i] = 0.0;
        sourceState.lfoValue[i] = 0.0f;
    }

    for (int i = 0; i < numRandomSources; ++i)
    {
        sourceState.randomPhase[i] = 0.0;
        sourceState.randomSources[i] = {};
    }
}

//==============================================================================
void ModulationMatrix::updateModulationTelemetry (const PresetData& currentPad, float modWheel, float aftertouch, bool voicesBusy,
                                                  int numSamples, double sampleRate) noexcept
{
    // The negated comparison also turns away a NaN sample rate. Returning here leaves the sums and
    // sources as they were.
    if (numSamples < 1 || ! (sampleRate > 0.0))
        return;

    // The sources read the copy built from the previous segment's sums.
    const auto modulated = makeModulatedCopy (currentPad, sums.voices);
    // A source can itself be a target, as lfo1Rate is. Taking the sums of the previous segment
    // breaks that circle at the cost of one segment's delay.
    advanceSources (modulated, numSamples, sampleRate);

    const auto contributed = sumSlots (currentPad, modulated, modWheel, aftertouch);

    const auto srf = (float) sampleRate;
    // Time constants are 0.22 s for voices and 0.26 s for effects. With 64 samples at 48 kHz the
    // voice step is about 0.006; beyond roughly 234 samples it is held at 0.022, so one long
    // segment cannot cause a big jump.
    const auto voiceStep = juce::jlimit (0.0012f, 0.022f, 1.0f - std::exp (-(float) numSamples / (0.22f * srf)));
    const auto effectStep = juce::jlimit (0.001f, 0.018f, 1.0f - std::exp (-(float) numSamples / (0.26f * srf)));

    // Each LED entry is stored once per segment, so the editor never sees a transient 0.
    sums.ledAmounts[0].store (0.0f, std::memory_order_relaxed);

    if (contributed)
    {
        followRawSums (voiceStep, effectStep);
    }
    else
    {
        for (int k = 1; k < numTargets; ++k)
            sums.ledAmounts[k].store (0.0f, std::memory_order_relaxed);

        // With no voice sounding, the sums can drop to 0 at once. Otherwise they fade, so that
        // held notes do not jump when the last slot is switched off.
        if (! voicesBusy)
        {
            sums.voices.fill (0.0f);
            sums.samples.fill (0.0f);
            sums.effects.fill (0.0f);
            sums.numActiveTargets = 0;
            return;
        }

        decaySums (voiceStep, effectStep);
    }

    listActiveTargets();
}

void ModulationMatrix::advanceSources (const PresetData& modulated, int length, double sr) noexcept
{
    auto& lfoPhase = sourceState.lfoPhase;
    auto& lfoValue = sourceState.lfoValue;
    bool lfoRuns[numLfos] {};

    for (int n = 0; n < numLfos; ++n)
    {
        const auto& f = lfoFields[n];
        // A stopped LFO keeps its phase and continues from there when it runs again.
        lfoRuns[n] = modulated.*(f.enabled) && modulated.*(f.depth) > 0.0005f;
        const auto rate = modulated.*(f.rate);

        if (lfoRuns[n] && rate > 0.00001f)
            lfoPhase[n] = wrapPhase (lfoPhase[n] + twoPi * (double) rate * (double) length / sr);
    }

    for (int n = 0; n < numLfos; ++n)
    {
        const auto& f = lfoFields[n];

        if (lfoRuns[n])
        {
            // The preset's phase is an offset in turns, added on reading and not stored, so
            // changing it shifts the wave without disturbing the running phase.
            const auto phi = wrapPhase (lfoPhase[n] + twoPi * (double) (modulated.*(f.phase)));
            const auto wave = juce::jlimit (-1.0f, 1.0f, kernels::lfoWave (modulated.*(f.shape), phi, (float) (phi / twoPi)));
            const auto y = bendAndBias (wave, modulated.*(f.bend), modulated.*(f.bias));
            const auto c = juce::jlimit (0.0f, 1.0f, modulated.*(f.smooth));
            // More smoothing means a larger keep. Over 64 samples the step is about 0.082 at
            // smooth 0 and 0.009 at smooth 1.
            const auto keep = 1.0f - (0.0012f * (1.0f - c) * (1.0f - c) + 0.00014f);
            lfoValue[n] += segmentStep (keep, length, 0.00012f, 0.18f) * (y - lfoValue[n]);
        }
        else
        {
            // Falls by 8 percent per segment whatever its length, so about half is left after 8
            // segments. The snap ends a decay that would otherwise only approach 0.
            lfoValue[n] -= 0.08f * lfoValue[n];

            if (std::abs (lfoValue[n]) < snapThreshold)
                lfoValue[n] = 0.0f;
        }
    }

    for (int n = 0; n < numRandomSources; ++n)
    {
        const auto& f = randomFields[n];
        auto& source = sourceState.randomSources[n];
        auto& phase = sourceState.randomPhase[n];
        const auto rate = modulated.*(f.rate);

        if (modulated.*(f.enabled) && modulated.*(f.depth) > 0.0005f && rate > 0.00001f)
        {
            // Counted in cycles, unlike the LFO phases, which are in radians.
            phase += (double) length * (double) rate / sr;

            // A long segment may span several cycles, and each one draws a number. A phase of 2.2
            // draws twice, keeps the second and leaves 0.2.
            while (phase >= 1.0)
            {
                source.step = juce::jlimit (-1.0f, 1.0f,
                                            kernels::nextUniform (sourceState.modulationRandomState) + 0.8f * (modulated.*(f.bias) - 0.5f));
                phase -= 1.0;
            }

            const auto c = juce::jlimit (0.0f, 1.0f, modulated.*(f.smooth));
            const auto keep = 1.0f - (0.00082f * (1.0f - c) + 0.00006f);
            source.value += segmentStep (keep, length, 0.00005f, 0.18f) * (source.step - source.value);
        }
        else
        {
            // With the step at 0, a source that is switched on again heads for 0 until its next
            // draw.
            source.step = 0.0f;
            source.value -= 0.08f * source.value;
        }
    }
}

// The slots' routing and amounts come from currentPad, while source depths, switches and macro
// values come from the modulated copy. The sources must already have been advanced for this
// segment.
bool ModulationMatrix::sumSlots (const PresetData& currentPad, const PresetData& modulated, float modWheel, float aftertouch) noexcept
{
    sums.raw.fill (0.0f);
    bool contributed = false;

    for (size_t i = 0; i < (size_t) numMatrixSlots; ++i)
    {
        if (! currentPad.matrixEnabled[i] || currentPad.matrixSource[i] < 1 || currentPad.matrixTarget[i] < 1)
            continue;

        const auto amount = juce::jlimit (-1.0f, 1.0f, currentPad.matrixAmount[i]);

        if (std::abs (amount) <= 0.0005f)
            continue;

        // Set by the slot's settings and not by its value, so a slot on a resting mod wheel still
        // counts.
        contributed = true;

        // Numbers past the end fall on the last source or target; those below 1 were skipped
        // above.
        const auto index = juce::jmin (currentPad.matrixSource[i], numModulationSources - 1);
        const auto target = juce::jmin (currentPad.matrixTarget[i], numTargets - 1);
        float value = 0.0f;

        if (index <= source::lfo3)
        {
            // The index arithmetic and the chain of comparisons depend on the source numbers
            // running in this order without gaps.
            const auto& f = lfoFields[index - source::lfo1];
            if (modulated.*(f.enabled))
                value = sourceState.lfoValue[index - source::lfo1] * juce::jlimit (0.0f, 1.0f, modulated.*(f.depth) / 0.85f);
        }
        else if (index <= source::random2)
        {
            const auto& f = randomFields[index - source::random1];
            if (modulated.*(f.enabled))
                value = sourceState.randomSources[index - source::random1].value * juce::jlimit (0.0f, 1.0f, modulated.*(f.depth) / 0.85f);
        }
        else if (index == source::modWheel)
        {
            value = modWheel;
        }
        else if (index == source::aftertouch)
        {
            value = aftertouch;
        }
        else
        {
            // Maps a macro from 0..1 to -1..1, so its middle position moves nothing.
            value = 2.0f * (modulated.*(macroSourceFields[index - source::halvane]) - 0.5f);
        }

        // Slots on one target add up unclipped, and the limit is applied later. 0.8, 0.7 and -0.6
        // give 0.9 in any order, apart from float rounding.
        sums.raw[(size_t) target] += value * amount;
    }

    return contributed;
}

// The voice sum follows the raw one, and the effect sum follows the voice sum just updated, so
// effects are smoothed twice. The LED gets the clipped raw value without smoothing.
void ModulationMatrix::followRawSums (float voiceStep, float effectStep) noexcept
{
    for (int k = 1; k < numTargets; ++k)
    {
        const auto r = juce::jlimit (-1.0f, 1.0f, sums.raw[(size_t) k]);
        sums.raw[(size_t) k] = r;

        auto& sum = sums.voices[(size_t) k];
        sum = juce::jlimit (-1.0f, 1.0f, sum + voiceStep * (r - sum));
        sums.ledAmounts[k].store (r, std::memory_order_relaxed);

        auto& effectSum = sums.effects[(size_t) k];
        effectSum += effectStep * (sum - effectSum);
    }
}

void ModulationMatrix::decaySums (float voiceStep, float effectStep) noexcept
{
    for (int k = 1; k < numTargets; ++k)
    {
        auto& sum = sums.voices[(size_t) k];
        sum -= voiceStep * sum;

        // Repeated scaling alone would leave tiny remainders and keep the target in the active
        // list.
        if (std::abs (sum) < snapThreshold)
            sum = 0.0f;

        auto& effectSum = sums.effects[(size_t) k];
        effectSum += effectStep * (sum - effectSum);

        if (std::abs (effectSum) < snapThreshold)
            effectSum = 0.0f;
    }
}

// Targets are listed in ascending order. A target stays while its raw, voice or sample sum is
// above the threshold; the effect sums are not consulted.
void ModulationMatrix::listActiveTargets() noexcept
{
    sums.numActiveTargets = 0;

    for (int k = 1; k < numTargets; ++k)
    {
        if (std::abs (sums.voices[(size_t) k]) > snapThreshold || std::abs (sums.samples[(size_t) k]) > snapThreshold
            || std::abs (sums.raw[(size_t) k]) > snapThreshold)
            sums.activeTargets[sums.numActiveTargets++] = k;
    }
}

//==============================================================================
float ModulationMatrix::getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept
{
    // An unknown id becomes target 0, for which the overload below returns 0.
    return getModulationLedAmount (findMatrixTargetForParameter (parameterId));
}

float ModulationMatrix::getModulationLedAmount (int target) const noexcept
{
    if (target <= 0 || target >= numModulationTargets)
        return 0.0f;

    // Relaxed order is enough because each amount stands alone and announces no other data.
    return juce::jlimit (-1.0f, 1.0f, sums.ledAmounts[target].load (std::memory_order_relaxed));
}
} // namespace halvane
