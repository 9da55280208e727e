/*
 * Adds one buffer's worth of pad audio to whatever the buffer already holds. renderPadVoices lists
 * the active voices, moves audioPad toward the modulated settings and then has
 * computeRenderSegment boil audioPad down to the constants of a RenderSegment, so that order
 * matters. For each sample it fills a RenderSample with the values the voices share, takes the
 * live voices through their stages, adds renderGlintSample and applies the gain and clip stage.
 * LFO, random, drift, glint and gain states are processor members, so they carry on from one call
 * to the next.
 */
#include "EngineInternals.h"
#include "VoiceRendering.h"
#include "EffectsKernels.h"

// The segment renderer: per-segment setup, the processor-wide per-sample values, the voices in order,
// the sparkle glints and the output stage. Writes one mono sample to every channel.

using namespace halvane;
namespace k = halvane::kernels;

namespace
{
// One-pole coefficient for a segment of n samples and a time constant, within the smoothing bounds.
float segmentCoefficient (int numSamples, double sampleRate, float seconds) noexcept
{
    // blockStep takes the time before the sample rate, the reverse of this function's own
    // parameter order, and both are floats that would swap silently.
    return halvane::fx::blockStep (numSamples, seconds, (float) sampleRate);
}

// Bend exponent: 1 / (1 + 3b) above the middle, 1 - 3b below.
float bendValue (float v, float b) noexcept
{
    // Zero and full scale map to themselves under a positive exponent, so only the values between
    // them go through pow.
    if (std::abs (b) > 0.0001f && std::abs (v) > 0.0f && std::abs (v) < 1.0f)
    {
        // The exponents for b and -b are reciprocals, so opposite bends undo each other. With v =
        // 0.5, b = 0.1 gives exponent 0.77 and about 0.59, while b = -0.1 gives exponent 1.3 and
        // about 0.41.
        const auto e = b >= 0.0f ? 1.0f / (1.0f + 3.0f * b) : 1.0f - 3.0f * b;
        return k::signOf (v) * std::pow (std::abs (v), e);
    }

    return v;
}
} // namespace

//==============================================================================
void HalvaneStrellAudioProcessor::computeRenderSegment (RenderSegment& g, int numSamples) const noexcept
{
    const auto& a = audioPad;
    const auto sr = sampleRate;
    g.sr = sr;

    // The clamp protects more than the comparisons below: mode is also the shift count for
    // controlInterval and the argument of the unison cap.
    g.mode = k::clamp (a.performanceMode, 0, 3);
    // Modes 2 and 3 switch sparkle and glow off whatever the settings say. Zeroing the two amounts
    // here also takes the glow's share out of the shimmer level further down.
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
    // The two halves of the tone control are split into non-negative parts, so at most one of
    // toneLift and toneCut is above zero.
    g.toneLift = std::max (0.0f, g.toneBipolar);
    g.toneCut = std::max (0.0f, -g.toneBipolar);
    g.depthBipolar = k::bipolar (g.depth);

    // These values also feed the sub, shimmer, texture, brightness and motion sums, not just the
    // filters. With both filters and the filter envelope off they must be zero, which leaves
    // lowFocusGain at 0.62, airBody at 1 and filterCharacter at 0.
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

    g.lowFocusGain = 0.62f + 1.78f * g.lf;
    g.airBody = 1.0f + 0.28f * g.ht - 0.9f * g.ad;
    g.filterCharacter = 0.24f * g.ht + 0.52f * g.fm + 0.18f * g.lf;

    const auto motion = g.motion, drift = g.drift, depth = g.depth, halvane = g.halvane, warmth = g.warmth,
               air = g.air, space = g.space, tone = g.tone;

    g.driftMix = k::clamp01 (0.34f * a.internalMotion1 + 0.42f * a.slowDriftAmount + 0.3f * a.internalMotion2
                             + 0.34f * a.internalMotion3);
    // driftMix and filterCharacter must be ready before this sum. The motion control scales both
    // of their weights, so it strengthens them as well as adding its own share.
    g.motionDepth = k::clamp01 (0.56f * motion + 0.48f * drift + 0.34f * drift * motion
                                + (0.46f * motion + 0.42f + 0.24f * drift) * g.driftMix
                                + (0.36f * motion + 0.28f) * g.filterCharacter);
    g.spreadCents = k::clamp (24.0f * depth + a.unisonSpread + 24.0f * g.width + 22.0f * drift + 8.0f * motion,
                              0.0f, 48.0f);

    {
        const auto x = a.oscMix;

        if (x < 0.0f)
            g.oscBlend = 0.0f;
        else if (x > 1.0f)
            g.oscBlend = 1.0f;
        else
        {
            auto m = 0.34f * depth + 0.3f * halvane + 0.1f * g.toneBipolar;

            if (warmth > 0.0f)
                m -= 0.16f * warmth;

            // The factor 4x(1 - x) is 1 at the middle and 0 at both ends, so the macros can shift
            // a mix but never disturb a pure single oscillator. With x, depth, halvane and warmth
            // all 0.5 and toneBipolar 0, m is 0.17 + 0.15 - 0.08 = 0.24 and the blend becomes
            // 0.74.
            g.oscBlend = k::clamp01 (x + 4.0f * x * (1.0f - x) * m);
        }
    }

    // The sum is limited to 5 and then divided by 5, so driveAmount stays within 0 to 1 and every
    // drive value derived from it has a fixed range.
    g.driveAmount = k::clamp (0.18f * halvane + a.filter1Drive + 0.12f * warmth + 0.12f * g.toneLift + 0.06f * depth,
                              0.0f, 5.0f) / 5.0f;
    g.driveBlend = 0.65f * g.driveAmount;
    g.driveGain = 1.0f + 1.15f * g.driveAmount;
    // Dividing by the curve's value at driveGain makes an input of 1 come out as 1 again, so more
    // drive changes the shape more than the peak. driveGain is at least 1, which keeps the divisor
    // away from zero.
    g.driveNorm = 1.0f / k::fastTanh (g.driveGain);
    g.filterDriveGain = 1.0f + 0.35f * g.driveAmount;
    g.filterDriveBlend = 0.45f * g.driveAmount;
    g.driveCompensation = 1.0f - 0.14f * g.driveAmount;

    {
        const auto d = a.filter2Drive / 5.0f;

        // The two outer cases equal the linear formula at d = 0 and d = 1 (1 + 1.35 = 2.35, and
        // 0.58), so there is no step at either limit. Change the constants in both places
        // together.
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
    }

    g.filter1MaxResonance = maxResonanceForModel (a.filter1Model);
    g.filter2MaxResonance = maxResonanceForModel (a.filter2Model);

    g.windColourBipolar = k::bipolar (a.windColor);
    g.shimmerTuneBipolar = k::bipolar (a.shimmerTune);
    g.shimmerColourBipolar = k::bipolar (a.shimmerColor);
    g.textureColourBipolar = k::bipolar (a.textureColor);
    g.subShapeBipolar = k::bipolar (a.subShape);
    g.airSquared = std::min (1.0f, air * air);

    g.subMacroAmount = k::clamp (0.3f * depth + a.subAmount + 0.16f * warmth, 0.0f, 1.75f);
    g.shimmerMacroAmount = k::clamp (0.24f * halvane + a.shimmerAmount + 0.2f * air + 0.18f * space + 0.08f * depth,
                                     0.0f, 1.75f);
    g.textureMacroAmount = k::clamp (0.16f * air + a.textureAmount + 0.1f * motion + 0.08f * halvane, 0.0f, 1.6f);
    g.auraMacroAmount = k::clamp01 (0.26f * halvane + a.auraAmount + 0.18f * space + 0.12f * motion + 0.08f * drift);
    g.harmonicGlowMacroAmount = k::clamp01 (0.22f * halvane + a.harmonicGlowAmount + 0.14f * warmth + 0.12f * air
                                            + 0.08f * space);
    g.airTextureMacroAmount = k::clamp01 (0.22f * air + a.airTextureAmount + 0.1f * space + 0.05f * tone);

    // A count below 1 still yields one voice; larger counts stop at the cap for the current mode.
    g.unisonCount = a.unisonVoices < 1 ? 1 : std::min (a.unisonVoices, getPerformanceUnisonCap (g.mode));
    // Gives 4, 8, 16 or 32 samples for modes 0 to 3. It has to stay a power of two, because
    // controlTick is found with a bit mask.
    g.controlInterval = 4 << g.mode;
    // Each control step covers the distance that controlInterval single-sample steps of 0.00115
    // would cover, so the speed of smoothing does not depend on the mode. An interval of 4 gives
    // about 0.0046 and one of 32 about 0.036.
    g.incrementSmoothing = 1.0 - std::pow (0.99885, (double) g.controlInterval);
    g.cutoffSmoothing = 1.0f - std::pow (0.99885f, (float) g.controlInterval);
    g.resonanceSmoothing = 1.0f - std::pow (0.999f, (float) g.controlInterval);

    // A coefficient of 1 reaches the target in one step, which is the result when glide is off or
    // its time is practically zero.
    g.glideCoefficient = 1.0;

    if (a.glideEnabled && a.glideTime > 0.0001f)
    {
        const auto t = (double) std::min (a.glideTime, 2.0f);
        // Dividing ln 100 by the glide length in samples leaves 1 percent of the distance after t
        // seconds of per-sample steps. For 0.5 s at 48 kHz the coefficient is about 0.00019. The
        // lower bound keeps the glide moving at very high sample rates.
        g.glideCoefficient = std::max (0.00001, 1.0 - std::exp (-std::log (100.0) / (t * sr)));
    }

    // A rate of 1 gives a time constant of 0.16 s and a rate of 0 gives 2.36 s. The release step
    // is 0.22 of the attack step, so it runs about 4.5 times slower.
    g.airEnvAttack = (float) k::clamp (1.0 / ((((1.0 - a.airEnvRate) * 2.2) + 0.16) * sr), 0.000001, 1.0);
    g.airEnvRelease = 0.22f * g.airEnvAttack;
    // Same scheme with longer times, from 0.3 s at rate 1 to 3.7 s at rate 0, and a release about
    // six times slower than the attack.
    g.auraEnvAttack = (float) k::clamp (1.0 / ((((1.0 - a.auraEnvRate) * 3.4) + 0.3) * sr), 0.000001, 1.0);
    g.auraEnvRelease = 0.16f * g.auraEnvAttack;

    g.osc1Tune = (float) a.osc1Coarse + a.osc1Fine / 100.0f;
    // The second tuning is an interval on top of the first, so retuning oscillator 1 moves both.
    // With osc1 at 12 coarse and 50 fine (12.5), an osc2 coarse of 7 gives 19.5.
    g.osc2Tune = (float) a.osc2Coarse + g.osc1Tune + a.osc2Fine / 100.0f;
    // The terms add up in octaves and become one factor: a total of +1 doubles the cutoff, -1
    // halves it and 0 leaves it alone.
    g.cutoffMacro = std::exp2 (2.65f * g.toneBipolar + 1.45f * halvane + 1.4f * k::bipolar (air)
                               - 1.28f * k::bipolar (warmth) + 0.38f * g.depthBipolar + 1.15f * g.fm + 0.45f * g.ht
                               - 1.55f * g.ad - 0.72f * g.lf);
    g.brightA = k::clamp01 (1.18f * tone + 0.94f * air + 0.44f * halvane + 0.16f * depth + 0.36f * g.fm + 0.18f * g.ht
                            - 0.36f * g.ad);
    g.brightB = k::clamp01 (0.62f * (1.0f - tone) + 1.38f * warmth + 0.1f * depth);
    g.brightC = k::clamp01 (2.85f * halvane + 0.18f * depth + 0.12f * space);

    g.noiseOn = a.whiteNoiseMix > 0.0005f || a.pinkNoiseMix > 0.0005f;
    g.subLevel = k::clamp ((0.46f * warmth + 0.46f + 0.42f * depth) * g.subMacroAmount * (1.0f - 0.1f * air)
                               * g.lowFocusGain * (1.42f * a.subFocus + 0.86f),
                           0.0f, 1.85f);

    {
        // The colour factor has its own limits before the level is limited, so harmonic tracking
        // and shimmer colour can neither silence the layer nor take up the whole range by
        // themselves.
        const auto c = k::clamp (0.52f * g.ht + g.airBody + 0.38f * a.shimmerColor, 0.45f, 2.1f);
        g.shimmerLevel = k::clamp (2.7f * c
                                       * (0.34f * air + 0.48f + 0.36f * halvane + 0.3f * space + 0.2f * drift
                                          + 0.18f * g.fxGlowAmount)
                                       * g.shimmerMacroAmount * (0.38f * g.auraMacroAmount + 0.82f + 0.3f * g.fxGlowAmount),
                                   0.0f, 1.9f);
    }

    {
        const auto c = k::clamp (1.0f - 0.42f * g.ad + 0.52f * g.fm + 0.36f * a.textureColor, 0.45f, 2.1f);
        g.textureLevel = k::clamp (2.7f * c * (0.34f * g.airSquared + 0.48f + 0.28f * motion + 0.18f * g.halvaneLift)
                                       * g.textureMacroAmount * (0.34f * g.airTextureMacroAmount + 0.84f),
                                   0.0f, 1.9f);
    }

    const auto sq = [] (float x) { return x * x; };
    // Weighted layer levels are combined as a sum of squares, as for unrelated signals, and the
    // leading 1 stands for the main sound. The result is therefore never above 1 and the root
    // never zero. A sub level of 1 alone gives 1 / sqrt(1.49), about 0.82.
    g.layerNormaliser = 1.0f / std::sqrt (1.0f + sq (0.7f * g.subLevel) + sq (0.68f * g.shimmerLevel)
                                          + sq (0.9f * g.textureLevel) + sq (0.48f * g.auraMacroAmount)
                                          + sq (0.4f * g.harmonicGlowMacroAmount) + sq (0.75f * g.airTextureMacroAmount));

    {
        auto p = a.attack < 0.0f ? 1.0f : std::max (0.0f, 1.0f - a.attack / 0.12f);

        if (a.sustain >= 0.0f)
            p *= std::max (0.0f, 1.0f - a.sustain / 0.45f);

        // Trims up to 12 percent from short, percussive envelopes. Attack 0 with sustain 0 gives
        // 0.88; attack 0.06 with sustain 0.225 gives p = 0.25 and 0.97; an attack of 0.12 or a
        // sustain of 0.45 and above leaves the gain at 1.
        g.pluckTrim = 1.0f - 0.12f * p;
    }

    // Levels under 0.0005 count as off, so a layer nobody would hear costs no work per sample.
    g.subOn = g.subLevel > 0.0005f;
    g.shimmerOn = g.shimmerLevel > 0.0005f;
    g.textureOn = g.textureLevel > 0.0005f;
    g.airTextureOn = g.airTextureMacroAmount > 0.0005f;
    g.windOn = a.windAmount > 0.0005f;
    // The aura can also be driven by modulation target 9 while its own amount is zero. All three
    // sums are checked so that the layer keeps running until that modulation has settled in each
    // of them.
    g.auraOn = g.auraMacroAmount > 0.0005f || std::abs (modulationSums[9]) > 0.0005f
               || std::abs (modulationSampleSums[9]) > 0.0005f || std::abs (modulationRawSums[9]) > 0.0005f;
    g.glowOn = g.sparkleAllowed && (g.harmonicGlowMacroAmount > 0.0005f || g.fxGlowAmount > 0.0005f);
    g.layerNoiseOn = g.airTextureOn || g.textureOn || g.windOn;
    // Relies on auraOn and glowOn, so it has to come after both.
    g.wanderOn = a.slowDriftAmount > 0.0005f || (g.motionDepth > 0.0005f && (g.auraOn || g.glowOn));
    g.layerPhasesOn = g.subOn || g.shimmerOn || g.textureOn || g.auraOn || g.airTextureOn || g.glowOn;

    g.halfStep = k::pi / sr;
    g.fullStep = k::twoPi / sr;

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
        l.active = lfoEnabled[i] && lfoDepth[i] > 0.0005f;
        l.increment = (double) lfoRate[i] * k::twoPi / sr;
        l.depth = lfoDepth[i];
        l.shape = lfoShape[i];
        // The setting is a fraction of a turn; it becomes radians because the LFO phase is kept in
        // radians.
        l.phaseOffset = (float) (lfoPhaseOffset[i] * k::twoPi);
        const auto smooth = lfoSmooth[i];
        // The outer cases match the curve at 0 and 1, so out-of-range settings simply hold the end
        // values. A setting of 0.5 gives 0.00014 + 0.0012 * 0.25 = 0.00044, which is a slower
        // follower than the 0.00134 at 0.
        l.smoothing = smooth < 0.0f ? 0.00134f
                                    : (smooth > 1.0f ? 0.00014f : 0.00014f + 0.0012f * sq (1.0f - smooth));
        l.bend = k::bipolar (lfoBend[i]);
        // A setting of 0.5 means no bias; 0 and 1 shift the wave by -0.4 and +0.4.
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
        // Counted in cycles per sample rather than radians, because the random phase wraps at 1.
        r.increment = (double) rndRate[i] / sr;
        r.depth = rndDepth[i];
        r.smoothing = k::clamp ((1.0f - rndSmooth[i]) * 0.00082f + 0.00006f, 0.00005f, 0.00095f);
        r.bias = 0.8f * (rndBias[i] - 0.5f);
    }

    // A 50 ms time constant, about 0.00042 at 48 kHz. The bounds only take effect below roughly
    // 12.5 kHz and above 250 kHz.
    g.sampleSumSmoothing = k::clamp (1.0f - std::exp (-1.0f / (0.05f * (float) sr)), 0.00008f, 0.0016f);

    juce::ignoreUnused (numSamples);
}

//==============================================================================
void HalvaneStrellAudioProcessor::renderPadVoices (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const auto sr = sampleRate;

    // Voice list and loudness normalisation.
    PadVoice* list[numVoices];
    int listed = 0;
    float weight = 0.0f;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        list[listed++] = &v;
        const auto gain = k::clamp01 (v.smoothedGain);
        // A held voice counts in full, while a released one counts by the square of its gain, so
        // its weight fades along with its power. Two held voices and a tail at gain 0.5 give 2.25.
        weight += (v.gate && ! v.released) ? 1.0f : gain * gain;
    }

    // One voice or less needs no reduction. A weight of 2.25 gives 1 / sqrt(1.775), about 0.75;
    // the 0.62 makes the reduction milder than a full power correction.
    const auto normTarget = weight > 1.0f ? 1.0f / std::sqrt ((weight - 1.0f) * 0.62f + 1.0f) : 1.0f;
    // The gain drops with a 6 ms constant so that a new chord is tamed quickly, and recovers over
    // 90 ms so that ending notes do not make the level jump up.
    const auto normFall = (float) (1.0 - std::exp (-1.0 / (0.006 * sr)));
    const auto normRise = (float) (1.0 - std::exp (-1.0 / (0.09 * sr)));

    // The segment's modulated copy; the audio-side record glides toward it while voices sound.
    {
        // Modulation and the performance policy work on a local copy, so currentPad keeps its
        // plain values and modulation cannot pile up from one segment to the next. The policy runs
        // second and so sees the modulated values.
        auto modulated = currentPad;
        applyExpandedMatrixTargetModulation (modulated, modulationSums);
        applyPerformanceCpuPolicyToPad (modulated);
        keepAudioSideStrings (modulated, audioPad);

        // Gliding needs an initialised record to start from and a voice to hear it. Otherwise the
        // record jumps to its target, so the first note after silence starts on the current
        // settings.
        if (audioPadInitialised && listed > 0)
        {
            // The steps are worked out from the segment length, so MIDI events that cut the audio
            // into short pieces do not change how long a glide takes.
            smoothPresetDataForAudio (audioPad, modulated, segmentCoefficient (numSamples, sr, 0.26f),
                                      segmentCoefficient (numSamples, sr, 0.36f),
                                      segmentCoefficient (numSamples, sr, 0.30f),
                                      segmentCoefficient (numSamples, sr, 0.36f));
        }
        else
        {
            audioPad = modulated;
            audioPadInitialised = true;
        }
    }

    const auto& a = audioPad;

    if (k::clamp (a.performanceMode, 0, 3) >= 2)
        glintTarget = 0.0f;

    // Leaving here holds the LFO, random, drift and gain states where they are; audioPad has
    // already been updated for the next note.
    if (listed == 0 && glintLevel <= 0.00001f && glintTarget <= 0.00001f)
        return;

    RenderSegment g;
    computeRenderSegment (g, numSamples);

    // Noise filter cutoff follows the record once per segment.
    {
        const auto target = k::clamp (a.noiseFilterCutoff, 20.0f, 20000.0f);
        const auto span = 0.08 * sr;
        // An 80 ms follower scaled by segment length: 480 samples at 48 kHz give 1 - exp(-0.125),
        // about 0.12. The span test avoids dividing by a vanishing number, and the 0.001 floor
        // keeps very short segments moving.
        const auto coefficient = (float) std::max (0.001, 1.0 - std::exp (span <= 1.0 ? -(double) numSamples
                                                                                      : -(double) numSamples / span));
        noiseFilterCutoff += (target - noiseFilterCutoff) * coefficient;
        noiseFilterCutoff = k::clamp (noiseFilterCutoff, 20.0f, 20000.0f);
        // Only the value handed to the filter is limited by the sample rate; the stored cutoff
        // keeps the 20 to 20000 range and goes on following the setting.
        noiseFilter.setCutoffFrequency (k::cutoffBelowNyquist (noiseFilterCutoff, sr));
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    RenderSample s;

    for (int i = 0; i < numSamples; ++i)
    {
        // Noise shared by every voice.
        s.noiseSample = g.noiseOn ? 0.28f * getNextHalvaneNoiseSample (a) : 0.0f;
        s.windNoiseSample = g.windOn ? getNextPinkNoiseSample() : 0.0f;

        // Render LFOs.
        for (int l = 0; l < 3; ++l)
        {
            const auto& lfo = g.lfo[l];
            auto& value = renderLfoValue[l];

            if (! lfo.active)
            {
                // An idle LFO keeps its phase while its value sinks toward zero, so switching it
                // on again starts from near zero and not from an old level.
                value += (0.0f - value) * 0.04f;
                continue;
            }

            // The offset goes into a copy, so the stored phase advances without it and the offset
            // is never added twice. A single subtraction is enough as long as phase and offset are
            // each under one turn.
            auto p = renderLfoPhase[l] + (double) lfo.phaseOffset;
            if (p >= k::twoPi)
                p -= k::twoPi;

            const auto x = (float) (p / k::twoPi);
            auto v = k::clamp (k::lfoWave (lfo.shape, p, x), -1.0f, 1.0f);
            // Bending comes before the bias because the curve is symmetrical around zero. The bias
            // then moves the finished shape, and anything pushed past 1 is cut: 0.8 with a bias of
            // 0.4 becomes 1.
            v = bendValue (v, lfo.bend);
            v = k::clamp (v + lfo.bias, -1.0f, 1.0f);
            value += (v - value) * lfo.smoothing;
            renderLfoPhase[l] = k::advancePhase (renderLfoPhase[l], lfo.increment);
        }

        s.lfo1Out = g.lfo[0].active ? renderLfoValue[0] : 0.0f;
        s.lfo2Out = g.lfo[1].active ? renderLfoValue[1] : 0.0f;
        // LFO 3 is scaled by twice its depth here because it goes straight into the shared
        // modulation mixes. LFOs 1 and 2 are passed on without their depth.
        s.lfo3Out = g.lfo[2].active ? 2.0f * g.lfo[2].depth * renderLfoValue[2] : 0.0f;

        // Render random sources; both draw from one state, source 1 first.
        float rndOut[2] {};

        for (int r = 0; r < 2; ++r)
        {
            const auto& source = g.random[r];

            if (! source.active)
            {
                // An idle source draws no random number, so it does not alter the sequence the
                // other source sees. Clearing the step makes it start from zero when it returns.
                renderRandomStep[r] = 0.0f;
                renderRandomValue[r] += (0.0f - renderRandomValue[r]) * 0.01f;
                continue;
            }

            renderRandomPhase[r] += source.increment;

            if (renderRandomPhase[r] >= 1.0)
            {
                // Removing the whole part keeps the phase below 1 even if the increment spans more
                // than a cycle. A new step is drawn once per wrap, and the smoothing below turns
                // the staircase into ramps.
                renderRandomPhase[r] -= std::floor (renderRandomPhase[r]);
                renderRandomStep[r] = k::clamp (k::nextUniform (renderRandomState) + source.bias, -1.0f, 1.0f);
            }

            renderRandomValue[r] += (renderRandomStep[r] - renderRandomValue[r]) * source.smoothing;
            rndOut[r] = 2.0f * source.depth * renderRandomValue[r];
        }

        s.rnd1Out = rndOut[0];
        s.rnd2Out = rndOut[1];

        // Four differently weighted mixes of the same three sources. With LFO 3 and random 1 at
        // 0.5 and random 2 at -0.5, modA is 0.5 + 0.39 - 0.32 = 0.57.
        s.modA = k::clamp (s.lfo3Out + 0.78f * s.rnd1Out + 0.64f * s.rnd2Out, -1.0f, 1.0f);
        s.modB = k::clamp (0.82f * s.lfo3Out + 0.5f * s.rnd1Out + 0.42f * s.rnd2Out, -1.0f, 1.0f);
        s.modC = k::clamp (0.95f * s.lfo3Out + 0.72f * s.rnd1Out + 0.58f * s.rnd2Out, -1.0f, 1.0f);
        s.modD = k::clamp (0.48f * s.lfo3Out + 0.32f * s.rnd1Out + 0.26f * s.rnd2Out, -1.0f, 1.0f);
        s.modAbs = std::abs (s.modA);

        // Per-sample smoothing of the listed matrix targets.
        for (int t = 0; t < activeModulationTargetCount; ++t)
        {
            const auto target = activeModulationTargets[t];

            // Target 0 and indices outside the table are skipped, as they would address no usable
            // sum.
            if (target <= 0 || target >= numModulationTargets)
                continue;

            auto& sum = modulationSampleSums[(size_t) target];
            const auto goal = modulationSums[(size_t) target];
            sum += (goal - sum) * g.sampleSumSmoothing;

            // The follower only approaches zero, so a tiny remainder is set to exactly zero once
            // the goal is zero too.
            if (std::abs (sum) < 0.000001f && std::abs (goal) < 0.000001f)
                sum = 0.0f;
        }

        for (int t = 1; t <= 13; ++t)
            s.s[t] = modulationSampleSums[(size_t) t];

        s.halvaneClamped = k::clamp01 (g.halvane);
        // The matrix adds at most 0.72 of its sum to the set value: a tone of 0.5 with a sum of
        // 0.5 becomes 0.86.
        s.toneMod = k::clamp01 (0.72f * s.s[1] + g.tone);
        s.airMod = k::clamp01 (0.72f * s.s[6] + g.air);
        s.spaceMod = k::clamp01 (0.72f * s.s[5] + g.space);
        s.sparkleMod = k::clamp01 (0.72f * s.s[13] + g.fxSparkleAmount);

        // Drift oscillator.
        {
            float h = 0.0f;

            if (g.motionDepth > 0.0005f || s.modAbs > 0.0005f)
            {
                // The weights are in hertz: full motion alone adds 0.105 Hz, about one cycle in
                // ten seconds.
                driftPhase += k::twoPi
                              * (0.105 * g.motion + 0.2 * g.drift + 0.15 * g.fm + 0.24 * a.slowDriftAmount
                                 + 0.14 * a.internalMotion2 + 0.1 * a.internalMotion3 + 0.28 * s.modAbs)
                              / sr;
                // The second sine below reads 0.37 times this phase, so a plain wrap at two pi
                // would make it jump. That is why this phase has its own folding and does not use
                // advancePhase.
                driftPhase = k::foldFreePhase (driftPhase);

                h = (0.36f * g.drift + 0.24f * g.motion + 0.32f * g.fm + 0.38f * a.slowDriftAmount
                     + 0.28f * a.internalMotion1 + 0.24f * a.internalMotion2 + 0.24f * a.internalMotion3
                     + 0.4f * s.modAbs)
                        * (0.68f * k::fastSine (driftPhase) + 0.32f * k::fastSine (0.37 * driftPhase + 1.4))
                    + 0.38f * s.modA;
            }
            else
            {
                driftPhase = k::foldFreePhase (driftPhase);
            }

            // Sums 2 and 3 are added even when the oscillator is resting, so the matrix can move
            // the drift on its own.
            s.driftLfo = k::clamp (0.38f * s.s[2] + h + 0.28f * s.s[3], -1.25f, 1.25f);
        }

        s.sparkleMixLevel = k::clamp01 ((0.32f * s.airMod + 0.72f + 1.18f * a.sparkleMix) * s.sparkleMod);
        // Counting starts at 0 with each call, so the first sample of a segment is always a tick
        // and new settings reach the voices at once. An interval of 4 ticks at samples 0, 4, 8 and
        // so on.
        s.controlTick = (i & (g.controlInterval - 1)) == 0;

        // Voices, in list order, in stages: every voice's control step, the oscillators of all of them, each
        // voice's first sources, the aura, glow and air layers of all of them, then the rest of each voice's
        // path. A voice's steps touch only that voice and run in their own order (the deferred starts'
        // random draws keep their order among the control steps), and the mix is summed in list order, so
        // this is the same as taking each voice from start to end in turn.
        auto mixSum = 0.0f;
        auto anyAudible = false;
        PadVoice* live[numVoices];
        VoiceControlOutputs controls[numVoices];
        int liveCount = 0;

        for (int n = 0; n < listed; ++n)
        {
            auto& voice = *list[n];

            // The list was made before the first sample, so a voice that has ended since then is
            // still in it and must be passed over.
            if (! voice.active)
                continue;

            // The slot is cleared each time because a voice that is turned away leaves liveCount
            // unchanged, and the next voice then uses the same slot.
            controls[liveCount] = {};

            // Live voices are packed without gaps, so index n means the same voice in live,
            // controls, the oscillator arrays, sources and the layer arrays.
            if (renderVoiceControl (voice, g, s, controls[liveCount]))
                live[liveCount++] = &voice;
        }

        if (liveCount > 0)
        {
            float osc1[numVoices], osc2[numVoices];
            renderVoiceOscillators (live, controls, liveCount, g, s, osc1, osc2);

            VoiceSources sources[numVoices];

            for (int n = 0; n < liveCount; ++n)
                renderVoiceSources (*live[n], g, s, controls[n], osc1[n], osc2[n], sources[n], anyAudible);

            float aura[numVoices], glow[numVoices], airTexture[numVoices];
            renderBatchedLayers (live, liveCount, g, s, aura, glow, airTexture);

            for (int n = 0; n < liveCount; ++n)
                finishVoiceSignal (*live[n], g, controls[n], sources[n], aura[n], glow[n], airTexture[n], mixSum);
        }

        // Comes after the voice stages because it needs anyAudible, and before the output stage so
        // that glints share its gain and clipping.
        mixSum += renderGlintSample (g, s, anyAudible);

        // Output stage.
        const auto coefficient = normTarget < normalisationGain ? normFall : normRise;
        normalisationGain = k::clamp01 (normalisationGain + (normTarget - normalisationGain) * coefficient);

        auto x = (0.025f * g.depthBipolar + 1.0f + 0.018f * g.space) * g.driveCompensation * mixSum * normalisationGain;

        // Switching the clipper fades between straight and clipped signal over some hundreds of
        // samples, which avoids a click.
        softClipMix = k::clamp01 (softClipMix + ((a.softClipEnabled ? 1.0f : 0.0f) - softClipMix) * 0.0018f);

        float y = 0.0f;

        // A NaN or infinite mix gives silence for this sample; x feeds no stored state here, so
        // the next sample is unaffected.
        if (std::isfinite (x))
        {
            x = k::clamp (x, -4.0f, 4.0f);
            const auto ax = std::abs (x);
            // Straight up to 0.98, then a tanh curve that leaves the knee at the same slope and
            // levels off at 1.25. An input of 1.25 comes out near 1.19.
            const auto clipped = ax <= 0.98f ? x : k::signOf (x) * (0.98f + 0.27f * k::fastTanh ((ax - 0.98f) / 0.27f));
            y = x + (clipped - x) * softClipMix;
        }

        const auto engineGain = k::clamp (a.engineGain, 0.0f, 2.0f);
        // The gain falls three times faster than it rises.
        engineGainInUse += (engineGain - engineGainInUse) * (engineGainInUse > engineGain ? 0.0045f : 0.0015f);

        // Snaps to true zero, which the follower alone would only approach.
        if (engineGain <= 0.000001f && engineGainInUse < 0.000001f)
            engineGainInUse = 0.0f;

        const auto out = y * engineGainInUse * 1.18f;

        if (numChannels == 1)
        {
            // A single channel receives 1.414 times the sample, about 3 dB more than each channel
            // gets in the other branch.
            channels[0][i] += (out + out) * 0.7071f;
        }
        else
        {
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] += out;
        }
    }
}

//==============================================================================
float HalvaneStrellAudioProcessor::renderGlintSample (const RenderSegment& g, const RenderSample& s, bool anyAudible) noexcept
{
    const auto& a = audioPad;
    const auto sr = g.sr;

    if (! anyAudible)
    {
        glintTarget = 0.0f;
        // Holds back the next glint for at least 0.1 s of audible sound, 4800 samples at 48 kHz,
        // so one cannot fire on the first sample of a new note.
        glintCountdown = std::max (glintCountdown, (int) (0.1 * sr));
        return 0.0f;
    }

    if (s.sparkleMixLevel > 0.001f)
    {
        auto expired = glintCountdown <= 0;

        // Counts down only while sparkle is above its threshold; with sparkle off the remaining
        // wait is kept.
        if (! expired)
            expired = --glintCountdown == 0;

        if (expired)
        {
            const auto d = s.sparkleMixLevel;
            const auto d3 = d * d * d;
            const auto r1 = std::abs (k::nextUniform (auxNoiseState));
            const auto base = 4.8f - 1.6f * d;
            const auto rate = (0.2f * s.s[2] + g.motion + 0.9f * a.sparkleMotion) * d3 * 0.85f + (5.6f * d3 + 0.12f)
                              + 0.5f * g.drift * d3;
            // A high r1 shortens the wait and also makes a glint more likely below. With d = 1 and
            // the motion, drift and matrix terms at zero, rate is 5.72 and the wait runs from 0.56
            // s at r1 = 0 to 0.20 s at r1 = 1.
            const auto interval = sr / (double) rate * (double) (base + (1.15f - base) * r1);
            // The wait is never below 0.24 s, which also covers a negative rate, so the 0.20 s
            // above becomes 0.24 s.
            const auto countdown = std::max (interval, 0.24 * sr);
            // A zero rate gives infinity and a huge wait would not fit an int; converting either
            // one would be undefined, hence the test and the cap.
            glintCountdown = std::isfinite (countdown) ? (int) std::min (countdown, 2147483647.0) : (int) (0.24 * sr);

            // At d = 1 the limit is 0.54, and it rises to 0.82 as d falls. The previous glint must
            // have nearly faded, since all glints share one oscillator. If the test fails, the new
            // wait still runs.
            if (r1 > 0.82f - 0.28f * d3 && glintLevel < 0.006f)
            {
                const auto r2 = k::nextUniform (auxNoiseState);
                const auto previous = glintIncrement;
                auto increment = ((double) std::abs (r2) * (1200.0 * s.airMod + 1050.0 + 850.0 * a.sparkleColor)
                                  + 1500.0 * a.sparkleColor + 720.0)
                                 * k::twoPi / sr;

                // Later glints move just 1.8 percent of the way to the newly drawn frequency, so
                // neighbours stay close in pitch. The first one takes its frequency directly.
                if (previous > 0.0)
                    increment = previous + (increment - previous) * 0.018;

                glintIncrement = increment;

                const auto r3 = k::nextUniform (auxNoiseState);
                glintTarget = k::clamp ((0.024f * a.sparkleMix + 0.01f + 0.012f * std::abs (r3)) * d, 0.0f, 0.045f);
            }
        }

        if (glintTarget > 0.00001f)
            glintLevel += (glintTarget - glintLevel) * (glintTarget > glintLevel ? 0.00055f : 0.00032f);
    }
    else
    {
        glintTarget = 0.0f;
    }

    // This branch and the follower above exclude each other, so the level takes at most one step
    // per sample. Once it has died away, the phase and the noise draw stop as well.
    if (glintTarget <= 0.00001f)
    {
        if (glintLevel <= 0.00001f)
            return 0.0f;

        glintLevel += (glintTarget - glintLevel) * 0.00032f;

        if (glintLevel < 0.00001f)
            glintLevel = 0.0f;
    }

    glintPhase = k::advancePhase (glintPhase, (0.0035 * s.driftLfo + 1.0 + 0.006 * a.sparkleMotion) * glintIncrement);
    glintNoise += (k::nextUniform (auxNoiseState) - glintNoise) * 0.006f;

    const auto value = (0.004f * glintNoise + 0.72f * k::fastSine (glintPhase)
                        + 0.12f * k::fastSine (2.0 * glintPhase + 0.7))
                       * glintLevel * 0.44f * 0.70710677f;

    // The target itself shrinks on each sample, so the level rises toward it and then follows it
    // down. The factor lies between 0.999 and 0.9997; at 0.999 the target halves in about 693
    // samples, and more space or sparkle makes the tail longer.
    glintTarget *= 0.999f + 0.00045f * s.spaceMod + 0.00025f * s.sparkleMixLevel;
    return value;
}
