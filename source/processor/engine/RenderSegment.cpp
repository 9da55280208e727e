/*
 * Turns a preset record, the modulation sums and the sample rate into the derived values a
 * RenderSegment holds, so that costly functions such as exp2, pow and sqrt run here once per call.
 * The stages write into one shared struct, and later ones read what earlier ones left there. Mode
 * and macros must come first, the filter character before motion, tone and layer levels, and the
 * motion stage before voice timing, which needs its spread. Only the renderer's own sources depend
 * on no earlier stage.
 */
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/VoiceRendering.h"

// The renderer's per-segment values, in stages: mode and macros, filter character, motion and
// oscillator blend, drive, voice timing and tuning, tone, layer levels, and the renderer's own sources.

namespace halvane
{
namespace k = kernels;

namespace
{
float square (float x) noexcept { return x * x; }

// The clamped mode matters beyond this stage: it later serves as a shift count and picks the
// unison cap. Sparkle and glow are forced to zero above mode 1, so later formulas can use both
// amounts without testing the mode again.
void takeModeAndMacros (RenderSegment& g, const PresetData& a) noexcept
{
    g.mode = k::clamp (a.performanceMode, 0, 3);
    g.sparkleAllowed = a.sparkleGlowEnabled && g.mode <= 1;
    g.fxSparkleAmount = g.sparkleAllowed ? a.sparkleAmount : 0.0f;
    g.fxGlowAmount = g.sparkleAllowed ? a.glowAmount : 0.0f;
    g.ampCurve = k::clamp01 (a.envAmpCurve);
    g.filterCurve = k::clamp01 (a.filterEnvCurve);

    g.halvane = a.halvane;
    g.drift = a.drift;
    g.tone = a.tone;
    g.motion = a.motion;
    g.depth = a.depth;
    g.width = a.width;
    g.space = a.space;
    g.air = a.air;
    g.warmth = a.warmth;

    g.halvaneLift = std::max (0.0f, k::bipolar (g.halvane));
    g.toneBipolar = k::bipolar (g.tone);
    // Lift and cut split the tone into two one-sided amounts, of which at most one is above zero.
    // A toneBipolar of 0.4 gives lift 0.4, cut 0 and a lift drive of 1.62; -0.4 gives lift 0, cut
    // 0.4 and a drive of 1.
    g.toneLift = std::max (0.0f, g.toneBipolar);
    g.toneLiftDrive = 1.0f + 1.55f * g.toneLift;
    // The reciprocal undoes the level change of the shaping: an input of 1, multiplied by the
    // drive, put through fastTanh and multiplied by this gain, comes back as 1.
    g.toneLiftGain = 1.0f / k::fastTanh (g.toneLiftDrive);
    g.toneCut = std::max (0.0f, -g.toneBipolar);
    g.depthBipolar = k::bipolar (g.depth);
}

// The filter section's character controls act only while a filter or the filter envelope is on.
void takeFilterCharacter (RenderSegment& g, const PresetData& a) noexcept
{
    if (a.filter1Enabled || a.filter2Enabled || a.filterEnvEnabled)
    {
        g.fm = k::clamp01 (a.filterMotion);
        g.ht = k::clamp01 (a.filterHarmonicTracking);
        g.ad = k::clamp01 (a.filterAirDamping);
        g.lf = k::clamp01 (a.filterLowFocus);
        g.formant = k::bipolar (k::clamp01 (a.filterFormantShift));
    }
    else
    {
        g.fm = g.ht = g.ad = g.lf = g.formant = 0.0f;
    }

    // Derived outside the branch, so these are set with the filters off too: the low focus gain is
    // then 0.62, the air body 1 and the character 0. With the filters on, the gain runs from 0.62
    // to 2.4.
    g.lowFocusGain = 0.62f + 1.78f * g.lf;
    g.airBody = 1.0f + 0.28f * g.ht - 0.9f * g.ad;
    g.filterCharacter = 0.24f * g.ht + 0.52f * g.fm + 0.18f * g.lf;
}

void takeMotionAndBlend (RenderSegment& g, const PresetData& a) noexcept
{
    const auto motion = g.motion, drift = g.drift, depth = g.depth, halvane = g.halvane, warmth = g.warmth;

    // The weights add up to 1.4, so the mix can reach its ceiling before all four amounts are
    // full.
    g.driftMix = k::clamp01 (0.34f * a.internalMotion1 + 0.42f * a.slowDriftAmount + 0.3f * a.internalMotion2 + 0.34f * a.internalMotion3);
    // The drift mix counts even with both macros at zero: a mix of 0.5 alone still gives a depth
    // of 0.21.
    g.motionDepth = k::clamp01 (0.56f * motion + 0.48f * drift + 0.34f * drift * motion
                                + (0.46f * motion + 0.42f + 0.24f * drift) * g.driftMix + (0.36f * motion + 0.28f) * g.filterCharacter);
    // The macros widen the spread on their own. Depth and width at 0.5 with drift and motion at
    // 0.25 give 31.5 before the preset's unisonSpread is added; the total stops at 48.
    g.spreadCents = k::clamp (24.0f * depth + a.unisonSpread + 24.0f * g.width + 22.0f * drift + 8.0f * motion, 0.0f, 48.0f);

    const auto x = a.oscMix;

    if (x < 0.0f)
    {
        g.oscBlend = 0.0f;
    }
    else if (x > 1.0f)
    {
        g.oscBlend = 1.0f;
    }
    else
    {
        auto m = 0.34f * depth + 0.3f * halvane + 0.1f * g.toneBipolar;

        if (warmth > 0.0f)
            m -= 0.16f * warmth;

        // The factor 4x(1 - x) is 1 in the middle and 0 at both ends, so the macros bend the blend
        // without moving a mix set fully to one oscillator. With x = 0.5 and m = 0.2 the blend
        // becomes 0.7.
        g.oscBlend = k::clamp01 (x + 4.0f * x * (1.0f - x) * m);
    }
}

// Drive of the voice path and of each filter, with the filters' resonance ceilings.
void takeDrive (RenderSegment& g, const PresetData& a) noexcept
{
    // The sum is limited to 0..5 and then scaled to 0..1, which bounds all the values derived from
    // it: the gain stays within 1 to 2.15 and the compensation within 1 to 0.86.
    g.driveAmount =
        k::clamp (0.18f * g.halvane + a.filter1Drive + 0.12f * g.warmth + 0.12f * g.toneLift + 0.06f * g.depth, 0.0f, 5.0f) / 5.0f;
    g.driveBlend = 0.65f * g.driveAmount;
    g.driveGain = 1.0f + 1.15f * g.driveAmount;
    g.driveNorm = 1.0f / k::fastTanh (g.driveGain);
    g.filterDriveGain = 1.0f + 0.35f * g.driveAmount;
    g.filterDriveBlend = 0.45f * g.driveAmount;
    g.driveCompensation = 1.0f - 0.14f * g.driveAmount;

    // Filter 2 follows its own drive alone, with no share from the macros. The outer branches hold
    // the values the formulas reach at d = 0 and d = 1, so nothing jumps at the limits.
    const auto d = a.filter2Drive / 5.0f;

    if (d < 0.0f)
    {
        g.filter2DriveGain = 1.0f;
        g.filter2DriveBlend = 0.0f;
    }
    else if (d > 1.0f)
    {
        g.filter2DriveGain = 2.35f;
        g.filter2DriveBlend = 0.58f;
    }
    else
    {
        g.filter2DriveGain = 1.0f + 1.35f * d;
        g.filter2DriveBlend = 0.58f * d;
    }

    g.filter2DriveNorm = 1.0f / k::fastTanh (g.filter2DriveGain);

    g.filter1MaxResonance = maxResonanceForModel (a.filter1Model);
    g.filter2MaxResonance = maxResonanceForModel (a.filter2Model);
}

// Unison, control ticks and their smoothing, glide, the air and aura followers, tuning and phase steps.
void takeVoiceTiming (RenderSegment& g, const PresetData& a, double sr) noexcept
{
    // At least one voice always remains, even for a count of zero. A preset asking for 8 gets 8 in
    // mode 0, 5 in mode 1, 3 in mode 2 and 1 in mode 3.
    g.unisonCount = a.unisonVoices < 1 ? 1 : std::min (a.unisonVoices, getPerformanceUnisonCap (g.mode));
    // Control values are refreshed every 4, 8, 16 or 32 samples, from mode 0 to mode 3.
    g.controlInterval = 4 << g.mode;
    // A per-sample retention of 0.99885 is raised to the interval, so one step per tick covers as
    // much as a step on each sample would. That gives about 0.0046 for 4 samples and 0.036 for 32,
    // and keeps the glide's speed the same in every mode.
    g.incrementSmoothing = 1.0 - std::pow (0.99885, (double) g.controlInterval);

    for (int u = 0; u < g.unisonCount; ++u)
    {
        constexpr double ln2 = 0.69314718055994531, halfLn2Squared = 0.2402265;
        const auto n = g.unisonCount;
        // Voices are placed evenly from -1 to 1 around the centre; a lone voice gets 0, which also
        // avoids dividing by n - 1 = 0.
        const auto x = n > 1 ? (double) (float) ((((double) u / (n - 1)) * 2.0 - 1.0) * g.spreadCents / 1200.0) / 12.0 : 0.0;
        // The first three terms of the series for 2 to the power x stand in for a pow call per
        // voice, which is close enough because x is small.
        g.unisonFactor[u] = 1.0 + x * ln2 + x * x * halfLn2Squared;
    }

    g.cutoffSmoothing = 1.0f - std::pow (0.99885f, (float) g.controlInterval);
    g.resonanceSmoothing = 1.0f - std::pow (0.999f, (float) g.controlInterval);

    // A coefficient of 1 reaches the new pitch in one step, which is what happens with the glide
    // off or its time near zero.
    g.glideCoefficient = 1.0;

    if (a.glideEnabled && a.glideTime > 0.0001f)
    {
        // The glide covers 99 % of its distance (a factor of 100) in the glide time.
        const auto t = (double) std::min (a.glideTime, 2.0f);
        // A glide of 0.5 s at 48 kHz gives about 0.00019 per sample. Times above 2 s count as 2 s,
        // and the lower bound keeps the pitch moving at very high sample rates.
        g.glideCoefficient = std::max (0.00001, 1.0 - std::exp (-std::log (100.0) / (t * sr)));
    }

    // The attack time constant runs from 2.36 s at rate 0 down to 0.16 s at rate 1, and for the
    // aura from 3.7 s to 0.3 s. The releases are fractions of the attack coefficients and so fall
    // more slowly than they rise.
    g.airEnvAttack = (float) k::clamp (1.0 / ((((1.0 - a.airEnvRate) * 2.2) + 0.16) * sr), 0.000001, 1.0);
    g.airEnvRelease = 0.22f * g.airEnvAttack;
    g.auraEnvAttack = (float) k::clamp (1.0 / ((((1.0 - a.auraEnvRate) * 3.4) + 0.3) * sr), 0.000001, 1.0);
    g.auraEnvRelease = 0.16f * g.auraEnvAttack;

    g.osc1Tune = (float) a.osc1Coarse + a.osc1Fine / 100.0f;
    // Oscillator 2 is tuned relative to oscillator 1, so osc1Tune must be set first. Coarse 12 and
    // fine 5 give 12.05; coarse 7 and fine -10 on top give 18.95.
    g.osc2Tune = (float) a.osc2Coarse + g.osc1Tune + a.osc2Fine / 100.0f;

    g.halfStep = k::pi / sr;
    g.fullStep = k::twoPi / sr;
}

// The macros' pull on filter 1's cutoff and the oscillators' tone, body and edge.
void takeTone (RenderSegment& g) noexcept
{
    const auto halvane = g.halvane, tone = g.tone, depth = g.depth, warmth = g.warmth, air = g.air, space = g.space;

    // The terms add up in octaves, so each control multiplies the cutoff: toneBipolar at 1 with
    // all other terms at zero gives a factor of about 6.3, and a sum of zero leaves the cutoff
    // alone.
    g.cutoffMacro = std::exp2 (2.65f * g.toneBipolar + 1.45f * halvane + 1.4f * k::bipolar (air) - 1.28f * k::bipolar (warmth)
                               + 0.38f * g.depthBipolar + 1.15f * g.fm + 0.45f * g.ht - 1.55f * g.ad - 0.72f * g.lf);
    g.brightA = k::clamp01 (1.18f * tone + 0.94f * air + 0.44f * halvane + 0.16f * depth + 0.36f * g.fm + 0.18f * g.ht - 0.36f * g.ad);
    g.brightB = k::clamp01 (0.62f * (1.0f - tone) + 1.38f * warmth + 0.1f * depth);
    g.brightC = k::clamp01 (2.85f * halvane + 0.18f * depth + 0.12f * space);
}

// Macro amounts and levels of the layers, their normaliser and which of them run.
void takeLayerLevels (RenderSegment& g, const PresetData& a, const ModulationSums& voiceSums, const ModulationSums& sampleSums,
                      const ModulationSums& rawSums) noexcept
{
    const auto motion = g.motion, drift = g.drift, depth = g.depth, halvane = g.halvane, warmth = g.warmth, air = g.air, space = g.space,
               tone = g.tone;

    g.windColourBipolar = k::bipolar (a.windColor);
    g.shimmerTuneBipolar = k::bipolar (a.shimmerTune);
    g.shimmerColourBipolar = k::bipolar (a.shimmerColor);
    g.textureColourBipolar = k::bipolar (a.textureColor);
    g.subShapeBipolar = k::bipolar (a.subShape);
    g.airSquared = std::min (1.0f, air * air);

    // The macros can raise a layer whose own amount is zero: depth and warmth at 0.5 give the sub
    // 0.23. These amounts come first because the levels below multiply by them, and shimmer and
    // texture also read the aura and air texture amounts.
    g.subMacroAmount = k::clamp (0.3f * depth + a.subAmount + 0.16f * warmth, 0.0f, 1.75f);
    g.shimmerMacroAmount = k::clamp (0.24f * halvane + a.shimmerAmount + 0.2f * air + 0.18f * space + 0.08f * depth, 0.0f, 1.75f);
    g.textureMacroAmount = k::clamp (0.16f * air + a.textureAmount + 0.1f * motion + 0.08f * halvane, 0.0f, 1.6f);
    g.auraMacroAmount = k::clamp01 (0.26f * halvane + a.auraAmount + 0.18f * space + 0.12f * motion + 0.08f * drift);
    g.harmonicGlowMacroAmount = k::clamp01 (0.22f * halvane + a.harmonicGlowAmount + 0.14f * warmth + 0.12f * air + 0.08f * space);
    g.airTextureMacroAmount = k::clamp01 (0.22f * air + a.airTextureAmount + 0.1f * space + 0.05f * tone);

    g.noiseOn = a.whiteNoiseMix > 0.0005f || a.pinkNoiseMix > 0.0005f;
    g.subLevel = k::clamp ((0.46f * warmth + 0.46f + 0.42f * depth) * g.subMacroAmount * (1.0f - 0.1f * air) * g.lowFocusGain
                               * (1.42f * a.subFocus + 0.86f),
                           0.0f, 1.85f);

    {
        const auto c = k::clamp (0.52f * g.ht + g.airBody + 0.38f * a.shimmerColor, 0.45f, 2.1f);
        g.shimmerLevel = k::clamp (2.7f * c * (0.34f * air + 0.48f + 0.36f * halvane + 0.3f * space + 0.2f * drift + 0.18f * g.fxGlowAmount)
                                       * g.shimmerMacroAmount * (0.38f * g.auraMacroAmount + 0.82f + 0.3f * g.fxGlowAmount),
                                   0.0f, 1.9f);
    }

    {
        const auto c = k::clamp (1.0f - 0.42f * g.ad + 0.52f * g.fm + 0.36f * a.textureColor, 0.45f, 2.1f);
        g.textureLevel = k::clamp (2.7f * c * (0.34f * g.airSquared + 0.48f + 0.28f * motion + 0.18f * g.halvaneLift) * g.textureMacroAmount
                                       * (0.34f * g.airTextureMacroAmount + 0.84f),
                                   0.0f, 1.9f);
    }

    // The layers are summed as powers next to a fixed 1, so the factor is 1 without layers and
    // falls as they grow. A sub level of 1 alone gives 1 / sqrt (1.49), about 0.82.
    g.layerNormaliser = 1.0f
                        / std::sqrt (1.0f + square (0.7f * g.subLevel) + square (0.68f * g.shimmerLevel) + square (0.9f * g.textureLevel)
                                     + square (0.48f * g.auraMacroAmount) + square (0.4f * g.harmonicGlowMacroAmount)
                                     + square (0.75f * g.airTextureMacroAmount));

    {
        // Short, sustain-less envelopes (plucks) are trimmed a little.
        auto p = a.attack < 0.0f ? 1.0f : std::max (0.0f, 1.0f - a.attack / 0.12f);

        if (a.sustain >= 0.0f)
            p *= std::max (0.0f, 1.0f - a.sustain / 0.45f);

        // An attack of 0.03 and a sustain of 0.225 give p = 0.75 * 0.5 and a trim of 0.955. The
        // trim bottoms out at 0.88 and vanishes once attack reaches 0.12 or sustain 0.45.
        g.pluckTrim = 1.0f - 0.12f * p;
    }

    const auto aura = (size_t) core::auraAmount;

    g.subOn = g.subLevel > 0.0005f;
    g.shimmerOn = g.shimmerLevel > 0.0005f;
    g.textureOn = g.textureLevel > 0.0005f;
    g.airTextureOn = g.airTextureMacroAmount > 0.0005f;
    g.windOn = a.windAmount > 0.0005f;
    // The aura also runs when its own amount is zero but a modulation sum is not, in either
    // direction; otherwise modulation could not bring it in.
    g.auraOn = g.auraMacroAmount > 0.0005f || std::abs (voiceSums[aura]) > 0.0005f || std::abs (sampleSums[aura]) > 0.0005f
               || std::abs (rawSums[aura]) > 0.0005f;
    g.glowOn = g.sparkleAllowed && (g.harmonicGlowMacroAmount > 0.0005f || g.fxGlowAmount > 0.0005f);
    g.layerNoiseOn = g.airTextureOn || g.textureOn || g.windOn;
    // This reads auraOn and glowOn, so it must stay below them. Slow drift starts the wander by
    // itself, while motion depth does so only when one of those two layers can use it.
    g.wanderOn = a.slowDriftAmount > 0.0005f || (g.motionDepth > 0.0005f && (g.auraOn || g.glowOn));
    g.wanderRate = (0.00062f * a.slowDriftAmount + 0.00004f) * k::clamp (0.65f * a.slowDriftAmount + g.motionDepth, 0.2f, 1.0f);
    g.gestureAmount = k::clamp (a.envGestureAmount, -1.0f, 1.0f);
    g.bodyAmount = k::clamp (a.envBodyAmount, -1.0f, 1.0f);
    g.spectralAmount = k::clamp (a.envSpectralAmount, -1.0f, 1.0f);
    // Wind is left out here and counts only toward layerNoiseOn, so wind alone does not start the
    // layer phases.
    g.layerPhasesOn = g.subOn || g.shimmerOn || g.textureOn || g.auraOn || g.airTextureOn || g.glowOn;
}

// The renderer's own three LFOs and two random sources, and the per-sample glide of the matrix sums.
void takeRenderSources (RenderSegment& g, const PresetData& a, double sr) noexcept
{
    const bool lfoEnabled[3] = { a.lfo1Enabled, a.lfo2Enabled, a.lfo3Enabled };
    const float lfoRate[3] = { a.lfo1Rate, a.lfo2Rate, a.lfo3Rate };
    const float lfoDepth[3] = { a.lfo1Depth, a.lfo2Depth, a.lfo3Depth };
    const int lfoShape[3] = { a.lfo1Shape, a.lfo2Shape, a.lfo3Shape };
    const float lfoPhaseOffset[3] = { a.lfo1Phase, a.lfo2Phase, a.lfo3Phase };
    const float lfoSmooth[3] = { a.lfo1Smooth, a.lfo2Smooth, a.lfo3Smooth };
    const float lfoBend[3] = { a.lfo1Bend, a.lfo2Bend, a.lfo3Bend };
    const float lfoBias[3] = { a.lfo1Bias, a.lfo2Bias, a.lfo3Bias };

    for (int i = 0; i < 3; ++i)
    {
        auto& l = g.lfo[i];
        // A source with a depth of almost nothing counts as off, even when its switch is on.
        l.active = lfoEnabled[i] && lfoDepth[i] > 0.0005f;
        l.increment = (double) lfoRate[i] * k::twoPi / sr;
        l.depth = lfoDepth[i];
        l.shape = lfoShape[i];
        l.phaseOffset = (float) (lfoPhaseOffset[i] * k::twoPi);
        const auto smooth = lfoSmooth[i];
        // Smooth 0 gives 0.00134, 0.5 gives 0.00044 and 1 gives 0.00014. Values outside 0..1 need
        // the end branches, because the square would rise again past 1.
        l.smoothing = smooth < 0.0f ? 0.00134f : (smooth > 1.0f ? 0.00014f : 0.00014f + 0.0012f * square (1.0f - smooth));
        l.bend = k::bipolar (lfoBend[i]);
        l.bias = 0.8f * (lfoBias[i] - 0.5f);
    }

    const bool rndEnabled[2] = { a.rnd1Enabled, a.rnd2Enabled };
    const float rndRate[2] = { a.rnd1Rate, a.rnd2Rate };
    const float rndDepth[2] = { a.rnd1Depth, a.rnd2Depth };
    const float rndSmooth[2] = { a.rnd1Smooth, a.rnd2Smooth };
    const float rndBias[2] = { a.rnd1Bias, a.rnd2Bias };

    for (int i = 0; i < 2; ++i)
    {
        auto& r = g.random[i];
        r.active = rndEnabled[i] && rndDepth[i] > 0.0005f;
        // The random sources count in cycles per sample, without the factor of two pi that the
        // LFOs' radian phase needs.
        r.increment = (double) rndRate[i] / sr;
        r.depth = rndDepth[i];
        r.smoothing = k::clamp ((1.0f - rndSmooth[i]) * 0.00082f + 0.00006f, 0.00005f, 0.00095f);
        r.bias = 0.8f * (rndBias[i] - 0.5f);
    }

    // A time constant of 50 ms, about 0.00042 per sample at 48 kHz; the limits only act at
    // unusually low or high sample rates.
    g.sampleSumSmoothing = k::clamp (1.0f - std::exp (-1.0f / (0.05f * (float) sr)), 0.00008f, 0.0016f);
}
} // namespace

// The sample rate must be above zero, as several stages divide by it.
void computeRenderSegment (RenderSegment& g, const PresetData& a, const ModulationSums& voiceSums, const ModulationSums& sampleSums,
                           const ModulationSums& rawSums, double sampleRate) noexcept
{
    g.sr = sampleRate;
    g.toIncrement = k::twoPi / sampleRate;
    g.secondsPerSample = 1.0 / sampleRate;

    takeModeAndMacros (g, a);
    takeFilterCharacter (g, a);
    takeMotionAndBlend (g, a);
    takeDrive (g, a);
    takeVoiceTiming (g, a, sampleRate);
    takeTone (g);
    takeLayerLevels (g, a, voiceSums, sampleSums, rawSums);
    takeRenderSources (g, a, sampleRate);
}
} // namespace halvane
