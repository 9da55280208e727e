#pragma once

// Records the segment renderer passes between its stages, and the filter pass it shares between its two
// filters. Internal to the voice engine's source files.

#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PadVoice.h"
#include "processor/engine/kernels/VoiceFinishLanes.h"
#include "processor/engine/kernels/VoiceSourceLanes.h"
#include "processor/engine/kernels/VoiceKernels.h"
#include "processor/preset/PresetData.h"

#include <juce_dsp/juce_dsp.h>

namespace halvane
{
// The audio thread must never drop the last reference to a string (that frees memory). The audio-side
// record's name and category are read by nothing that sounds, so a record about to be assigned to it on
// the audio thread first takes over the strings the audio-side record already holds.
inline void keepAudioSideStrings (PresetData& incoming, const PresetData& audioSide) noexcept
{
    incoming.name = audioSide.name;
    incoming.category = audioSide.category;
}

// Resonance ceiling by filter model: Silk (and below) 2.35, Ladder 1.65, Ripple (and above) 2.0.
inline float maxResonanceForModel (int model) noexcept { return model < 1 ? 2.35f : (model == 1 ? 1.65f : 2.0f); }

// One filter pass of a voice: the ladder for "Ladder" low pass, otherwise the state-variable stages with
// the notch built from the band pass, the second stage for 24 dB and the Ripple model's input and output
// shaping. Model 0 Silk, 1 Ladder, other Ripple; mode 0 LP, 1 BP, 2 HP, 3+ notch; slope 0 12 dB, 1 24 dB.
inline float filterPass (StateVariableFilter& stageA, StateVariableFilter& stageB, float (&ladderStages)[4], float ladderCoefficient,
                         float ladderFeedback, int model, int mode, int slope, float v) noexcept
{
    if (model == 1 && mode == 0)
        return kernels::processLadder (ladderStages, ladderCoefficient, ladderFeedback, v, slope);

    const auto ripple = model != 0 && model != 1;
    const auto notch = mode >= 3;

    if (ripple)
        v = kernels::fastTanh (kernels::rippleInputDrive * v) * kernels::rippleInputGain;

    auto y = stageA.processSample (v);

    if (notch)
        y = v - y;

    if (slope == 1)
    {
        const auto z = stageB.processSample (y);
        y = notch ? y - z : z;
    }

    if (ripple)
        y += (kernels::fastTanh (kernels::rippleOutputDrive * y) * kernels::rippleOutputGain - y) * kernels::rippleOutputShare;

    return y;
}

//==============================================================================
// Values derived once per rendered segment from the audio-side record and the matrix.
struct RenderSegment
{
    double sr = 44100.0;
    int mode = 0;
    bool sparkleAllowed = false;
    float fxSparkleAmount = 0.0f, fxGlowAmount = 0.0f;
    float ampCurve = 0.5f, filterCurve = 0.5f;

    // Macros of the audio-side record.
    float halvane = 0.0f, drift = 0.0f, tone = 0.0f, motion = 0.0f, depth = 0.0f, width = 0.0f, space = 0.0f, air = 0.0f, warmth = 0.0f;
    float halvaneLift = 0.0f, toneBipolar = 0.0f, toneLift = 0.0f, toneCut = 0.0f, depthBipolar = 0.0f;
    // The tone lift's saturation drive and its normalising gain, 1 / tanh (drive).
    float toneLiftDrive = 1.0f, toneLiftGain = 1.0f;

    // Filter character.
    float fm = 0.0f, ht = 0.0f, ad = 0.0f, lf = 0.0f, formant = 0.0f;
    float lowFocusGain = 0.0f, airBody = 0.0f, filterCharacter = 0.0f;

    float driftMix = 0.0f, motionDepth = 0.0f, spreadCents = 0.0f;

    float oscBlend = 0.0f;
    float driveAmount = 0.0f, driveBlend = 0.0f, driveGain = 1.0f, driveNorm = 1.0f;
    float filterDriveGain = 1.0f, filterDriveBlend = 0.0f, driveCompensation = 1.0f;
    float filter2DriveGain = 1.0f, filter2DriveBlend = 0.0f, filter2DriveNorm = 1.0f;
    float filter1MaxResonance = 2.35f, filter2MaxResonance = 2.35f;

    float windColourBipolar = 0.0f, shimmerTuneBipolar = 0.0f, shimmerColourBipolar = 0.0f, textureColourBipolar = 0.0f,
          subShapeBipolar = 0.0f;
    float airSquared = 0.0f;
    float subMacroAmount = 0.0f, shimmerMacroAmount = 0.0f, textureMacroAmount = 0.0f, auraMacroAmount = 0.0f,
          harmonicGlowMacroAmount = 0.0f, airTextureMacroAmount = 0.0f;

    int unisonCount = 1;
    // Each unison voice's pitch factor from the spread, 2^x to second order (x a few cents at most).
    double unisonFactor[maxUnisonVoices] {};
    // Radians per sample of one hertz, and seconds per sample.
    double toIncrement = 0.0, secondsPerSample = 0.0;
    int controlInterval = 4;
    double incrementSmoothing = 0.0;
    float cutoffSmoothing = 0.0f, resonanceSmoothing = 0.0f;
    double glideCoefficient = 1.0;

    float airEnvAttack = 0.0f, airEnvRelease = 0.0f, auraEnvAttack = 0.0f, auraEnvRelease = 0.0f;

    float osc1Tune = 0.0f, osc2Tune = 0.0f;
    float cutoffMacro = 1.0f;
    float brightA = 0.0f, brightB = 0.0f, brightC = 0.0f;

    bool noiseOn = false;
    float subLevel = 0.0f, shimmerLevel = 0.0f, textureLevel = 0.0f;
    float layerNormaliser = 1.0f, pluckTrim = 1.0f;
    bool subOn = false, shimmerOn = false, textureOn = false, airTextureOn = false, windOn = false, auraOn = false, glowOn = false,
         layerNoiseOn = false, wanderOn = false, layerPhasesOn = false;
    // The wander's glide rate, and the gesture, body and spectral envelopes' amounts.
    float wanderRate = 0.0f, gestureAmount = 0.0f, bodyAmount = 0.0f, spectralAmount = 0.0f;

    double halfStep = 0.0, fullStep = 0.0;

    // The renderer's own LFOs and random sources, read from the audio-side record once per segment.
    struct Lfo
    {
        bool active = false;
        double increment = 0.0;
        float depth = 0.0f, phaseOffset = 0.0f, smoothing = 0.0f, bend = 0.0f, bias = 0.0f;
        int shape = 0;
    };

    struct Random
    {
        bool active = false;
        double increment = 0.0;
        float depth = 0.0f, smoothing = 0.0f, bias = 0.0f;
    };

    Lfo lfo[3];
    Random random[2];
    float sampleSumSmoothing = 0.0f;
};

// The values every voice shares in one sample.
struct RenderSample
{
    float noiseSample = 0.0f, windNoiseSample = 0.0f;
    float lfo1Out = 0.0f, lfo2Out = 0.0f, lfo3Out = 0.0f, rnd1Out = 0.0f, rnd2Out = 0.0f;
    float modA = 0.0f, modB = 0.0f, modC = 0.0f, modD = 0.0f, modAbs = 0.0f;
    float coreSums[core::lastTarget + 1] {}; // per-sample matrix sums of the core targets (index 0 unused)
    float halvaneClamped = 0.0f, toneMod = 0.0f, airMod = 0.0f, spaceMod = 0.0f, sparkleMod = 0.0f;
    float driftLfo = 0.0f;
    float sparkleMixLevel = 0.0f;
    bool controlTick = false;
};

// One voice's envelope outputs and control values for its signal path.
struct VoiceControlOutputs
{
    float ampShaped = 0.0f;
    float filterEnvOut = 0.0f;
    bool filterEnvActing = false;
    float gestureOut = 0.0f, bodyOut = 0.0f, spectralOut = 0.0f;
    float motionLevel[numMotionEnvelopes] {};
};

// One voice's drive output, tremolo and first layers, for the rest of its path.
struct VoiceSources
{
    float oscOut = 0.0f, trem = 1.0f;
    float sub = 0.0f, shimmer = 0.0f, texture = 0.0f;
    double shimmerIncrement = 0.0;
};

// The terms the source and finish stages share across the voices for a segment; each sample fills in its own.
struct VoiceStageTerms
{
    kernels::SourceSettings sources;
    kernels::FinishSettings finish;
};

// The renderer's values for one segment of the audio-side record.
void computeRenderSegment (RenderSegment& segment, const PresetData& audioPad, const ModulationSums& voiceSums,
                           const ModulationSums& sampleSums, const ModulationSums& rawSums, double sampleRate) noexcept;
} // namespace halvane
