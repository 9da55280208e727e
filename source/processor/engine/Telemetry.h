#pragma once

// The read-outs the editor draws: per-voice envelope and filter states, the matrix sources' phases and
// values, and the motion envelopes. The processor copies them under its callback lock.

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

EnvelopeTelemetrySnapshot makeEnvelopeTelemetrySnapshot (const VoiceEngine& voices);
// The sources' state, and which of them the edited preset's modulated copy runs at what depth.
LfoPhaseSnapshot makeLfoPhaseSnapshot (const ModulationMatrix& matrix, const PresetData& currentPad);
// The loudest sounding voice's level of each motion envelope the performance mode leaves on.
MotionEnvelopeSnapshot makeMotionEnvelopeSnapshot (const VoiceEngine& voices, const PresetData& currentPad);
} // namespace halvane
