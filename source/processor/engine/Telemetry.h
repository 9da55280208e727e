#pragma once

// The read-outs the editor draws: per-voice envelope and filter states, the matrix sources' phases and
// values, and the motion envelopes. Under its callback lock the processor only copies the plain values
// they are made from (the copy* calls); the snapshots are computed from the copies after the lock is
// released, so the audio thread never waits for that work.

#include "processor/engine/PadVoice.h"
#include "processor/preset/PresetData.h"

namespace halvane
{
class VoiceEngine;
class ModulationMatrix;

// Stage numbers of the telemetry: 0 not running, 1 attack, 2 decay, 3 sustain, 4 release.
// Envelope index of `stage` and `progress`: 0 amplitude, 1 gesture, 2 body, 3 spectral, 4 filter.
struct VoiceEnvelopeTelemetry
{
    bool active = false;
    bool gate = false;
    bool released = false;
    int note = -1;
    float age = 0.0f;
    float releaseAge = 0.0f;
    float ampLevel = 0.0f;
    float gestureLevel = 0.0f;
    float bodyLevel = 0.0f;
    float spectralLevel = 0.0f;
    float filterEnvLevel = 0.0f;
    float filter1Cutoff = 0.0f;
    float filter1Resonance = 0.0f;
    float filter2Cutoff = 0.0f;
    float filter2Resonance = 0.0f;
    int stage[5] {};
    float progress[5] {};
    float velocity = 0.0f;
    float driftCurrent = 0.0f;
};

// The sounding voices packed into the first entries, in voice order; unused entries are empty.
struct EnvelopeTelemetrySnapshot
{
    VoiceEnvelopeTelemetry voices[numVoices];
};

// LFO 1-3 then Random 1-2 where an array has five entries.
struct LfoPhaseSnapshot
{
    float phase[3] {};
    float lfoValue[3] {};
    float randomValue[2] {};
    float effectiveDepth[5] {};
    bool active[5] {};
};

struct MotionEnvelopeSnapshot
{
    float level[numMotionEnvelopes] {};
    int stage[numMotionEnvelopes] {};
    float progress[numMotionEnvelopes] {};
};

// What the stage of a voice's envelope follows.
struct VoiceTiming
{
    bool gate;
    bool released;
    double age;
    double releaseAge;
    float attackScale;
    float releaseScale;
};

// The copies below are filled by the copy* calls; a getter declares one before it takes the lock, so
// only the copying happens under it. Entries past numSounding are left as they were.
struct VoiceEnvelopeInputs
{
    VoiceTiming timing;
    int note;
    float velocity, ampLevel, gestureLevel, bodyLevel, spectralLevel, filterEnvLevel;
    float filter1Cutoff, filter1Resonance, filter2Cutoff, filter2Resonance, driftCurrent;
    bool running[5]; // envelope order of VoiceEnvelopeTelemetry
    kernels::EnvelopeSettings settings[5];
};

struct EnvelopeTelemetryInputs
{
    VoiceEnvelopeInputs voices[numVoices]; // the sounding voices first, in voice order
    int numSounding;
    float envAmpVelocity;
};

struct LfoPhaseInputs
{
    double lfoPhase[3];
    float lfoValue[3];
    float randomValue[2];
    // LFO 1-3 then Random 1-2: the edited preset's switches and depths and the matrix's sums on the depths.
    bool enabled[5];
    float depth[5];
    float depthSum[5];
    int performanceMode;
};

struct VoiceMotionInputs
{
    VoiceTiming timing;
    float level[numMotionEnvelopes];
    kernels::EnvelopeSettings settings[numMotionEnvelopes];
};

struct MotionEnvelopeInputs
{
    VoiceMotionInputs voices[numVoices]; // the sounding voices first, in voice order
    int numSounding;
    bool enabled[numMotionEnvelopes];
    int performanceMode;
};

// Plain copies: no allocation, no lock, nothing computed beyond packing the sounding voices.
void copyEnvelopeTelemetryInputs (const VoiceEngine& voices, EnvelopeTelemetryInputs& out) noexcept;
void copyLfoPhaseInputs (const ModulationMatrix& matrix, const PresetData& currentPad, LfoPhaseInputs& out) noexcept;
void copyMotionEnvelopeInputs (const VoiceEngine& voices, const PresetData& currentPad, MotionEnvelopeInputs& out) noexcept;

EnvelopeTelemetrySnapshot makeEnvelopeTelemetrySnapshot (const EnvelopeTelemetryInputs& in);
// The sources' state, and which of them the edited preset's modulated copy runs at what depth.
LfoPhaseSnapshot makeLfoPhaseSnapshot (const LfoPhaseInputs& in);
// The loudest sounding voice's level of each motion envelope the performance mode leaves on.
MotionEnvelopeSnapshot makeMotionEnvelopeSnapshot (const MotionEnvelopeInputs& in);
} // namespace halvane
