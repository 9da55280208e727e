/*
 * Stamps one of twenty fixed characters onto a preset and estimates where its first filter ends
 * up. applyProfessionalPresetIdentity clamps the index, empties the modulation matrix, then passes
 * the same table row and index to helpers that each fill their own group of fields. Broad choices
 * come from the tables, while finer amounts come from remainders of the index, so no random source
 * is involved. The cutoff estimate stands apart from the tables: it reads the finished preset
 * fields and changes nothing.
 */
#include "processor/library/FactoryBank.h"

#include <algorithm>
#include <cmath>

// Every value here is single-precision arithmetic in the grouping written, so that the bank is the
// same on every machine, bit for bit. Keep the order of operations when editing a formula.

namespace halvane::factory
{
namespace
{
//==============================================================================
// The identity records: oscillator pairing, filter topology, unison, layer and effect families.
struct ProfessionalIdentity
{
    // Wave 3 is the only value that can switch on pulse-width modulation in
    // applyIdentityOscillators.
    int osc1Wave;
    int osc2Wave;
    int osc2Coarse;
    float osc2Fine;
    float osc1Shape;
    float osc2Shape;
    float oscMix;
    int filter1Mode;
    int filter1Model;
    int filter1Slope;
    int filter2Mode; // -1: filter 2 off
    // Copied even when filter 2 is off; the rows with filter2Mode -1 all use routing 0.
    int filterRouting;
    int unisonVoices;
    float unisonSpread;
    // Row of layerFamilies, so it must stay within 0..7.
    int layerFamily;
    // Row of effectFamilies (0..5); it also shifts the choice of delay time.
    int effectFamily;
};

// A row's position matters as much as its contents, because the index feeds the remainder formulas
// and musicalMotionTargets. Moving a row therefore changes its sound, and adding one means
// extending that target table and both 0..19 clamps.
constexpr ProfessionalIdentity professionalIdentities[20] = {
    { 0, 1, 0, 0.0f, 0.18f, 0.72f, 0.34f, 0, 0, 1, -1, 0, 4, 11.0f, 0, 0 },
    { 2, 0, 7, 2.0f, 0.76f, 0.22f, 0.58f, 1, 2, 0, 0, 1, 2, 3.0f, 1, 1 },
    { 1, 3, 12, -3.0f, 0.42f, 0.84f, 0.46f, 0, 1, 1, 1, 2, 6, 18.0f, 2, 2 },
    { 4, 2, 5, 0.0f, 0.88f, 0.36f, 0.64f, 2, 0, 0, -1, 0, 1, 0.0f, 3, 3 },
    { 3, 1, -12, 4.0f, 0.28f, 0.62f, 0.27f, 0, 2, 1, 3, 1, 8, 24.0f, 4, 4 },
    { 0, 4, 19, -2.0f, 0.64f, 0.91f, 0.41f, 3, 0, 0, 1, 2, 3, 7.0f, 5, 5 },
    { 2, 3, -5, 0.0f, 0.33f, 0.48f, 0.53f, 0, 1, 0, -1, 0, 2, 5.0f, 6, 1 },
    { 1, 0, 12, 5.0f, 0.82f, 0.16f, 0.69f, 1, 0, 1, 2, 1, 5, 14.0f, 7, 3 },
    { 4, 1, 4, -4.0f, 0.51f, 0.78f, 0.38f, 0, 2, 0, 0, 0, 1, 0.0f, 2, 0 },
    { 3, 4, 7, 0.0f, 0.94f, 0.31f, 0.57f, 2, 1, 1, 3, 2, 7, 29.0f, 5, 4 },
    { 0, 2, -12, 2.0f, 0.24f, 0.67f, 0.31f, 0, 0, 1, 1, 1, 3, 8.0f, 0, 2 },
    { 1, 4, 24, -5.0f, 0.71f, 0.45f, 0.62f, 1, 2, 0, -1, 0, 4, 16.0f, 4, 5 },
    { 2, 1, -7, 0.0f, 0.39f, 0.89f, 0.44f, 3, 1, 1, 0, 2, 2, 2.0f, 6, 3 },
    { 4, 0, 3, 3.0f, 0.86f, 0.27f, 0.72f, 0, 2, 0, 2, 1, 6, 21.0f, 3, 1 },
    { 3, 2, 0, -2.0f, 0.47f, 0.58f, 0.49f, 2, 0, 1, -1, 0, 1, 0.0f, 7, 4 },
    { 0, 3, 5, 0.0f, 0.12f, 0.95f, 0.36f, 0, 1, 1, 3, 2, 8, 32.0f, 1, 5 },
    { 1, 2, 12, 4.0f, 0.58f, 0.34f, 0.55f, 1, 0, 0, 0, 1, 3, 9.0f, 5, 2 },
    { 4, 3, 19, -3.0f, 0.79f, 0.73f, 0.43f, 3, 2, 1, 1, 2, 5, 19.0f, 4, 3 },
    { 2, 0, -5, 2.0f, 0.21f, 0.52f, 0.66f, 0, 1, 0, -1, 0, 2, 4.0f, 0, 0 },
    { 3, 1, 7, -4.0f, 0.92f, 0.41f, 0.29f, 2, 0, 1, 3, 1, 7, 27.0f, 7, 4 },
};

// subAmount, shimmerAmount, windAmount, textureAmount, auraAmount, airTextureAmount,
// harmonicGlowAmount, sparkleAmount, glowAmount.
constexpr float layerFamilies[8][9] = {
    { 0.25f, 0.06f, 0.01f, 0.012f, 0.1f, 0.012f, 0.08f, 0.07f, 0.1f }, { 0.07f, 0.25f, 0.01f, 0.012f, 0.1f, 0.048f, 0.08f, 0.07f, 0.1f },
    { 0.07f, 0.06f, 0.01f, 0.046f, 0.1f, 0.012f, 0.08f, 0.07f, 0.1f }, { 0.07f, 0.06f, 0.047f, 0.012f, 0.1f, 0.012f, 0.08f, 0.07f, 0.1f },
    { 0.07f, 0.25f, 0.01f, 0.012f, 0.27f, 0.012f, 0.08f, 0.2f, 0.1f }, { 0.07f, 0.06f, 0.01f, 0.012f, 0.27f, 0.012f, 0.24f, 0.07f, 0.27f },
    { 0.25f, 0.06f, 0.01f, 0.012f, 0.1f, 0.012f, 0.24f, 0.07f, 0.1f }, { 0.07f, 0.06f, 0.01f, 0.046f, 0.1f, 0.048f, 0.08f, 0.07f, 0.1f },
};

struct EffectFamily
{
    bool chorus, ensemble, dimension, delay, reverb;
    int type; // delay and reverb type
};

// No row switches on both ensemble and dimension. applyIdentityEffects tests ensemble first, so a
// row with both would leave dimension on with zero amount and mix.
constexpr EffectFamily effectFamilies[6] = {
    { true, false, false, false, true, 0 }, { false, true, false, true, true, 1 }, { true, false, true, false, true, 2 },
    { false, false, false, true, true, 0 }, { true, true, false, false, true, 1 }, { false, false, true, true, true, 2 },
};

constexpr float musicalDelayTimes[10] = { 0.125f, 0.166667f, 0.25f, 0.333333f, 0.375f, 0.5f, 0.666667f, 0.75f, 0.833333f, 1.0f };
// Indexed directly by identity, one entry for each of the twenty rows.
constexpr int musicalMotionTargets[20] = { 7, 1, 4, 9, 12, 13, 14, 30, 33, 54, 69, 71, 75, 77, 83, 94, 95, 107, 109, 86 };
constexpr int expressiveTargets[10] = { 7, 1, 4, 5, 6, 9, 14, 68, 78, 111 };

// Pitch, shape and mix are copied from the row; levels and pulse widths step with the index. For
// identity 4, osc1Level is 0.88 + 0.045 * 2 = 0.97, because 5 leaves remainder 2 when divided by
// 3.
void applyIdentityOscillators (PresetData& p, const ProfessionalIdentity& R, int i) noexcept
{
    // Oscillators.
    p.osc1Wave = R.osc1Wave;
    p.osc1Coarse = 0;
    p.osc2Wave = R.osc2Wave;
    p.osc2Coarse = R.osc2Coarse;
    p.osc2Fine = R.osc2Fine;
    // Oscillator 1 is detuned the other way by 35 percent: 2.0 on oscillator 2 gives -0.7 here.
    // Zero is handled separately because -0.35 * 0 would give negative zero, which has different
    // bits.
    p.osc1Fine = R.osc2Fine == 0.0f ? 0.0f : -0.35f * R.osc2Fine;
    p.oscMix = R.oscMix;
    p.osc1Shape = R.osc1Shape;
    p.osc2Shape = R.osc2Shape;
    p.osc1Level = 0.88f + 0.045f * mod (i + 1, 3);
    p.osc2Level = 0.86f + 0.035f * mod (i + 2, 4);
    p.osc1PulseWidth = 0.24f + 0.041f * mod (7 * i, 12);
    p.osc2PulseWidth = 0.28f + 0.043f * mod (5 * i + 3, 11);

    // Pulse-width modulation.
    p.osc1PwmEnabled = R.osc1Wave == 3 && i % 2 == 0;
    // Of the rows with wave 3 on oscillator 1 (4, 9, 14, 19), only the even ones pass: 4 gets
    // depth 0.12 and 14 gets 0.26.
    p.osc1PwmDepth = p.osc1PwmEnabled ? 0.12f + 0.07f * mod (i, 4) : 0.0f;
    // Of rows 2, 6, 15 and 17, the multiples of three drop out, leaving 2 and 17, both with depth
    // 0.21.
    p.osc2PwmEnabled = R.osc2Wave == 3 && i % 3 != 0;
    p.osc2PwmDepth = p.osc2PwmEnabled ? 0.1f + 0.055f * mod (i, 5) : 0.0f;
}

void applyIdentityFiltersAndUnison (PresetData& p, const ProfessionalIdentity& R, int i) noexcept
{
    // Filters and glide.
    p.filter1Mode = R.filter1Mode;
    p.filter1Model = R.filter1Model;
    p.filter1Slope = R.filter1Slope;
    p.glideEnabled = false;
    p.glideTime = 0.0f;
    p.filter2Enabled = R.filter2Mode >= 0;
    // The -1 marker must not reach the preset as a mode, so a disabled filter 2 stores mode 0.
    p.filter2Mode = std::max (R.filter2Mode, 0);
    p.filterRouting = R.filterRouting;
    // Stays in 0..2 and may equal filter 1's model: identity 2 has model 1 and gives (2 + 1 + 1) %
    // 3 = 1.
    p.filter2Model = (i + 1 + R.filter1Model) % 3;
    p.filter2Slope = (i / 3) % 2;
    // Since 3 * i is a multiple of three, the remainder by 9 is only 0, 3 or 6, giving balances of
    // 0.28, 0.445 and 0.61.
    p.filterBalance = 0.28f + 0.055f * mod (3 * i, 9);
    p.filterFormantShift = 0.18f + 0.051f * mod (7 * i, 13);
    p.filterStereo = 0.2f + 0.061f * mod (5 * i, 11);

    // Unison.
    p.unisonVoices = R.unisonVoices;
    p.unisonSpread = R.unisonSpread;
    p.unisonPhase = 0.14f + 0.087f * mod (5 * i, 9);
    // Off for identities 0, 4, 8, 12 and 16.
    p.unisonRandomPhaseEnabled = i % 4 != 0;
}

// Takes no index, so identities that share a layer family, such as 0, 10 and 18, get identical
// layer amounts.
void applyIdentityLayers (PresetData& p, const ProfessionalIdentity& R) noexcept
{
    // The positions read below must match the column order documented above the table.
    const auto& layers = layerFamilies[R.layerFamily];
    p.subAmount = layers[0];
    p.shimmerAmount = layers[1];
    p.windAmount = layers[2];
    p.textureAmount = layers[3];
    p.auraAmount = layers[4];
    p.airTextureAmount = layers[5];
    p.harmonicGlowAmount = layers[6];
    p.sparkleAmount = layers[7];
    p.glowAmount = layers[8];
}

// Effect switches and types come from the identity's effect family; amounts vary with the index.
void applyIdentityEffects (PresetData& p, const ProfessionalIdentity& R, int i) noexcept
{
    const auto F = R.effectFamily;
    const auto& fx = effectFamilies[F];
    p.chorus = fx.chorus;
    p.ensemble = fx.ensemble;
    p.dimension = fx.dimension;
    p.delayEnabled = fx.delay;
    p.reverb = fx.reverb;
    p.delayType = fx.type;
    p.reverbType = fx.type;
    // Identity 3 with family 3 gives (9 + 3) % 10 = 2, a delay time of 0.25. The time is stored
    // even when the delay is off.
    p.delayTime = musicalDelayTimes[(3 * i + F) % 10];
    p.delayFeedback = 0.12f + 0.045f * mod (5 * i, 7);
    // The mix drops to zero with the switch, while feedback keeps its computed value.
    p.delayMix = fx.delay ? 0.055f + 0.021f * mod (2 * i, 6) : 0.0f;
    p.reverbSize = 0.38f + 0.047f * mod (7 * i, 11);
    p.reverbDamp = 0.3f + 0.055f * mod (3 * i, 9);

    if (fx.chorus)
    {
        p.chorusAmount = 0.16f + 0.065f * mod (i, 5);
        p.chorusMix = 0.09f + 0.045f * mod (i, 4);
    }
    else
    {
        p.chorusAmount = p.chorusMix = 0.0f;
    }

    // Each branch also writes the fields of the effect it does not use, so amounts already in the
    // preset cannot survive.
    if (fx.ensemble)
    {
        p.ensembleAmount = 0.18f + 0.07f * mod (i, 4);
        p.ensembleMix = 0.09f + 0.055f * mod (i, 3);
        p.dimensionAmount = p.dimensionMix = 0.0f;
    }
    else if (fx.dimension)
    {
        p.dimensionAmount = 0.16f + 0.055f * mod (i, 5);
        p.dimensionMix = 0.07f + 0.045f * mod (i, 4);
        p.ensembleAmount = p.ensembleMix = 0.0f;
    }
    else
    {
        p.ensembleAmount = p.ensembleMix = p.dimensionAmount = p.dimensionMix = 0.0f;
    }
}

// Two modulation routes: LFO 1 to a musical target, mod wheel or aftertouch to an expressive one.
void applyIdentityModulationRoutes (PresetData& p, const ProfessionalIdentity& R, int i) noexcept
{
    p.matrixEnabled[0] = true;
    p.matrixSource[0] = 1;
    p.matrixTarget[0] = musicalMotionTargets[i];
    // Every third identity, starting at 0, modulates downwards. Identity 0 gets -0.055 and
    // identity 4 gets 0.127, the largest depth.
    p.matrixAmount[0] = (0.055f + 0.018f * mod (i, 5)) * (i % 3 == 0 ? -1.0f : 1.0f);

    p.matrixEnabled[1] = true;
    p.matrixSource[1] = i % 2 == 0 ? 6 : 7;
    // Both routes can land on the same target: identity 0 picks 7 here and in slot 0.
    p.matrixTarget[1] = expressiveTargets[(R.layerFamily + 3 * i) % 10];
    p.matrixAmount[1] = 0.1f + 0.022f * mod (i, 6);
}
} // namespace

// Uses the same clamp as applyProfessionalPresetIdentity, so an out-of-range index reports the
// family that would be applied: 50 reads row 19 and returns 4.
int getProfessionalIdentityEffectFamily (int identityIndex) noexcept
{
    return professionalIdentities[juce::jlimit (0, 19, identityIndex)].effectFamily;
}

//==============================================================================
void applyProfessionalPresetIdentity (PresetData& p, int i) noexcept
{
    // Besides guarding the table reads, this keeps the remainders in the helpers from going
    // negative.
    i = juce::jlimit (0, 19, i);
    const auto& R = professionalIdentities[i];

    // The route helper writes only slots 0 and 1, so the clearing must come first: it removes
    // older routes from the other slots, and done later it would erase the new ones.
    p.matrixEnabled.fill (false);
    p.matrixSource.fill (0);
    p.matrixTarget.fill (0);
    p.matrixAmount.fill (0.0f);

    applyIdentityOscillators (p, R, i);
    applyIdentityFiltersAndUnison (p, R, i);
    applyIdentityLayers (p, R);
    applyIdentityEffects (p, R, i);
    applyIdentityModulationRoutes (p, R, i);
}

//==============================================================================
float estimateFactoryFilter1CutoffAtMiddleC (const PresetData& p) noexcept
{
    // Returns hertz. A disabled filter reports the upper limit, as if fully open.
    if (! p.filter1Enabled)
        return 20000.0f;

    const auto c = [] (float x) { return x > 0.0f ? clamp01 (x) : 0.0f; }; // NaN reads as 0
    // Maps 0..1 to -1..1, so a control at 0.5 contributes nothing.
    const auto b = [&c] (float x) { return 2.0f * c (x) - 1.0f; };

    auto octaves = 1.15f * c (p.filterMotion);
    // With tone at 0.6 and the rest neutral this adds 2.65 * 0.2 = 0.53 octaves. The halvane field
    // enters without the NaN filter, which is one reason for the check further down.
    const auto macros = 1.45f * p.halvane + 2.65f * b (p.tone) + 1.4f * b (p.air) - 1.28f * b (p.warmth) + 0.38f * b (p.depth);
    octaves = octaves + macros;
    octaves = octaves + 0.45f * c (p.filterHarmonicTracking);
    octaves = octaves - 1.55f * c (p.filterAirDamping);
    octaves = octaves - 0.72f * c (p.filterLowFocus);
    octaves = octaves + 0.7f * b (p.filterFormantShift);
    // Second share of harmonic tracking, making one octave in total at full setting. Joining it
    // with the 0.45 term would change the rounding.
    octaves = octaves + 0.55f * c (p.filterHarmonicTracking);

    // Only a downward envelope counts. Sustain is taken as at least 0.35, so amount -1 with
    // sustain 0.2 lowers the estimate by 0.385 octaves.
    if (p.filterEnvEnabled && p.filter1EnvAmount < 0.0f)
        octaves = octaves + p.filter1EnvAmount * 1.1f * std::max (p.filterEnvSustain, 0.35f);

    // Must precede the clamp; an unusable sum then leaves the stored cutoff unshifted.
    if (std::isnan (octaves))
        octaves = 0.0f;

    // Limits the shift to a factor between 1/256 and 256.
    octaves = clamp (octaves, -8.0f, 8.0f);

    // 2^E in double and rounded once, so the result is the same with every maths library.
    const auto cutoff = p.filter1Cutoff * (float) std::exp2 ((double) octaves);
    return std::isnan (cutoff) ? 20.0f : clamp (cutoff, 20.0f, 20000.0f);
}

} // namespace halvane::factory
