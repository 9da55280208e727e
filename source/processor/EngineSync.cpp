/*
 * Copies the current pad's settings into the chorus, the reverb and every voice's envelopes and
 * filters. Shared values are worked out once and then handed to all voices. The amplitude and
 * filter envelopes prefer live parameter positions and use the pad as a fallback, while the other
 * envelopes read the pad alone. The chorus and reverb values are a starting point, since
 * processPadEffects writes its own smoothed settings over them when those stages run.
 */
#include "EngineInternals.h"
#include "VoiceRendering.h"

// Pushes the edited preset into the engine objects that keep settings of their own.

using namespace halvane;
namespace k = halvane::kernels;

namespace
{
// Live filter-envelope parameter positions to seconds and level, the same mapping as the amplitude
// envelope; a missing or non-finite position falls back to the record's value.
float envelopePosition (const juce::AudioProcessorValueTreeState& tree, const char* id, float fallback) noexcept
{
    if (const auto* raw = tree.getRawParameterValue (id))
    {
        // Relaxed order is enough, as each position is read on its own and nothing else depends on
        // when it was stored.
        const auto u = raw->load (std::memory_order_relaxed);

        if (std::isfinite (u))
            return k::clamp01 (u);
    }

    return k::clamp01 (fallback);
}

float safeRatio (float value, float offset, float span) noexcept
{
    // Undoes an offset-and-span mapping. The clamp keeps negative numbers away from the roots
    // taken by the caller, and a non-finite value becomes 0.
    const auto r = (value - offset) / span;
    return std::isfinite (r) ? k::clamp01 (r) : 0.0f;
}

juce::ADSR::Parameters mappedFilterEnvelope (const juce::AudioProcessorValueTreeState& tree, const PresetData& pad) noexcept
{
    // The fallbacks invert the curves below, so a stored time inside the range survives the round
    // trip: 1.37875 s gives a ratio of 0.25 and position 0.5, which maps back to 0.005 + 5.495 x
    // 0.25 = 1.37875 s. A change to an offset, span or exponent must be made in both places.
    const auto attack = envelopePosition (tree, "filterEnvAttack", std::sqrt (safeRatio (pad.filterEnvAttack, 0.005f, 5.495f)));
    const auto decay = envelopePosition (tree, "filterEnvDecay",
                                         std::pow (safeRatio (pad.filterEnvDecay, 0.035f, 4.965f), 1.0f / 1.85f));
    const auto sustain = envelopePosition (tree, "filterEnvSustain", safeRatio (pad.filterEnvSustain, 0.02f, 0.98f));
    const auto release = envelopePosition (tree, "filterEnvRelease", std::sqrt (safeRatio (pad.filterEnvRelease, 0.08f, 8.92f)));

    // Attack runs from 0.005 to 5.5 s, decay from 0.035 to 5 s, sustain from 0.02 to 1 and release
    // from 0.08 to 9 s. The minimum stops rounding from lifting sustain above 1.
    return { 0.005f + 5.495f * attack * attack, 0.035f + 4.965f * std::pow (decay, 1.85f),
             std::min (1.0f, 0.02f + 0.98f * sustain), 0.08f + 8.92f * release * release };
}

float finiteResonance (float resonance) noexcept
{
    // Zero and negative values are raised to 0.01; infinity also ends at this floor, not at a high
    // resonance.
    return std::isfinite (resonance) ? std::max (resonance, 0.01f) : 0.01f;
}
} // namespace

// sampleRate must already hold the rate in use, because both filters' cutoffs are limited by it.
void HalvaneStrellAudioProcessor::syncHalvaneEngineFromPad()
{
    const auto& pad = currentPad;

    chorusEffect.setRate (pad.chorusRate);
    chorusEffect.setDepth (pad.chorusDepth);
    chorusEffect.setMix (1.0f);

    reverbParameters.roomSize = pad.reverbSize;
    reverbParameters.damping = pad.reverbDamp;
    // Wet only, as for the chorus: the dry share is mixed in by the effects code.
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
    reverbEffect.setParameters (reverbParameters);

    updateHalvaneNoiseFilter();

    const auto type1 = filterTypeForMode (pad.filter1Mode);
    const auto type2 = filterTypeForMode (pad.filter2Mode);
    const auto ampSettings = getMappedAdsrParameters (pad, *this);
    const auto filterSettings = mappedFilterEnvelope (parameters, pad);
    const auto gestureSettings = clampedEnvelopeSettings (pad.envGestureAttack, pad.envGestureDecay,
                                                          pad.envGestureSustain, pad.envGestureRelease);
    const auto bodySettings = clampedEnvelopeSettings (pad.envBodyAttack, pad.envBodyDecay, pad.envBodySustain,
                                                       pad.envBodyRelease);
    const auto spectralSettings = clampedEnvelopeSettings (pad.envSpectralAttack, pad.envSpectralDecay,
                                                           pad.envSpectralSustain, pad.envSpectralRelease);

    // Filter 1's cutoff is used as stored; the state-variable stages still need a finite, positive cutoff
    // below Nyquist.
    const auto stored1 = std::isfinite (pad.filter1Cutoff) ? pad.filter1Cutoff : 20000.0f;
    const auto cutoff1 = k::cutoffBelowNyquist (k::clamp (stored1, 20.0f, 20000.0f), sampleRate);
    // Not limited by the sample rate yet, because the voices store this value as it is and only
    // the filter stages get the limited one. At 32 kHz a cutoff of 20000 stays 20000 in the voice,
    // while its stages get one below 16000.
    const auto cutoff2 = k::clamp (pad.filter2Cutoff, 20.0f, 20000.0f);
    const auto resonance1 = finiteResonance (pad.filter1Resonance);
    const auto resonance2 = finiteResonance (pad.filter2Resonance);

    // Idle voices are updated too, so their envelopes and filters already match the pad when they
    // are next used.
    for (auto& v : voices)
    {
        v.ampEnvelopeSettings = ampSettings;
        v.ampEnvelope.setParameters (ampSettings);
        v.filterEnvelopeSettings = filterSettings;
        v.filterEnvelope.setParameters (filterSettings);
        v.gestureEnvelopeSettings = gestureSettings;
        v.gestureEnvelope.setParameters (gestureSettings);
        v.bodyEnvelopeSettings = bodySettings;
        v.bodyEnvelope.setParameters (bodySettings);
        v.spectralEnvelopeSettings = spectralSettings;
        v.spectralEnvelope.setParameters (spectralSettings);

        for (size_t i = 0; i < 4; ++i)
        {
            v.motionEnvelopeSettings[i] = clampedEnvelopeSettings (pad.motionEnvAttack[i], pad.motionEnvDecay[i],
                                                                   pad.motionEnvSustain[i], pad.motionEnvRelease[i]);
            v.motionEnvelopes[i].setParameters (v.motionEnvelopeSettings[i]);
        }

        // Both stages of a filter must share type, cutoff and resonance, so they are always set as
        // a pair.
        for (auto* stage : { &v.filter1StageA, &v.filter1StageB })
        {
            stage->setType (type1);
            stage->setCutoffFrequency (cutoff1);
            stage->setResonance (resonance1);
        }

        for (auto* stage : { &v.filter2StageA, &v.filter2StageB })
        {
            stage->setType (type2);
            stage->setCutoffFrequency (k::cutoffBelowNyquist (cutoff2, sampleRate));
            stage->setResonance (resonance2);
        }

        // The current and last values are set together, so the two agree after a sync.
        v.filter2Cutoff = v.filter2LastCutoff = cutoff2;
        v.filter2Resonance = v.filter2LastResonance = resonance2;

        if (v.active)
            updateVoicePhaseDelta (v, nullptr);
    }
}
