#pragma once

// One voice's finish stage: the source sample from its oscillators and layers, its guard, the two
// filters, the output guard, the gain chain with fades and DC blocker, then the end conditions. The
// renderer runs it in lanes (kernels/VoiceFinishBatch.h) whose state stays in the lanes for a whole
// segment; this scalar form is the reference the lanes are tested against. Internal to the voice engine's
// source files and its tests.

#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/VoiceFinishLanes.h"

#include <cstdint>

namespace halvane::finishStage
{
// The oscillator's and every layer's share of the voice's source sample, weighted by the motion envelopes.
HALVANE_INLINE float sourceSample (const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c, const VoiceSources& sources,
                                   float auraSample, float glowSample, float airSample) noexcept
{
    namespace k = kernels;
    const auto ml1 = c.motionLevel[0], ml2 = c.motionLevel[1], ml3 = c.motionLevel[2], ml4 = c.motionLevel[3];
    auto aura = 0.0f, glow = 0.0f, airLayer = 0.0f;

    if (g.auraOn)
        aura = ((0.45f * a.auraEnvAmount + 0.65f) * ml1 + 1.0f + 0.5f * c.bodyOut) * auraSample;

    if (g.glowOn)
    {
        const auto w = k::clamp (0.72f * g.ht + 0.78f - 0.18f * g.ad + 0.18f * g.halvane + 0.1f * g.air, 0.55f, 1.65f);
        glow = (0.36f * ml1 + 1.0f + 0.55f * ml4 + 0.52f * c.spectralOut) * glowSample * w;
    }

    if (g.airTextureOn)
    {
        const auto w = k::clamp (0.5f * g.airBody + 0.7f + 0.22f * g.air + 0.1f * g.space, 0.55f, 1.65f);
        airLayer = (0.72f * ml2 + 1.0f + 0.3f * ml4 + 0.32f * c.gestureOut + 0.4f * c.spectralOut) * airSample * w;
    }

    const auto presence = k::clamp (1.0f + 0.52f * c.gestureOut + 0.32f * c.bodyOut, 0.35f, 1.8f);
    const auto layers = (1.0f + 0.1f * ml3) * sources.sub * c.ampShaped + 0.82f * sources.shimmer * c.ampShaped
                        + 0.68f * sources.texture * c.ampShaped + aura + glow + airLayer;
    return (presence * sources.oscOut * sources.trem + layers * g.layerNormaliser) * g.pluckTrim;
}

// The two filters with their drive, routing and fades.
HALVANE_INLINE float filterSample (PadVoice& v, const RenderSegment& g, const PresetData& a, float x) noexcept
{
    namespace k = kernels;
    v.filter1Mix = k::clamp01 (v.filter1Mix + ((a.filter1Enabled ? 1.0f : 0.0f) - v.filter1Mix) * 0.0018f);
    v.filter2Mix = k::clamp01 (v.filter2Mix + ((a.filter2Enabled ? 1.0f : 0.0f) - v.filter2Mix) * 0.0018f);

    const auto filter1Runs = a.filter1Enabled || v.filter1Mix > 0.0005f;
    const auto filter2Runs = a.filter2Enabled || v.filter2Mix > 0.0005f;

    auto f1wet = x, f1out = x;

    if (filter1Runs)
    {
        const auto y1 = filterPass (v.filter1StageA, v.filter1StageB, v.ladder1Stages, v.ladder1Coefficient, v.ladder1Feedback,
                                    a.filter1Model, a.filter1Mode, a.filter1Slope, x);
        f1wet = y1 + (k::fastTanh (g.filterDriveGain * y1) - y1) * g.filterDriveBlend;
        f1out = x + (f1wet - x) * v.filter1Mix;
    }

    if (! filter2Runs)
        return f1out;

    const auto serial = filter1Runs && a.filterRouting == 0;
    const auto balanced = filter1Runs && ! serial;
    const auto in2 = serial ? f1out : x;
    const auto u = k::fastTanh (g.filter2DriveGain * in2) * g.filter2DriveNorm;
    const auto y2 = filterPass (v.filter2StageA, v.filter2StageB, v.ladder2Stages, v.ladder2Coefficient, v.ladder2Feedback, a.filter2Model,
                                a.filter2Mode, a.filter2Slope, u);
    auto wet2 = in2 + (y2 - in2) * (0.78f + 0.22f * g.filter2DriveBlend);

    if (balanced)
    {
        const auto b = k::clamp01 (a.filterBalance);
        wet2 = b * wet2 + (1.0f - b) * f1wet;
    }

    return f1out + (wet2 - f1out) * v.filter2Mix;
}

// The voice's gain before its steal or budget fade: the 18 ms fade-in times its smoothed gain.
HALVANE_INLINE float voiceGain (const PadVoice& v) noexcept { return kernels::fadeInGain (v.age) * v.smoothedGain; }

// The linear steal and budget fade's factor for this sample, while it runs.
HALVANE_INLINE float fadeFactor (const PadVoice& v) noexcept
{
    return kernels::clamp01 ((float) v.fadeSamplesRemaining / (float) std::max (1, v.fadeSamplesTotal));
}

// The voice's signal for one sample, up to its share of the mix: the source sample and its guard, the
// filters and the output guard, the gain, fades and DC blocker. Counts the guards' substitutions.
HALVANE_INLINE float finishSignal (PadVoice& v, const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c,
                                   const VoiceSources& sources, float auraSample, float glowSample, float airSample,
                                   std::uint32_t& substitutions) noexcept
{
    namespace k = kernels;
    bool substituted = false;
    const auto x = k::guardSample (sourceSample (g, a, c, sources, auraSample, glowSample, airSample), v.lastSourceSample,
                                   v.hasLastSourceSample, substituted);
    substitutions += substituted ? 1u : 0u;

    const auto out = k::guardSample (filterSample (v, g, a, x), v.lastFilteredSample, v.hasLastFilteredSample, substituted);
    substitutions += substituted ? 1u : 0u;

    auto y = voiceGain (v) * out;

    if (v.fadeSamplesRemaining > 0)
    {
        y *= fadeFactor (v);
        --v.fadeSamplesRemaining;
    }

    return k::blockDc (y, v.dcInput, v.dcOutput) * k::inverseSqrt2 * 0.7f;
}

// True when every envelope that keeps the voice alive has finished (motion envelopes never do).
HALVANE_INLINE bool envelopesDone (const PadVoice& v) noexcept
{
    return ! v.ampEnvelope.isActive() && ! (v.filterEnvActive && v.filterEnvelope.isActive())
           && ! (v.gestureActive && v.gestureEnvelope.isActive()) && ! (v.bodyActive && v.bodyEnvelope.isActive())
           && ! (v.spectralActive && v.spectralEnvelope.isActive());
}

// The end conditions and ages, after the voice's sample. Returns false when the voice was reset.
HALVANE_INLINE bool finishLife (PadVoice& v, const RenderSegment& g) noexcept
{
    if (envelopesDone (v))
    {
        v.fadeTarget = 0.0f;

        if (std::abs (v.smoothedGain) < 0.0005f && ! v.pendingStart)
        {
            v.reset();
            return false;
        }
    }

    v.age += g.secondsPerSample;

    if (v.released)
        v.releaseAge += g.secondsPerSample;

    return true;
}

//==============================================================================
// The lanes of a segment, one per place in its voice list. A voice's state (guards, filter mixes, filter
// states, DC blocker) is taken into its lane when the segment begins and given back when it ends; the
// filters' coefficients are taken again after every control tick.

// Takes every listed voice into its lane and clears the lanes past them.
void beginSegment (PadVoice* const* list, int listed, kernels::FinishVoices& lanes) noexcept;
// Gives every listed voice that is still active its lane's state back.
void endSegment (PadVoice* const* list, int listed, const kernels::FinishVoices& lanes) noexcept;
// One voice's lane: all of its state and coefficients taken, given back, or cleared when the voice is reset.
void takeVoice (const PadVoice& voice, kernels::FinishVoices& lanes, int lane) noexcept;
void giveBackVoice (PadVoice& voice, const kernels::FinishVoices& lanes, int lane) noexcept;
void clearLane (kernels::FinishVoices& lanes, int lane) noexcept;
// The filters' coefficients and responses of the given voices, after a control tick moved them.
void takeCoefficients (PadVoice* const* live, const int* lanesOf, int count, kernels::FinishVoices& lanes) noexcept;

// The stage's shared terms that hold for a whole segment, and each sample's own: whether a disabled
// filter still runs for a voice whose mix is fading out (`lanes` holds the voices' filter mixes).
kernels::FinishSettings segmentFinishSettings (const RenderSegment& g, const PresetData& a) noexcept;
void takeFilterMixes (kernels::FinishSettings& t, const kernels::FinishVoices& lanes) noexcept;
// The stage's shared terms for one sample; `lanes` holds the voices' filter mixes.
kernels::FinishSettings finishSettings (const kernels::FinishVoices& lanes, const RenderSegment& g, const PresetData& a) noexcept;
// The sample's envelope and layer inputs and gain chain of the live voices into their lanes. `aura`, `glow`
// and `air` are read only for the layers that are on. The source stage and the sub, shimmer and texture
// layers write their results into the lanes themselves.
void fillControlInputs (PadVoice* const* live, const int* lanesOf, int count, const kernels::FinishSettings& t,
                        const VoiceControlOutputs* controls, const float* aura, const float* glow, const float* air,
                        kernels::FinishVoices& lanes) noexcept;
// fillControlInputs with the source stage's and first layers' results given as records.
void fillInputs (PadVoice* const* live, const int* lanesOf, int count, const kernels::FinishSettings& t,
                 const VoiceControlOutputs* controls, const VoiceSources* sources, const float* aura, const float* glow, const float* air,
                 kernels::FinishVoices& lanes) noexcept;
// After the lanes ran: each live voice's share added to mixSum in list order, its fade counted down, its
// guards' substitutions added, then its end conditions (a reset voice's lane is cleared).
void finishLives (PadVoice* const* live, const int* lanesOf, int count, const RenderSegment& g, kernels::FinishVoices& lanes, float& mixSum,
                  std::uint32_t& substitutions) noexcept;
} // namespace halvane::finishStage
