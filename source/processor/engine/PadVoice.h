#pragma once

// One voice: its record, its life cycle (reset, start, release) and the small helpers that every user of
// a voice's envelopes and filters shares. The processor names it HalvaneStrellAudioProcessor::PadVoice.

#include "processor/engine/StateVariableFilter.h"
#include "processor/engine/kernels/Envelope.h"
#include "processor/engine/kernels/Maths.h"
#include "processor/preset/PresetData.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>

namespace halvane
{
constexpr int numVoices = 32;
constexpr int maxUnisonVoices = 16;

// An envelope's last level and curve and the shaped value they gave: a level that holds still (a sustain)
// is shaped again without its pow.
struct ShapedLevelMemo
{
    float level = 0.0f, curve = 0.5f, shaped = 0.0f;
};

// The last input of a control-rate curve (filter 1's resonance curve, a ladder's feedback) and its value;
// the input starts out of range.
struct CurveMemo
{
    float input = -1.0f, output = 0.0f;
};

// Filter mode index to the state-variable type: a notch is built from the band pass by the renderer.
inline StateVariableFilterType filterTypeForMode (int mode) noexcept
{
    if (mode <= 0)
        return StateVariableFilterType::lowpass;
    if (mode == 2)
        return StateVariableFilterType::highpass;

    return StateVariableFilterType::bandpass;
}

// An envelope's settings with the ranges every loader uses.
inline kernels::EnvelopeSettings clampedEnvelopeSettings (float attack, float decay, float sustain, float release) noexcept
{
    return { kernels::clamp (attack, 0.001f, 12.0f), kernels::clamp (decay, 0.001f, 12.0f), kernels::clamp (sustain, 0.0f, 1.0f),
             kernels::clamp (release, 0.001f, 18.0f) };
}

// One voice of the engine: plain per-note data that the note handler, the renderer, the engine sync and
// the telemetry read and write directly. Never allocated or freed while the plug-in runs.
struct PadVoice
{
    int note = -1;
    float velocity = 0.0f;
    bool active = false;
    bool released = false;
    bool gate = false;
    bool keyHeld = false;
    float ampLevel = 0.0f;
    double age = 0.0;
    double releaseAge = 0.0;
    double currentFrequency = 440.0;
    double targetFrequency = 440.0;
    double auraPhaseA = 0.0;
    double glowPhase = 0.0;
    double shimmerPhase = 0.0;
    double subPhase = 0.0;
    double auraPhaseB = 0.0;
    double auraMotionPhase = 0.0;
    double osc1Phases[maxUnisonVoices] {};
    double osc1PhaseDeltas[maxUnisonVoices] {};
    double osc2Phases[maxUnisonVoices] {};
    double osc2PhaseDeltas[maxUnisonVoices] {};
    std::uint32_t noiseState = 1;
    double windPhase = 0.0;
    float windNoise = 0.0f;
    float textureNoise = 0.0f;
    float airFilterState[2] {};
    float phaseOffset = 0.0f;
    float osc1PulseWidth = 0.5f;
    float osc2PulseWidth = 0.5f;
    float filter1Cutoff = 2000.0f;
    float filter1Resonance = 0.7f;
    float filter2Cutoff = 6200.0f;
    float filter2Resonance = 0.1f;
    float filter1Mix = 1.0f;
    float filter2Mix = 0.0f;
    float filter1LastCutoff = -1.0f;
    float filter1LastResonance = -1.0f;
    float filter2LastCutoff = -1.0f;
    float filter2LastResonance = -1.0f;
    float filterEnvMix = 1.0f;
    float filterEnvLevel = 0.0f;
    float driftCurrent = 0.0f;
    float driftTarget = 0.0f;
    float detuneCents = 0.0f;
    float pitchDrift = 0.0f;
    float cutoffOffset = 0.0f;
    float attackScale = 1.0f;
    float releaseScale = 1.0f;
    float auraOffset = 0.0f;
    float motionRateOffset = 0.0f;
    float airEnvelope = 0.0f;
    float auraEnvelope = 0.0f;
    float fadeGain = 0.0f;
    float fadeTarget = 0.0f;
    float smoothedGain = 0.0f;
    bool pendingStart = false;
    int pendingNote = -1;
    float pendingVelocity = 0.0f;
    double pendingFrequency = 440.0;
    bool fastRelease = false;
    int fadeSamplesRemaining = 0;
    int fadeSamplesTotal = 0;
    float dcInput = 0.0f;
    float dcOutput = 0.0f;
    float lastSourceSample = 0.0f;
    float lastFilteredSample = 0.0f;
    bool hasLastSourceSample = false;
    bool hasLastFilteredSample = false;
    float ladder1Stages[4] {};
    float ladder1Coefficient = 0.1f;
    float ladder1Feedback = 0.0f;
    float ladder2Stages[4] {};
    float ladder2Coefficient = 0.1f;
    float ladder2Feedback = 0.0f;
    kernels::Envelope ampEnvelope;
    kernels::EnvelopeSettings ampEnvelopeSettings;
    kernels::Envelope filterEnvelope;
    kernels::EnvelopeSettings filterEnvelopeSettings;
    bool filterEnvActive = false;
    kernels::Envelope gestureEnvelope;
    kernels::Envelope bodyEnvelope;
    kernels::Envelope spectralEnvelope;
    bool gestureActive = false;
    bool bodyActive = false;
    bool spectralActive = false;
    kernels::EnvelopeSettings gestureEnvelopeSettings;
    kernels::EnvelopeSettings bodyEnvelopeSettings;
    kernels::EnvelopeSettings spectralEnvelopeSettings;
    float gestureLevel = 0.0f;
    float bodyLevel = 0.0f;
    float spectralLevel = 0.0f;
    kernels::Envelope motionEnvelopes[numMotionEnvelopes];
    kernels::EnvelopeSettings motionEnvelopeSettings[numMotionEnvelopes];
    float motionLevels[numMotionEnvelopes] {};
    // Amplitude, filter, gesture, body and spectral envelopes, then the motion envelopes.
    ShapedLevelMemo shapeMemos[5 + numMotionEnvelopes];
    CurveMemo resonanceCurveMemo;
    CurveMemo ladderFeedbackMemos[2];
    StateVariableFilter filter1StageA;
    StateVariableFilter filter1StageB;
    StateVariableFilter filter2StageA;
    StateVariableFilter filter2StageB;

    // Back to the free state: every field above to its initial value, envelopes idle, filters cleared.
    // The settings records are kept.
    void reset() noexcept;
    // Reset, then the envelopes' sample rate and the filters' buffers (message thread only).
    void prepare (double newSampleRate, const juce::dsp::ProcessSpec& monoSpec);
    void start (int newNote, float newVelocity, double voiceSampleRate, juce::Random& random, const PresetData& preset) noexcept;
    // A starting note's filter types, pulse widths, cutoffs, resonances and filter mixes.
    void takeFilterSettings (const PresetData& preset) noexcept;
    // The envelope settings a starting note takes from its record: every envelope within its range.
    void loadEnvelopeSettings (const PresetData& preset) noexcept;
    void release() noexcept;

private:
    void takeNote (int newNote, float newVelocity, const PresetData& preset) noexcept;
    void drawNoteOffsets (juce::Random& random, const PresetData& preset) noexcept;
    void startEnvelopes (double voiceSampleRate, const PresetData& preset) noexcept;
};
} // namespace halvane
