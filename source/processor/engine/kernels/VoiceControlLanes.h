#pragma once

// The values the batched control tick works on (VoiceControlBatch.h), and the entry point of its AVX2
// form. Plain data: no lane code, so the AVX2 source file can take it in its baseline part.

namespace halvane::kernels
{
// One control tick's terms that every voice shares, each computed as the scalar tick computes it
// (engine/VoiceControlTick.h).
struct ControlTickSettings
{
    // Pitch: the drift target's shared part and the motion envelopes' weights, then each oscillator's
    // drift depth and tune, and the bend.
    float driftShared = 0.0f, ml3Weight = 0.0f, ml4Weight = 0.0f;
    double osc1DriftDepth = 0.0, osc1Tune = 0.0, osc2DriftDepth = 0.0, osc2Tune = 0.0, bend = 0.0;

    // Filter 1: key tracking and envelope, the cutoff exponent's shared parts, the motion offset's, the
    // cutoff's gains, the resonance curve's input and output terms.
    float keyTrack1 = 0.0f, envAmount1 = 0.0f;
    bool envOn1 = false, motionOn = false, velocityOn = false;
    float cutoffShared = 0.0f, offsetDrift = 0.0f, offsetWander = 0.0f, slowDrift = 0.0f, motionDepthFloor = 0.2f, offsetModC = 0.0f;
    float formantTerm = 0.0f, htTerm = 0.0f, cutoffMacro = 1.0f, cutoff1 = 0.0f, velocityAmount = 0.0f;
    float resonanceShared = 0.0f, resonance1 = 0.0f, driveCompensation = 1.0f, resonanceSpan = 0.0f, maxResonance1 = 2.35f;

    // Filter 2: key tracking and envelope, the cutoff exponent's shared part, the cutoff, the resonance target.
    float keyTrack2 = 0.0f, envAmount2 = 0.0f;
    bool envOn2 = false;
    float cutoff2Shared = 0.0f, cutoff2 = 0.0f, resonance2 = 0.0f, maxResonance2 = 2.35f;

    float cutoffSmoothing = 0.0f, resonanceSmoothing = 0.0f;
};

// The voices' values a control tick reads and moves, one lane per voice. Lanes past `count` up to the
// next multiple of eight hold harmless values and are never written back. Masks hold all bits set for
// true.
struct ControlVoices
{
    static constexpr int capacity = 32;

    int count = 0;
    float ml3[capacity], ml4[capacity], gestureOut[capacity], bodyOut[capacity], spectralOut[capacity], filterEnvOut[capacity];
    float filterEnvActing[capacity], filtersLive[capacity], filter2Live[capacity]; // masks
    float pitchDrift[capacity], detuneCents[capacity], keyOffset[capacity], driftCurrent[capacity], cutoffOffset[capacity],
        velocity[capacity];
    float filter1Cutoff[capacity], filter1Resonance[capacity], filter2Cutoff[capacity], filter2Resonance[capacity];
    double currentFrequency[capacity];
    // Filter 1's resonance curve: the last input and its value.
    float curveInput[capacity], curveOutput[capacity];

    // Results besides the moved state: both oscillators' frequencies, filter 1's motion offset.
    double osc1Frequency[capacity], osc2Frequency[capacity];
    float offset[capacity];

    // Between the passes: the transcendentals' inputs and values.
    double pitchArg1[capacity], pitchArg2[capacity];
    float cutoffArg1[capacity], curveArg[capacity], cutoffArg2[capacity];
    float cutoffPow1[capacity], cutoffPow2[capacity];

    int padded() const noexcept { return (count + 7) & ~7; }
};

// The AVX2 form of tickControlLanes; call it only when cpu::hasAvx2().
void tickControlLanesAvx2 (ControlVoices& v, const ControlTickSettings& s) noexcept;
} // namespace halvane::kernels
