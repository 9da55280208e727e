/*
 * Looks up how far each performance mode cuts the engine's load and thins a preset record to
 * match. The getters read single scales and limits from one table and work for all four modes. The
 * record itself is changed only from mode 2 upward, by four helpers that take voices and layers,
 * modulation, filters and effects in turn. They work in place and largely by multiplication, so a
 * record must pass through once, starting from its full values; a second pass would thin it again.
 */
#include "processor/engine/PerformancePolicy.h"

namespace halvane
{
namespace
{
struct PerformanceRow
{
    float fxScale, subScale, noiseScale, layerScale, motionScale;
    int activeVoiceBudget, unisonCap, voiceCap;
};

// Full, Optimal, CPU Saver, Ultra Saver.
constexpr PerformanceRow performanceTable[4] = {
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 32, 16, 16 },
    { 0.84f, 0.88f, 0.76f, 0.82f, 0.82f, 12, 5, 8 },
    { 0.42f, 0.62f, 0.22f, 0.34f, 0.42f, 7, 3, 5 },
    { 0.0f, 0.3f, 0.0f, 0.0f, 0.12f, 4, 1, 3 },
};

// Clamping the index keeps a mode outside the table from reading past it: -1 gives row 0 and 7
// gives row 3.
const PerformanceRow& row (int mode) noexcept { return performanceTable[mode < 0 ? 0 : (mode > 3 ? 3 : mode)]; }

// Unison, motion and the colour layers, scaled by the mode's row.
void lightenVoiceAndLayers (PresetData& pad, const PerformanceRow& r, bool ultra) noexcept
{
    // The minimum only ever lowers the count: a preset with 2 voices keeps them in mode 2, while
    // one with 8 comes down to 3. Both limits equal the unisonCap of their rows, so change them
    // together.
    pad.unisonVoices = juce::jmin (pad.unisonVoices, ultra ? 1 : 3);
    pad.unisonSpread *= ultra ? 0.35f : 0.58f;
    pad.voiceVariation *= ultra ? 0.15f : 0.42f;
    if (ultra)
        pad.unisonRandomPhaseEnabled = false;

    // An amount of 0.5 becomes 0.21 in mode 2 and 0.06 in mode 3, so some motion survives even in
    // the last mode.
    for (auto* motionDepth : { &pad.internalMotion1, &pad.internalMotion2, &pad.internalMotion3, &pad.slowDriftAmount, &pad.filterMotion,
                               &pad.windMotion, &pad.shimmerMotion, &pad.textureMotion, &pad.sparkleMotion })
        *motionDepth *= r.motionScale;

    pad.auraRate *= ultra ? 0.2f : 0.5f;

    pad.windAmount *= r.noiseScale;
    pad.whiteNoiseMix *= r.noiseScale;
    pad.pinkNoiseMix *= r.noiseScale;
    pad.subAmount *= r.subScale;
    pad.shimmerAmount *= r.layerScale;
    pad.textureAmount *= r.layerScale;
    pad.airTextureAmount *= r.layerScale;

    pad.textureStereo *= ultra ? 0.0f : 0.35f;
    pad.auraAmount *= ultra ? 0.0f : 0.24f;
    pad.auraMorph *= ultra ? 0.0f : 0.35f;
    pad.auraEnvAmount *= ultra ? 0.0f : 0.3f;
    pad.airEnvAmount *= ultra ? 0.0f : 0.3f;
    pad.harmonicGlowAmount *= ultra ? 0.0f : 0.2f;

    pad.sparkleGlowEnabled = false;
    pad.sparkleAmount *= 0.0f;
    pad.glowAmount *= 0.0f;
}

void lightenModulation (PresetData& pad, bool ultra) noexcept
{
    // Modulation sources: the second LFO and random source go first, the rest in Ultra Saver.
    pad.lfo2Enabled = false;
    pad.rnd2Enabled = false;
    if (ultra)
    {
        pad.lfo1Enabled = false;
        pad.lfo3Enabled = false;
        pad.rnd1Enabled = false;
        pad.motionEnvEnabled[0] = false;
    }
    // Envelope 0 keeps the preset's switch in mode 2 and is the only one of the four that can
    // still run there.
    pad.motionEnvEnabled[1] = pad.motionEnvEnabled[2] = pad.motionEnvEnabled[3] = false;

    pad.lfo1Depth *= 0.65f;
    pad.lfo3Depth *= 0.45f;
    pad.rnd1Depth *= 0.45f;
    for (auto& velocity : pad.motionEnvVelocity)
        velocity *= 0.5f;
}

void lightenFilters (PresetData& pad, bool ultra) noexcept
{
    // Filters: one light filter stage.
    pad.filter2Enabled = false;
    pad.filter2Drive = 0.0f;
    pad.filter2EnvAmount = 0.0f;
    pad.filter1Slope = 0;
    pad.filter2Slope = 0;
    // Mode 2 leaves filter 1's model, drive and envelope switch as the preset has them.
    if (ultra)
    {
        pad.filter1Model = 0;
        pad.filter1Drive *= 0.35f;
        pad.filterEnvEnabled = false;
        pad.softClipEnabled = false;
    }
}

void lightenEffects (PresetData& pad, const PerformanceRow& r, bool ultra) noexcept
{
    // Delay, ensemble and dimension go; chorus and a quieter reverb stay below Ultra Saver.
    for (auto* mix : { &pad.chorusAmount, &pad.ensembleAmount, &pad.dimensionAmount, &pad.chorusMix, &pad.ensembleMix, &pad.dimensionMix,
                       &pad.delayMix })
        *mix *= r.fxScale;

    pad.reverbAmount *= ultra ? 0.0f : 0.3f;
    pad.reverbMix *= ultra ? 0.0f : 0.34f;
    pad.delayEnabled = false;
    pad.ensemble = false;
    pad.dimension = false;
    if (ultra)
    {
        pad.chorus = false;
        pad.reverb = false;
    }
}
} // namespace

float getPerformanceFxScale (int mode) noexcept { return row (mode).fxScale; }
float getPerformanceSubScale (int mode) noexcept { return row (mode).subScale; }
float getPerformanceNoiseScale (int mode) noexcept { return row (mode).noiseScale; }
float getPerformanceLayerScale (int mode) noexcept { return row (mode).layerScale; }
float getPerformanceMotionScale (int mode) noexcept { return row (mode).motionScale; }
int getPerformanceActiveVoiceBudget (int mode) noexcept { return row (mode).activeVoiceBudget; }
int getPerformanceUnisonCap (int mode) noexcept { return row (mode).unisonCap; }
int getPerformanceVoiceCap (int mode) noexcept { return row (mode).voiceCap; }

void applyPerformanceCpuPolicyToPad (PresetData& pad) noexcept
{
    const auto mode = pad.performanceMode;

    // Modes 0 and 1, and negative ones, leave before the table is read, so mode 1's scales act
    // only through the getters.
    if (mode <= 1)
        return;

    // The open-ended comparison agrees with the clamp in row(): a mode of 5 gets both the last row
    // and the ultra branches.
    const auto ultra = mode >= 3;
    const auto& r = row (mode);

    lightenVoiceAndLayers (pad, r, ultra);
    lightenModulation (pad, ultra);
    lightenFilters (pad, ultra);
    lightenEffects (pad, r, ultra);
}
} // namespace halvane
