/*
 * Writes the bank-specific settings of a factory preset, then limits them and sets its gain. The
 * first public function derives the fields in five steps that build on each other: the amplitude
 * envelope comes first, because the filter and motion envelopes are scaled from it, and the
 * macro-based tone fields come last. The second function records the preset's switches and layer
 * levels before changing anything, lifts filter 1's cutoff to the bank's floor, estimates loudness
 * to choose the engine gain, and then clamps the fields to their final ranges. Both edit the
 * preset in place, and the role has to run first because the second function judges and limits
 * what the role wrote.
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
// Tables of the bank role, indexed by j.
constexpr int organicFamilies[20] = { 0, 1, 1, 2, 1, 3, 2, 1, 3, 1, 2, 0, 2, 3, 2, 3, 1, 0, 0, 0 };
// The Organic tables are read at the same j, so moving an entry in one means moving it in the
// others too. For j = 7 they give family 1, waves 1 and 0, an interval of 19 and a body centre of
// 1000 Hz.
constexpr int organicWave1[20] = { 2, 1, 1, 0, 1, 2, 0, 1, 2, 3, 2, 2, 0, 2, 0, 2, 1, 2, 2, 2 };
constexpr int organicWave2[20] = { 1, 2, 3, 4, 2, 4, 4, 0, 0, 2, 4, 0, 4, 1, 4, 0, 2, 4, 0, 1 };
constexpr int organicIntervals[20] = { 0, 12, 7, 0, 5, 12, 0, 19, -12, 7, 0, 5, 12, 0, 7, -12, 0, 12, 5, 0 };
// Written to filter 2's cutoff in Hz. The entries run from 1000 to 3900, inside the 720 to 7200
// range that the last stage allows for filter 2 in mode 1, so that clamp leaves them as they are.
constexpr float bodyCentres[20] = { 1100.0f, 1600.0f, 2100.0f, 3400.0f, 1800.0f, 1200.0f, 3900.0f, 1000.0f, 1350.0f, 2200.0f,
                                    3100.0f, 1250.0f, 2400.0f, 1700.0f, 2800.0f, 1450.0f, 1950.0f, 2600.0f, 1500.0f, 1100.0f };
// The three choir tables and the formant centres are also one set, read at the same j.
constexpr int choirWave1[20] = { 2, 1, 0, 2, 3, 1, 2, 0, 3, 2, 1, 2, 0, 3, 2, 1, 0, 2, 3, 1 };
constexpr int choirWave2[20] = { 1, 2, 2, 0, 2, 0, 1, 2, 0, 1, 2, 0, 2, 1, 0, 2, 1, 0, 2, 2 };
constexpr int choirIntervals[20] = { 0, 7, 12, 0, 12, 7, 0, 19, 12, 5, 0, 12, 7, 0, 19, 12, 5, 0, 7, 12 };
constexpr float formantCentres[20] = { 900.0f, 2100.0f, 2700.0f, 720.0f, 420.0f, 1150.0f, 2450.0f, 3100.0f, 820.0f, 520.0f,
                                       760.0f, 1850.0f, 2550.0f, 650.0f, 380.0f, 1250.0f, 2250.0f, 2920.0f, 960.0f, 470.0f };

//==============================================================================
// Limits of the last stage.
constexpr float cutoffFloors[numBanks] = { 900.0f,  650.0f, 900.0f, 1200.0f, 1200.0f, 1050.0f, 1200.0f,
                                           1050.0f, 520.0f, 900.0f, 600.0f,  1100.0f, 900.0f,  1400.0f };

// How loud a kind of bank should come out. The loudness estimate is multiplied by weight, target
// is divided by the result, and the quotient is held between floor and ceiling to become the
// engine gain.
struct LevelClass
{
    // levelClassFor fills these by position, so changing their order silently changes the meaning
    // of its four-number lists.
    float target, floor, ceiling, weight;
};

// Banks that break out of the switch, and a bank number outside the enum, get the general class at
// the end. The switch has no default label, so a compiler that warns about unhandled enumerators
// can point here when a bank is added.
LevelClass levelClassFor (int bank) noexcept
{
    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::pads:
        case TailoredFactoryBank::atmospheres:
        case TailoredFactoryBank::textures:
        case TailoredFactoryBank::drones:
        // A weight above 1 makes the sound count as louder and so lowers its gain. A raw loudness
        // of 0.6 becomes 0.648 here, giving 0.472 / 0.648 = 0.73. The same 0.6 in the next class
        // becomes 0.492, and 0.512 / 0.492 exceeds 1 and stops at the 0.92 ceiling.
        case TailoredFactoryBank::formants: return { 0.472f, 0.62f, 0.92f, 1.08f };

        case TailoredFactoryBank::bellsAndMallets:
        case TailoredFactoryBank::motion:
        case TailoredFactoryBank::plucks:
        case TailoredFactoryBank::rhythmic: return { 0.512f, 0.68f, 0.92f, 0.82f };

        case TailoredFactoryBank::basses: return { 0.56f, 0.74f, 0.94f, 0.96f };

        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::leads:
        case TailoredFactoryBank::keys:
        case TailoredFactoryBank::organic: break;
    }

    return { 0.496f, 0.66f, 0.92f, 0.96f };
}

// The settings every Organic family starts from; each family below overrides some of them.
void applyOrganicBase (PresetData& p, int j, float Q) noexcept
{
    // The different cycle lengths keep the fields from stepping together, so two presets that
    // share one value usually differ in others.
    const auto m3 = mod (j, 3), m4 = mod (j, 4), m5 = mod (j, 5), m6 = mod (j, 6);

    p.osc1Wave = organicWave1[j];
    p.osc2Wave = organicWave2[j];
    p.osc2Coarse = organicIntervals[j];
    p.oscMix = 0.26f + 0.065f * m6;
    p.osc1Shape = 0.2f + 0.11f * m5;
    // Multiplying j by 3 before the modulo visits the five steps in the order 0, 3, 1, 4, 2, so
    // this shape does not rise in parallel with oscillator 1's. At j = 1 the shapes are 0.31 and
    // 0.58.
    p.osc2Shape = 0.28f + 0.1f * mod (3 * j, 5);
    p.osc1Drift = 0.025f + 0.018f * m4;
    p.osc2Drift = 0.035f + 0.016f * m5;
    p.filter1Resonance = 0.08f + 0.035f * m5;
    p.filter1Drive = 0.08f + 0.055f * m5;
    p.filter1KeyTrack = 0.44f + 0.075f * m4;
    p.filter1Mode = 0;
    p.filter2Enabled = true;
    // With routing 1 the last stage neither reroutes the first preset nor applies its brightness
    // reduction for filter 2, since both test for routing 0.
    p.filterRouting = 1;
    p.filter2Mode = 1;
    p.filter2Slope = 0;
    p.filter2Cutoff = bodyCentres[j];
    p.filter2Drive = 0.04f + 0.035f * m4;
    p.filterFormantShift = 0.3f + 0.075f * m6;
    p.reverbMix = 0.1f + 0.026f * m5;
    p.auraAmount = 0.045f + 0.018f * m4;
    p.harmonicGlowAmount = 0.055f + 0.016f * m5;
    p.voiceVariation = 0.025f + 0.014f * m5;

    // Families 1 to 3 share most of their filter and layer settings.
    p.filter1EnvAmount = 0.14f + 0.18f * Q;
    p.filter2Resonance = 0.2f + 0.035f * m4;
    p.filterBalance = 0.34f + 0.055f * m3;
    p.unisonSpread = 2.0f + 1.5f * m3;
    p.unisonRandomPhaseEnabled = false;
    // The mixes are zeroed together with their switches because the loudness estimate reads the
    // mix without looking at the switch. A mix left behind on a switched-off effect would still
    // lower the engine gain.
    p.chorus = false;
    p.chorusMix = 0.0f;
    p.ensemble = false;
    p.ensembleMix = 0.0f;
    p.dimension = false;
    p.dimensionMix = 0.0f;
    p.delayEnabled = false;
    p.delayMix = 0.0f;
    p.whiteNoiseMix = 0.003f;
    p.pinkNoiseMix = 0.004f;
    p.windAmount = 0.004f;
    p.subAmount = 0.035f;
    p.shimmerAmount = 0.025f;
    p.textureAmount = 0.01f + 0.014f * Q;
    p.filter2Model = 0;
}

// Each Organic family's envelope, filter 1 and the layers that give it its colour.
void applyOrganicFamily (PresetData& p, int j, float Q, float T) noexcept
{
    const auto m3 = mod (j, 3), m4 = mod (j, 4);

    // The table sends j 0, 11, 17, 18 and 19 to family 0, six presets to family 1, five to family
    // 2 and j 5, 8, 13 and 15 to the default branch.
    switch (organicFamilies[j])
    {
        case 0: // bowed and sustained
            p.attack = 0.14f + 0.58f * Q;
            p.decay = 0.65f + 1.1f * T;
            p.sustain = 0.68f + 0.065f * m4;
            p.release = 1.2f + 2.2f * Q;
            p.filter1Cutoff = 2800.0f + 3100.0f * Q;
            // Replaces the depth from the base. It is negative while Q is below about 0.28, so the
            // filter envelope then pulls the cutoff down instead of up.
            p.filter1EnvAmount = 0.09f * Q - 0.025f;
            p.filter1Model = 1;
            p.filter1Slope = 1;
            p.unisonVoices = 3;
            p.unisonSpread = 7.0f + 2.0f * m4;
            p.unisonRandomPhaseEnabled = true;
            p.chorus = true;
            p.chorusMix = 0.09f + 0.06f * Q;
            // Of the j values in this family, only 0 is a multiple of 8, so the first Organic
            // preset is the one that gets the ensemble.
            p.ensemble = j % 8 == 0;
            p.ensembleMix = p.ensemble ? 0.08f : 0.0f;
            p.pinkNoiseMix = 0.012f + 0.012f * T;
            p.subAmount = 0.1f;
            break;

        case 1: // breathy
            p.attack = 0.022f + 0.12f * Q;
            p.decay = 0.38f + 0.72f * T;
            p.sustain = 0.61f + 0.075f * m4;
            p.release = 0.42f + 1.2f * Q;
            p.filter1Cutoff = 3600.0f + 4200.0f * Q;
            p.filter1Model = 2;
            p.filter1Slope = 1;
            p.filter2Model = 2;
            p.unisonVoices = 2;
            p.unisonRandomPhaseEnabled = true;
            p.dimension = true;
            p.dimensionMix = 0.06f + 0.05f * Q;
            p.whiteNoiseMix = 0.014f + 0.014f * Q;
            p.windAmount = 0.018f + 0.02f * Q;
            break;

        case 2: // struck
            p.attack = 0.003f;
            p.decay = 0.28f + 1.1f * T;
            // Within this family only j = 10 leaves a remainder of 2, so that preset holds a faint
            // sustain and the others die away completely.
            p.sustain = j % 8 == 2 ? 0.1f : 0.0f;
            p.release = 0.32f + 1.35f * Q;
            p.filter1Cutoff = 4300.0f + 5200.0f * Q;
            p.filter1Model = 0;
            p.filter1Slope = 0;
            p.filter2Resonance = 0.31f;
            p.filterBalance = 0.48f;
            p.unisonVoices = 1;
            // Among this family's presets the delay comes on for j 3, 6 and 12. The mix follows
            // the switch so that the loudness estimate does not count a silent delay.
            p.delayEnabled = j % 3 == 0;
            p.delayMix = p.delayEnabled ? 0.055f + 0.045f * Q : 0.0f;
            p.shimmerAmount = 0.08f + 0.09f * Q;
            p.textureAmount = 0.02f + 0.024f * Q;
            break;

        default: // plucked
            p.attack = 0.004f + 0.018f * Q;
            p.decay = 0.24f + 1.35f * T;
            // Gives 0.08, 0.135 or 0.19. The layers and effects not mentioned in this branch keep
            // the values from the base.
            p.sustain = 0.08f + 0.055f * m3;
            p.release = 0.3f + 1.45f * Q;
            p.filter1Cutoff = 4300.0f + 5200.0f * Q;
            p.filter1Model = 0;
            p.filter1Slope = 1;
            p.unisonVoices = 1;
            break;
    }
}

// The Organic bank: four sound families of body-filtered acoustic colours.
void applyOrganicRole (PresetData& p, int j, float Q, float T) noexcept
{
    // The base has to come first. In the other order it would overwrite family settings such as
    // the bowed family's chorus and its sub level of 0.1.
    applyOrganicBase (p, j, Q);
    applyOrganicFamily (p, j, Q, T);
}

// The Formants bank: a vowel filter behind a choir-like oscillator pair.
void applyFormantRole (PresetData& p, int j, float Q) noexcept
{
    // Cycles of 3, 4, 5 and 7 are mixed so that the twenty presets do not fall into one short
    // repeating pattern.
    const auto m3 = mod (j, 3), m4 = mod (j, 4), m5 = mod (j, 5), m7 = mod (j, 7);
    const auto jEven = j % 2 == 0;

    p.osc1Wave = choirWave1[j];
    p.osc2Wave = choirWave2[j];
    p.osc2Coarse = choirIntervals[j];
    p.oscMix = 0.34f + 0.052f * m5;
    p.osc1Shape = 0.22f + 0.075f * m5;
    p.osc2Shape = 0.26f + 0.07f * mod (3 * j, 5);
    p.osc1Drift = 0.045f + 0.016f * m4;
    p.osc2Drift = 0.055f + 0.014f * m5;
    p.envAmpVelocity = 0.18f + 0.18f * Q;
    p.filter1Resonance = 0.07f + 0.025f * m4;
    p.filter1Drive = 0.04f + 0.025f * m4;
    p.filter1KeyTrack = 0.34f + 0.055f * m4;
    p.filter1Mode = 0;
    p.filter1Model = j % 4 == 0 ? 1 : 0;
    p.filter1Slope = 1;
    p.filter2Enabled = true;
    // Filter 2 carries the vowel colour, so this centre matters more to the character of the sound
    // than filter 1's cutoff, which the envelope step has already set.
    p.filter2Cutoff = formantCentres[j];
    p.filter2Resonance = 0.24f + 0.03f * m5;
    p.filter2Drive = 0.035f + 0.02f * m4;
    p.filterBalance = 0.4f + 0.045f * m4;
    p.filterRouting = 1;
    p.filter2Mode = 1;
    p.filter2Model = j % 3 == 0 ? 2 : 0;
    p.filter2Slope = 0;
    p.filterFormantShift = 0.22f + 0.085f * m7;
    p.filterStereo = 0.5f + 0.055f * m4;
    // Gives 0.004, 0.006 or 0.008. The highest value sits right at the cap that limitVoiceRanges
    // puts on white noise, so a larger step here would have no audible result.
    p.whiteNoiseMix = 0.004f + 0.002f * m3;
    p.pinkNoiseMix = 0.003f;
    p.windAmount = 0.0f;
    // The stronger sub goes to j 4, 9, 14 and 19, which hold the four lowest entries of the
    // formant table, 380 to 520 Hz.
    p.subAmount = j % 5 == 4 ? 0.1f : 0.045f;
    p.shimmerAmount = 0.045f + 0.018f * m4;
    p.textureAmount = 0.006f + 0.003f * m4;
    // Gives 4, 5 or 6 voices, an integer count well inside the final limit of 12.
    p.unisonVoices = 4 + j % 3;
    p.unisonSpread = 5.0f + 2.0f * m5;
    p.unisonRandomPhaseEnabled = true;
    p.chorus = true;
    p.chorusMix = 0.12f + 0.025f * m4;
    p.ensemble = true;
    p.ensembleAmount = 0.22f + 0.045f * m4;
    p.ensembleMix = 0.14f + 0.025f * m4;
    // Dimension alternates, on for even j and off for odd j, and its mix drops to zero with it.
    p.dimension = jEven;
    p.dimensionMix = jEven ? 0.07f + 0.045f * Q : 0.0f;
    p.delayEnabled = false;
    p.delayMix = 0.0f;
    p.reverbMix = 0.18f + 0.032f * m5;
    p.auraAmount = 0.08f + 0.022f * m5;
    p.harmonicGlowAmount = 0.1f + 0.025f * m4;
    p.glowAmount = 0.07f + 0.018f * m4;
    p.airTextureAmount = 0.008f + 0.004f * m5;
    p.voiceVariation = 0.025f + 0.015f * m4;
}

//==============================================================================
// Amplitude envelope, filter-1 cutoff and envelope depth of the banks whose sounds swell and hold.
void applySustainedBankEnvelope (PresetData& p, int bank, int j, float Q, float T) noexcept
{
    // The small cycles step the sustain while Q and T scale the times, so presets with similar
    // times can still hold at different levels.
    const auto m4 = mod (j, 4), m5 = mod (j, 5), m6 = mod (j, 6);

    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::pads:
            p.attack = 0.28f + 2.75f * Q;
            p.decay = 0.75f + 2.1f * T;
            p.sustain = 0.63f + 0.072f * m5;
            p.release = 1.7f + 4.8f * T;
            p.filter1Cutoff = 1450.0f + 7200.0f * Q;
            // Below T = 0.25 the depth turns negative and the filter closes slightly during the
            // envelope. Atmospheres change sign near T = 0.43 and drones near T = 0.64.
            p.filter1EnvAmount = 0.2f * T - 0.05f;
            break;

        case TailoredFactoryBank::atmospheres:
            p.attack = 0.55f + 3.7f * Q;
            p.decay = 1.2f + 3.2f * T;
            p.sustain = 0.52f + 0.075f * m6;
            p.release = 2.4f + 5.8f * T;
            p.filter1Cutoff = 1050.0f + 6600.0f * Q;
            p.filter1EnvAmount = 0.28f * T - 0.12f;
            break;

        case TailoredFactoryBank::textures:
            p.attack = 0.16f + 2.2f * Q;
            p.decay = 0.8f + 2.8f * T;
            p.sustain = 0.42f + 0.086f * m6;
            p.release = 1.3f + 5.3f * T;
            // Textures set no filter envelope depth here, so the one from the identity step stays
            // in force.
            p.filter1Cutoff = 1100.0f + 10400.0f * Q;
            break;

        case TailoredFactoryBank::drones:
            p.attack = 0.65f + 3.8f * Q;
            p.decay = 1.3f + 3.4f * T;
            p.sustain = 0.72f + 0.075f * m4;
            p.release = 2.5f + 5.8f * T;
            p.filter1Cutoff = 720.0f + 4500.0f * Q;
            p.filter1EnvAmount = 0.22f * T - 0.14f;
            break;

        case TailoredFactoryBank::formants:
            p.attack = 0.18f + 1.15f * Q;
            p.decay = 0.7f + 1.35f * T;
            p.sustain = 0.74f + 0.055f * m4;
            p.release = 1.45f + 3.1f * T;
            p.filter1Cutoff = 4200.0f + 4700.0f * Q;
            p.filter1EnvAmount = 0.075f * Q - 0.025f;
            break;

        // The remaining banks are listed rather than caught by a default label. They leave the
        // preset untouched here, which is what lets the caller run both envelope functions for
        // whatever bank it has.
        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::bellsAndMallets:
        case TailoredFactoryBank::leads:
        case TailoredFactoryBank::motion:
        case TailoredFactoryBank::plucks:
        case TailoredFactoryBank::keys:
        case TailoredFactoryBank::basses:
        case TailoredFactoryBank::rhythmic:
        case TailoredFactoryBank::organic: break;
    }
}

// The same for the banks played note by note.
void applyPlayedBankEnvelope (PresetData& p, int bank, int j, float Q, float T) noexcept
{
    const auto m3 = mod (j, 3), m4 = mod (j, 4), m5 = mod (j, 5), m6 = mod (j, 6);

    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::bellsAndMallets:
            p.attack = 0.003f + 0.004f * m4;
            p.decay = 0.34f + 2.35f * Q;
            // Presets 0, 5, 10 and 15 keep ringing softly while a key is held. The rest decay to
            // silence.
            p.sustain = j % 5 == 0 ? 0.16f : 0.0f;
            p.release = 0.32f + 3.1f * T;
            p.filter1Cutoff = 1600.0f + 10500.0f * T;
            p.filter1EnvAmount = 0.18f + 0.22f * Q;
            break;

        case TailoredFactoryBank::leads:
            p.attack = 0.006f + 0.17f * Q;
            p.decay = 0.14f + 0.82f * T;
            p.sustain = 0.58f + 0.085f * m5;
            p.release = 0.18f + 2.2f * T;
            p.filter1Cutoff = 1450.0f + 8700.0f * Q;
            p.filter1EnvAmount = 0.06f + 0.24f * T;
            break;

        case TailoredFactoryBank::motion:
            p.attack = 0.003f + 0.008f * m3;
            p.decay = 0.16f + 0.68f * Q;
            // Steps through 0.12, 0.225, 0.33, 0.435 and 0.54, so even the longest hold stays well
            // below the attack peak and the notes remain articulated.
            p.sustain = 0.12f + 0.105f * m5;
            p.release = 0.12f + 0.72f * T;
            p.filter1Cutoff = 780.0f + 8800.0f * Q;
            p.filter1EnvAmount = 0.12f + 0.26f * T;
            break;

        case TailoredFactoryBank::plucks:
            p.attack = 0.003f + 0.005f * m4;
            p.decay = 0.16f + 1.55f * Q;
            // Here the held presets are j 0, 6, 12 and 18.
            p.sustain = j % 6 == 0 ? 0.14f : 0.0f;
            p.release = 0.15f + 1.85f * T;
            p.filter1Cutoff = 900.0f + 9700.0f * T;
            p.filter1EnvAmount = 0.16f + 0.24f * Q;
            break;

        case TailoredFactoryBank::keys:
            p.attack = 0.004f + 0.14f * Q;
            p.decay = 0.34f + 1.85f * T;
            p.sustain = 0.34f + 0.095f * m6;
            p.release = 0.35f + 2.7f * Q;
            p.filter1Cutoff = 720.0f + 8200.0f * T;
            p.filter1EnvAmount = 0.06f + 0.22f * Q;
            break;

        case TailoredFactoryBank::basses:
            p.attack = 0.003f + 0.07f * Q;
            p.decay = 0.16f + 0.92f * T;
            p.sustain = 0.6f + 0.08f * m5;
            p.release = 0.12f + 1.25f * Q;
            p.filter1Cutoff = 850.0f + 3800.0f * T;
            p.filter1EnvAmount = 0.08f + 0.25f * Q;
            break;

        case TailoredFactoryBank::rhythmic:
            p.attack = 0.003f + 0.006f * m3;
            p.decay = 0.1f + 0.56f * Q;
            p.sustain = 0.08f + 0.09f * m5;
            p.release = 0.08f + 0.58f * T;
            p.filter1Cutoff = 1150.0f + 8700.0f * Q;
            p.filter1EnvAmount = 0.15f + 0.28f * T;
            break;

        case TailoredFactoryBank::pads:
        case TailoredFactoryBank::atmospheres:
        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::textures:
        case TailoredFactoryBank::drones:
        case TailoredFactoryBank::organic:
        case TailoredFactoryBank::formants: break;
    }
}

// The FX bank cycles through four envelope kinds: hit, swell, falling sweep and slow bloom.
void applyFxEnvelope (PresetData& p, int j, float Q, float T) noexcept
{
    // Twenty presets over four kinds make five of each. Neighbouring presets therefore always
    // differ in kind.
    switch (j % 4)
    {
        case 0:
            p.attack = 0.003f;
            p.decay = 0.22f + 0.75f * Q;
            p.sustain = 0.04f + 0.12f * T;
            p.release = 0.42f + 1.5f * T;
            p.filter1EnvAmount = 0.24f + 0.16f * Q;
            break;
        case 1:
            p.attack = 1.1f + 3.9f * Q;
            p.decay = 0.7f + 1.2f * T;
            p.sustain = 0.74f;
            p.release = 1.2f + 3.6f * T;
            p.filter1EnvAmount = 0.08f + 0.26f * Q;
            break;
        case 2:
            p.attack = 0.02f + 0.22f * Q;
            p.decay = 1.2f + 3.4f * T;
            p.sustain = 0.08f + 0.18f * Q;
            p.release = 1.8f + 4.2f * T;
            // Both terms are negative, so the envelope pushes the cutoff down from its peak
            // offset. At Q = 1 the depth is -0.3, the lowest value that limitVoiceRanges lets
            // through.
            p.filter1EnvAmount = -0.12f - 0.18f * Q;
            break;
        // This kind leaves the filter envelope depth from the identity step in place, unlike the
        // other three.
        default:
            p.attack = 0.22f + 1.1f * Q;
            p.decay = 0.65f + 1.8f * T;
            p.sustain = 0.42f + 0.3f * Q;
            p.release = 1.1f + 3.2f * T;
            break;
    }
    // Shared by the four kinds and driven by T, while the filter envelope depths above follow Q,
    // so brightness and sweep size vary independently.
    p.filter1Cutoff = 700.0f + 9800.0f * T;
}

// Step 1 of the role; the Organic bank sets its envelope by family in step 2.
void applyAmpEnvelopeAndCutoff (PresetData& p, int bank, int j, float Q, float T) noexcept
{
    // No bank has an active case in both functions, so the order of the two calls does not matter.
    // For Organic neither writes anything, and the identity step's envelope stays until the family
    // replaces it.
    applySustainedBankEnvelope (p, bank, j, Q, T);
    applyPlayedBankEnvelope (p, bank, j, Q, T);

    if (isBank (bank, TailoredFactoryBank::fx))
        applyFxEnvelope (p, j, Q, T);
}

//==============================================================================
// The role settings of the banks built from layers, effects and reverb.
void applyLayeredBankRole (PresetData& p, int bank, int j, float Q, float T) noexcept
{
    const auto m5 = mod (j, 5), m6 = mod (j, 6);

    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::pads:
            // Scales the identity step's sub instead of replacing it, for example 0.3 to 0.186, so
            // running the role twice on one preset would thin it twice.
            p.subAmount = 0.62f * p.subAmount;
            p.unisonVoices = std::max (p.unisonVoices, 4);
            p.reverbMix = 0.18f + 0.042f * m6;
            break;

        case TailoredFactoryBank::atmospheres:
            // Taking the maximum guarantees the bank's character without weakening a layer that
            // the identity step made stronger. The fx and textures cases use the same rule.
            p.windAmount = std::max (0.016f + 0.026f * Q, p.windAmount);
            p.textureAmount = std::max (0.018f + 0.03f * T, p.textureAmount);
            p.reverbMix = 0.24f + 0.046f * m6;
            break;

        case TailoredFactoryBank::fx:
            p.windAmount = std::max (0.018f + 0.03f * T, p.windAmount);
            p.textureAmount = std::max (0.026f + 0.032f * Q, p.textureAmount);
            // Only the switch is set and the mix stays as the identity step left it. The last
            // stage lifts the mix of a running delay to at least 0.035, so it is heard even if the
            // mix was zero.
            p.delayEnabled = true;
            p.reverbMix = 0.28f + 0.052f * m5;
            break;

        case TailoredFactoryBank::textures:
            p.shimmerAmount = std::max (0.16f + 0.2f * Q, p.shimmerAmount);
            p.textureAmount = std::max (0.028f + 0.034f * Q, p.textureAmount);
            p.airTextureAmount = std::max (0.024f + 0.032f * T, p.airTextureAmount);
            p.reverbMix = 0.22f + 0.046f * m6;
            break;

        case TailoredFactoryBank::drones:
            raiseTo (p.subAmount, 0.18f);
            p.reverbMix = 0.22f + 0.048f * m6;
            p.slowDriftAmount = 0.12f + 0.18f * Q;
            break;

        case TailoredFactoryBank::bellsAndMallets:
        case TailoredFactoryBank::leads:
        case TailoredFactoryBank::motion:
        case TailoredFactoryBank::plucks:
        case TailoredFactoryBank::keys:
        case TailoredFactoryBank::basses:
        case TailoredFactoryBank::rhythmic:
        case TailoredFactoryBank::organic:
        case TailoredFactoryBank::formants: break;
    }
}

// The role settings of the banks played note by note.
void applyPlayedBankRole (PresetData& p, int bank, int j, int identityIndex, float Q, float T) noexcept
{
    const auto m3 = mod (j, 3), m4 = mod (j, 4), m5 = mod (j, 5), m6 = mod (j, 6);

    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::bellsAndMallets:
            p.envAmpCurve = 0.2f + 0.24f * Q;
            p.shimmerAmount = std::max (0.12f + 0.16f * Q, p.shimmerAmount);
            // Caps the voices, where pads raise them to at least 4.
            p.unisonVoices = std::min (p.unisonVoices, 4);
            p.reverbMix = 0.12f + 0.038f * m6;
            break;

        case TailoredFactoryBank::leads:
            p.filter1KeyTrack = 0.38f + 0.34f * Q;
            // Glide is on for j 1, 5, 9, 13 and 17. A time of zero for the rest keeps the field in
            // agreement with the switch.
            p.glideEnabled = j % 4 == 1;
            p.glideTime = p.glideEnabled ? 0.035f + 0.16f * Q : 0.0f;
            p.unisonVoices = std::min (p.unisonVoices, 6);
            p.reverbMix = 0.1f + 0.035f * m5;
            break;

        case TailoredFactoryBank::motion:
            p.delayEnabled = true;
            p.reverbMix = 0.09f + 0.03f * m5;
            p.lfo1Shape = j % 4;
            // An odd effect family steps by sixths, an even one by eighths. At j = 5 the odd case
            // gives 0.166667 + 2 * 0.166666 = 0.499999 and the even case gives 0.25.
            p.lfo1Rate = getProfessionalIdentityEffectFamily (identityIndex) % 2 == 1 ? 0.166667f + 0.166666f * m3 : 0.125f + 0.125f * m4;
            p.lfo1Depth = 0.11f + 0.12f * Q;
            break;

        case TailoredFactoryBank::plucks:
            p.unisonVoices = std::min (p.unisonVoices, 4);
            p.reverbMix = 0.1f + 0.035f * m6;
            break;

        case TailoredFactoryBank::keys:
            p.filter1Velocity = 0.22f + 0.34f * Q;
            p.envAmpVelocity = 0.42f + 0.38f * T;
            p.reverbMix = 0.1f + 0.033f * m6;
            break;

        case TailoredFactoryBank::basses:
            // Mode 0 also makes sure that the last stage applies the cutoff floor to basses, since
            // it skips the floor for other modes.
            p.filter1Mode = 0;
            // Keeps the second oscillator from climbing far above the bass note. An interval of 7
            // stays, 12 becomes 0, and negative intervals pass unchanged.
            p.osc2Coarse = p.osc2Coarse < 8 ? p.osc2Coarse : 0;
            p.filter1KeyTrack = 0.16f + 0.28f * Q;
            // A second filter survives only when its routing is not 0. The last stage's rerouting
            // and its brightness reduction for routing 0 therefore do not affect basses.
            p.filter2Enabled = p.filter2Enabled && p.filterRouting != 0;
            raiseTo (p.subAmount, 0.24f);
            p.unisonSpread = std::min (p.unisonSpread, 12.0f);
            p.unisonVoices = juce::jlimit (1, 4, p.unisonVoices);
            p.reverbMix = 0.045f + 0.025f * m4;
            // Repeats stay quiet under the low end, and a switched-off delay contributes nothing
            // to the loudness estimate.
            p.delayMix = p.delayEnabled ? std::min (p.delayMix, 0.09f) : 0.0f;
            break;

        case TailoredFactoryBank::rhythmic:
            p.delayEnabled = j % 3 != 0;
            p.reverbMix = 0.07f + 0.027f * m5;
            p.lfo1Shape = j % 4;
            // The choice follows j itself, not the effect family as in the motion bank. Even j
            // reach only remainders 0 and 2, so they get 0.125 or 0.375. At j = 5 the result is 3
            // * 0.166667 = 0.500001, slightly different from motion's 0.499999, so the two
            // formulas cannot share code without changing the bank's exact values.
            p.lfo1Rate = j % 2 == 1 ? (1.0f + m3) * 0.166667f : (1.0f + m4) * 0.125f;
            p.lfo1Depth = 0.14f + 0.1f * Q;
            break;

        case TailoredFactoryBank::pads:
        case TailoredFactoryBank::atmospheres:
        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::textures:
        case TailoredFactoryBank::drones:
        case TailoredFactoryBank::organic:
        case TailoredFactoryBank::formants: break;
    }
}

// Step 2: the settings that give the bank its role.
void applyBankRoleSettings (PresetData& p, int bank, int j, int identityIndex, float Q, float T) noexcept
{
    // At most one of these two calls finds an active case for a bank. Organic and Formants match
    // neither and take their settings from the branches below.
    applyLayeredBankRole (p, bank, j, Q, T);
    applyPlayedBankRole (p, bank, j, identityIndex, Q, T);

    if (isBank (bank, TailoredFactoryBank::organic))
        applyOrganicRole (p, j, Q, T);
    else if (isBank (bank, TailoredFactoryBank::formants))
        applyFormantRole (p, j, Q);
}

// Step 3: the filter envelope follows the amplitude envelope; the percussive banks have their own.
void applyFilterEnvelope (PresetData& p, int bank, float Q, float T) noexcept
{
    p.filterEnvEnabled = true;

    if (isBank (bank, TailoredFactoryBank::bellsAndMallets))
    {
        // A zero sustain lets the brightness fall back fully after the strike, whatever the
        // amplitude envelope holds. Plucks do the same with Q and T exchanged between decay and
        // release.
        p.filterEnvAttack = 0.003f;
        p.filterEnvDecay = 0.18f + 1.1f * Q;
        p.filterEnvSustain = 0.0f;
        p.filterEnvRelease = 0.2f + 1.4f * T;
    }
    else if (isBank (bank, TailoredFactoryBank::plucks))
    {
        p.filterEnvAttack = 0.003f;
        p.filterEnvDecay = 0.12f + 0.85f * T;
        p.filterEnvSustain = 0.0f;
        p.filterEnvRelease = 0.12f + 0.7f * Q;
    }
    else
    {
        // The filter opens faster than the sound swells. An attack of 2 s gives 0.9 s, while an
        // amplitude attack of 0.003 s would give 0.00135 s and is held at 0.003 s.
        p.filterEnvAttack = clamp (0.45f * p.attack, 0.003f, 3.2f);
        p.filterEnvDecay = clamp (0.72f * p.decay, 0.05f, 4.2f);
        p.filterEnvSustain = clamp (0.72f * p.sustain, 0.0f, 0.9f);
        p.filterEnvRelease = clamp (0.72f * p.release, 0.06f, 6.8f);
    }
}

// Step 4: motion envelopes 1 and 2 follow the amplitude envelope too.
void applyMotionEnvelopes (PresetData& p) noexcept
{
    // The lower bounds are far above the shortest amplitude times, so percussive presets still get
    // usable modulation. With an attack of 0.003 s and no sustain, the first envelope becomes 0.1
    // s and 0.3, the second 0.2 s and 0.25.
    p.motionEnvAttack[0] = clamp (0.65f * p.attack, 0.1f, 3.5f);
    p.motionEnvDecay[0] = clamp (0.85f * p.decay, 0.2f, 4.5f);
    p.motionEnvSustain[0] = clamp (0.8f * p.sustain, 0.3f, 0.9f);
    p.motionEnvRelease[0] = clamp (0.76f * p.release, 0.5f, 6.5f);
    p.motionEnvVelocity[0] = 0.0f;
    // The second envelope scales attack, decay and release by larger factors and has larger
    // minimum times, so it moves more slowly than the first. Its sustain is scaled lower.
    p.motionEnvAttack[1] = clamp (0.95f * p.attack, 0.2f, 4.5f);
    p.motionEnvDecay[1] = clamp (1.1f * p.decay, 0.3f, 5.2f);
    p.motionEnvSustain[1] = clamp (0.7f * p.sustain, 0.25f, 0.82f);
    p.motionEnvRelease[1] = clamp (0.88f * p.release, 0.6f, 7.5f);
    p.motionEnvVelocity[1] = 0.0f;
}

// Step 5: tone-shaping fields derived from the macros.
void applyMacroToneShaping (PresetData& p, int bank, int j, float Vplus) noexcept
{
    // The formulas from here on read the macros as the identity step left them. If the last stage
    // later raises tone or air, the fields derived here are not computed again.
    p.noiseColor = 0.42f + 0.18f * Vplus;
    p.noiseFilterCutoff = 5200.0f + 8800.0f * p.air;
    p.windColor = 0.4f + 0.2f * p.air;
    p.windMotion = 0.2f + 0.38f * p.motion;
    p.windWidth = 0.24f + 0.54f * p.width;
    p.subShape = 0.42f + 0.2f * p.warmth;
    p.subFollow = 0.46f + 0.24f * p.depth;
    p.shimmerTune = 0.44f + 0.22f * p.air;
    p.shimmerMotion = 0.12f + 0.36f * p.motion;
    p.textureMotion = 0.14f + 0.34f * p.motion;
    p.textureStereo = 0.28f + 0.5f * p.width;
    // Neighbouring presets, and equal positions in neighbouring banks, get different characters.
    // Bank 3 at j 2 gives 5 % 4 = 1.
    p.auraCharacter = (bank + j) % 4;
    p.filterMotion = 0.04f + 0.26f * p.motion;
    p.glowWarmth = 0.4f + 0.35f * p.warmth;
    p.glowBloom = 0.2f + 0.42f * p.space;
    p.harmonicTilt = 0.34f + 0.34f * p.tone;
    p.airEnvAmount = 0.08f + 0.2f * p.air;
    p.airEnvRate = 0.16f + 0.28f * p.motion;
    p.auraEnvAmount = 0.08f + 0.22f * p.halvane;
    p.auraEnvRate = 0.08f + 0.24f * p.drift;
    p.filterHarmonicTracking = 0.16f + 0.3f * p.tone;
    // Low focus and air damping are among the fields the last stage may reduce, to 0.42 and 0.3,
    // when a preset stays too dark. At full air the damping starts at 0.56.
    p.filterLowFocus = 0.28f + 0.3f * p.depth;
    p.filterAirDamping = 0.24f + 0.32f * p.air;
    p.chorusRate = 0.045f + 0.13f * p.motion;
    p.chorusDepth = 0.22f + 0.32f * p.width;
    p.ensembleRate = 0.06f + 0.07f * p.motion;
    p.ensembleDepth = 0.22f + 0.24f * p.width;
    p.ensembleSpread = 0.42f + 0.38f * p.width;
    p.dimensionRate = 0.035f + 0.05f * p.motion;
    p.dimensionDepth = 0.18f + 0.2f * p.width;
    p.dimensionSpread = 0.46f + 0.38f * p.width;
    p.dimensionTone = 0.36f + 0.32f * p.tone;
}
} // namespace

//==============================================================================
void applyProfessionalBankRole (PresetData& p, int bank, int j, int identityIndex) noexcept
{
    // Values read here before they are written are the identity step's.
    const auto s = computeFactoryShades (bank, j);

    // The order matters. Organic replaces its amplitude envelope in the second call, and the third
    // and fourth calls scale whatever envelope they find, so running them earlier would leave them
    // following the wrong one.
    applyAmpEnvelopeAndCutoff (p, bank, j, s.Q, s.T);
    applyBankRoleSettings (p, bank, j, identityIndex, s.Q, s.T);
    applyFilterEnvelope (p, bank, s.Q, s.T);
    applyMotionEnvelopes (p);
    applyMacroToneShaping (p, bank, j, s.Vplus);
}

//==============================================================================
namespace
{
// Switches and layer levels as the last stage finds them: the limits and the loudness estimate read
// these, not the values the stage has since changed.
struct StageStart
{
    // Whether an effect counts as on is decided from these flags when the final limits are
    // applied.
    bool filter2On, chorusOn, ensembleOn, dimensionOn, delayOn, glideOn, lfo2On, rnd1On;
    float texture, harmonicGlow, aura, shimmer, glow, wind, ensembleMix, chorusMix, delayMix, reverbMix;
};

StageStart captureStageStart (const PresetData& p) noexcept
{
    // The values are matched to the struct by position. Swapping two switches or two levels would
    // compile without complaint and feed the wrong one to the limits or to the loudness formula.
    return { p.filter2Enabled, p.chorus,      p.ensemble,      p.dimension,          p.delayEnabled, p.glideEnabled,
             p.lfo2Enabled,    p.rnd1Enabled, p.textureAmount, p.harmonicGlowAmount, p.auraAmount,   p.shimmerAmount,
             p.glowAmount,     p.windAmount,  p.ensembleMix,   p.chorusMix,          p.delayMix,     p.reverbMix };
}

// Where filter 1's cutoff at middle C must reach, or that the floor does not apply.
struct CutoffFloor
{
    // When true, hz is not used and raiseCutoffToFloor is not called. Later steps then take the
    // filter's kind from skipMode.
    bool skipped;
    int skipMode; // filter 1's mode when skipped
    float hz;
};

// Routing the estimates through here keeps the count returned by the stage correct. A direct call
// to the estimator would go uncounted.
float countedCutoffEstimate (const PresetData& p, int& estimates) noexcept
{
    ++estimates;
    return estimateFactoryFilter1CutoffAtMiddleC (p);
}

// Step 1: the first preset of a bank is a plain starting point. Other presets keep a non-low-pass
// filter 1 and skip the floor.
CutoffFloor prepareCutoffFloor (PresetData& p, int bank, bool isFirst, bool filter2On) noexcept
{
    // The table is indexed without a check, so bank must be 0 to 13.
    CutoffFloor cutoffFloor { false, 0, cutoffFloors[bank] };

    if (isFirst)
    {
        raiseTo (p.osc1Level, 0.94f);
        raiseTo (p.osc2Level, 0.9f);
        p.filter1Enabled = true;
        // Together with the slope on the next line this puts the first preset on the plain floor,
        // neither skipped nor multiplied by 1.2.
        p.filter1Mode = 0;
        p.filter1Slope = 0;
        p.filter1Resonance = std::min (p.filter1Resonance, 0.3f);
        p.envAmpVelocity = std::min (p.envAmpVelocity, 0.36f);

        // Formants keep their own shift because it is part of the vowel sound. Organic's first
        // preset loses the 0.3 set by its role and gets 0.5.
        if (! isBank (bank, TailoredFactoryBank::formants))
            p.filterFormantShift = 0.5f;

        if (filter2On && p.filterRouting == 0)
        {
            p.filterRouting = 1;
            p.filterBalance = clamp (p.filterBalance, 0.28f, 0.44f);
        }
    }
    else if (p.filter1Mode != 0)
    {
        // The mode is remembered here so that the cutoff ranges and the brightness estimate agree
        // on the same filter kind.
        cutoffFloor.skipped = true;
        cutoffFloor.skipMode = p.filter1Mode;
    }
    else if (p.filter1Slope == 1)
    {
        // Slope 1 has to reach a floor one fifth higher, for example 1080 Hz instead of 900 Hz for
        // pads.
        cutoffFloor.hz = cutoffFloor.hz * 1.2f;
    }

    return cutoffFloor;
}

// Step 2: the cutoff floor at middle C.
void raiseCutoffToFloor (PresetData& p, float floorHz, int& estimates) noexcept
{
    const auto e0 = countedCutoffEstimate (p, estimates);
    // Scales the cutoff by the missing ratio. With a floor of 900, an estimate of 600 and a cutoff
    // of 1500, it becomes 2250. The minimum of 20 keeps the division away from zero.
    if (floorHz > e0)
        p.filter1Cutoff = clamp (p.filter1Cutoff * (floorHz / std::max (e0, 20.0f)), 260.0f, 14500.0f);

    // Measured again because the cutoff may have hit its 14500 limit, and because the estimate
    // also depends on macros and shaping fields and need not grow in proportion to the cutoff.
    const auto e1 = countedCutoffEstimate (p, estimates);
    // A shortfall of up to 4 percent is accepted. For a floor of 900 Hz, the second correction
    // starts below 864 Hz.
    if (e1 < 0.96f * floorHz)
    {
        raiseTo (p.tone, 0.42f);
        raiseTo (p.air, 0.12f);
        p.filterAirDamping = std::min (p.filterAirDamping, 0.3f);
        p.filterLowFocus = std::min (p.filterLowFocus, 0.42f);

        // The previous estimate no longer holds once tone, air, damping and focus may have
        // changed, so the final scaling needs a new one.
        const auto e2 = countedCutoffEstimate (p, estimates);
        // This scaling works in both directions. If the four adjustments brought the estimate to
        // 1000 against a floor of 900, a cutoff of 2000 comes down to 1800. The result is not
        // measured again here.
        p.filter1Cutoff = clamp ((p.filter1Cutoff * floorHz) / std::max (e2, 20.0f), 260.0f, 14500.0f);
    }
}

// Step 3: levels and filter modes.
void limitLevelsAndFilterModes (PresetData& p, const CutoffFloor& cutoffFloor, bool filter2On) noexcept
{
    // These ranges apply before the loudness estimate, which reads the oscillator levels and mix
    // and should see their final values.
    p.osc1Level = clamp (p.osc1Level, 0.82f, 1.0f);
    p.osc2Level = clamp (p.osc2Level, 0.8f, 1.0f);
    p.oscMix = clamp (p.oscMix, 0.18f, 0.78f);
    p.filter1Resonance = clamp (p.filter1Resonance, 0.03f, 0.48f);
    p.filter2Resonance = clamp (p.filter2Resonance, 0.03f, 0.42f);

    // The floor did not run for these presets, so their cutoff gets a range suited to the mode
    // instead. Modes other than 1 and 2 are left alone here.
    if (cutoffFloor.skipped)
    {
        if (cutoffFloor.skipMode == 2)
            p.filter1Cutoff = clamp (p.filter1Cutoff, 180.0f, 1450.0f);
        else if (cutoffFloor.skipMode == 1)
            p.filter1Cutoff = clamp (p.filter1Cutoff, 620.0f, 5600.0f);
    }

    // A filter 2 that is off, or in another mode, is bound only by the wider range in
    // limitVoiceRanges.
    if (filter2On)
    {
        if (p.filter2Mode == 2)
            p.filter2Cutoff = clamp (p.filter2Cutoff, 160.0f, 1800.0f);
        else if (p.filter2Mode == 1)
            p.filter2Cutoff = clamp (p.filter2Cutoff, 720.0f, 7200.0f);
    }
}

// Step 5: level staging from an estimate of the preset's loudness.
void stageEngineGain (PresetData& p, int bank, bool isFirst, const StageStart& start, float sub, const CutoffFloor& cutoffFloor,
                      int& estimates) noexcept
{
    const auto isBasses = isBank (bank, TailoredFactoryBank::basses);
    const auto oscA = (1.0f - p.oscMix) * p.osc1Level;
    const auto oscB = p.osc2Level * p.oscMix;
    // Adds the two oscillators as powers, not as amplitudes. With both levels at 1, an even mix
    // gives 0.707 and a mix of 0.18 gives about 0.84, so a blended pair counts as quieter and
    // receives more gain.
    const auto oscillatorEnergy = std::sqrt (oscA * oscA + oscB * oscB);
    // Texture weighs most for its amount and glow least. The sub comes in as a parameter because
    // basses narrow it beforehand without writing it back to the preset.
    const auto layerEnergy =
        1.2f * start.texture
        + ((0.11f * start.harmonicGlow + (0.12f * start.aura + (0.15f * start.shimmer + 0.3f * sub))) + 0.08f * start.glow)
        + 0.55f * start.wind;
    // Taken after the cutoff has been floored and limited, so it describes the sound that is being
    // levelled. It also runs, and is counted, for presets that skipped the floor.
    const auto e3 = countedCutoffEstimate (p, estimates);

    float brightness;

    if (cutoffFloor.skipped)
    {
        brightness = cutoffFloor.skipMode == 1 ? 0.68f : (cutoffFloor.skipMode == 2 ? 0.72f : 0.88f);
    }
    else
    {
        // Rises from 0.42 toward 0.97 as the filter opens. An estimate of 700 Hz gives 0.695 and
        // one of 2100 Hz gives 0.8325. The steeper slope then takes off 12 percent.
        brightness = 0.42f + 0.55f * (e3 / (700.0f + e3));
        if (p.filter1Slope == 1)
            brightness = brightness * 0.88f;
    }

    // The reduction depends on filter 2's mode and applies only with routing 0, read after the
    // first preset may have been rerouted.
    if (start.filter2On && p.filterRouting == 0)
        brightness = brightness * (p.filter2Mode == 1 ? 0.82f : (p.filter2Mode == 2 ? 0.86f : 0.92f));

    // Equals 1 when the four mixes are zero and grows gently from there. A reverb mix of 0.3 alone
    // gives 1.042.
    const auto effects = 0.05f * start.ensembleMix + (0.06f * start.chorusMix + (0.1f * start.delayMix + (1.0f + 0.14f * start.reverbMix)));
    const auto level = levelClassFor (bank);
    const auto loudness = (oscillatorEnergy + layerEnergy) * brightness * level.weight * effects;

    // With oscillators at 0.707, layers at 0.05, brightness 0.8325, weight 0.96 and effects 1.042,
    // loudness is about 0.63, and 0.496 / 0.63 gives a gain near 0.79. At or below 0.3 the
    // quotient would exceed the ceiling in each class anyway, so taking the ceiling directly
    // avoids a tiny divisor without causing a jump.
    p.engineGain = loudness > 0.3f ? clamp (level.target / loudness, level.floor, level.ceiling) : level.ceiling;

    // The first preset of a bank is kept from coming out quiet, even when its estimate asks for a
    // lower gain.
    if (isFirst)
        p.engineGain = std::max (p.engineGain, isBasses ? 0.9f : 0.86f);
}

// Step 6, first part: envelope, filter, layer and unison ranges.
void limitVoiceRanges (PresetData& p, bool glideOn, float sub) noexcept
{
    p.envAmpVelocity = clamp (p.envAmpVelocity, 0.12f, 0.72f);
    p.filter1Velocity = clamp (p.filter1Velocity, 0.0f, 0.58f);
    p.filterEnvVelocity = clamp (p.filterEnvVelocity, 0.0f, 0.58f);

    // These three are fixed for the whole bank, whatever the earlier steps stored.
    p.softClipEnabled = false;
    p.performanceMode = 1;
    p.sparkleGlowEnabled = true;
    // The switch recorded at the start decides, so a leftover time cannot stay behind on a preset
    // without glide.
    p.glideTime = glideOn ? clamp (p.glideTime, 0.0f, 0.25f) : 0.0f;

    p.osc1Shape = clamp01 (p.osc1Shape);
    p.osc2Shape = clamp01 (p.osc2Shape);
    p.osc1Drift = clamp01 (p.osc1Drift);
    p.osc2Drift = clamp01 (p.osc2Drift);

    p.attack = clamp (p.attack, 0.003f, 5.2f);
    p.decay = clamp (p.decay, 0.04f, 5.5f);
    p.sustain = clamp01 (p.sustain);
    p.release = clamp (p.release, 0.06f, 8.8f);

    // Applies to presets that skipped the floor as well, and uses the same bounds as
    // raiseCutoffToFloor, so a cutoff raised there passes unchanged.
    p.filter1Cutoff = clamp (p.filter1Cutoff, 260.0f, 14500.0f);
    p.filter1EnvAmount = clamp (p.filter1EnvAmount, -0.3f, 0.42f);
    p.filter1Drive = clamp (p.filter1Drive, 0.0f, 1.05f);
    p.filter1KeyTrack = clamp (p.filter1KeyTrack, 0.0f, 0.72f);

    // Wider than the bounds of the scaled filter envelope in step 3, so values from that branch
    // pass through unaltered.
    p.filterEnvDecay = clamp (p.filterEnvDecay, 0.04f, 4.8f);
    p.filterEnvRelease = clamp (p.filterEnvRelease, 0.06f, 7.5f);

    p.filter2Cutoff = clamp (p.filter2Cutoff, 420.0f, 16000.0f);
    p.filter2Drive = clamp (p.filter2Drive, 0.0f, 0.88f);
    p.filter2EnvAmount = clamp (p.filter2EnvAmount, -0.25f, 0.32f);
    p.filterBalance = clamp01 (p.filterBalance);
    p.filterStereo = clamp01 (p.filterStereo);

    p.whiteNoiseMix = clamp (p.whiteNoiseMix, 0.0f, 0.008f);
    p.pinkNoiseMix = clamp (p.pinkNoiseMix, 0.0f, 0.014f);
    p.windAmount = clamp (p.windAmount, 0.0f, 0.07f);
    p.textureAmount = clamp (p.textureAmount, 0.0f, 0.07f);
    p.airTextureAmount = clamp (p.airTextureAmount, 0.0f, 0.075f);
    p.sparkleAmount = clamp (p.sparkleAmount, 0.0f, 0.24f);
    p.sparkleMix = clamp (p.sparkleMix, 0.0f, 0.18f);
    p.glowAmount = clamp (p.glowAmount, 0.0f, 0.34f);
    p.glowMix = clamp (p.glowMix, 0.0f, 0.22f);
    // Writes the passed value, not the field's own. This is where the narrower sub range of the
    // basses reaches the preset: a sub of 0.6 arrives here as 0.44.
    p.subAmount = clamp (sub, 0.0f, 0.48f);
    p.shimmerAmount = clamp (p.shimmerAmount, 0.0f, 0.42f);
    p.auraAmount = clamp (p.auraAmount, 0.0f, 0.38f);
    p.auraMorph = clamp (p.auraMorph, 0.0f, 0.42f);
    p.harmonicGlowAmount = clamp (p.harmonicGlowAmount, 0.0f, 0.34f);

    p.unisonVoices = juce::jlimit (1, 12, p.unisonVoices);
    p.unisonSpread = clamp (p.unisonSpread, 0.0f, 42.0f);
    p.unisonPhase = clamp01 (p.unisonPhase);
    p.voiceVariation = clamp (p.voiceVariation, 0.0f, 0.24f);
}

// Step 6, second part: effects are zeroed when off, modulation depths kept gentle.
void limitEffectsAndModulation (PresetData& p, const StageStart& start) noexcept
{
    // The lower bounds make an enabled effect audible even when its stored amount or mix was near
    // zero. Ensemble, dimension and delay follow the same pattern.
    if (start.chorusOn)
    {
        p.chorusAmount = clamp (p.chorusAmount, 0.08f, 0.62f);
        p.chorusMix = clamp (p.chorusMix, 0.06f, 0.42f);
    }
    else
    {
        p.chorusAmount = p.chorusMix = 0.0f;
    }

    if (start.ensembleOn)
    {
        p.ensembleAmount = clamp (p.ensembleAmount, 0.1f, 0.56f);
        p.ensembleMix = clamp (p.ensembleMix, 0.06f, 0.36f);
    }
    else
    {
        p.ensembleAmount = p.ensembleMix = 0.0f;
    }

    if (start.dimensionOn)
    {
        p.dimensionAmount = clamp (p.dimensionAmount, 0.08f, 0.52f);
        p.dimensionMix = clamp (p.dimensionMix, 0.05f, 0.34f);
    }
    else
    {
        p.dimensionAmount = p.dimensionMix = 0.0f;
    }

    if (start.delayOn)
    {
        p.delayMix = clamp (p.delayMix, 0.035f, 0.22f);
        p.delayFeedback = clamp (p.delayFeedback, 0.08f, 0.46f);
    }
    else
    {
        // Feedback is left as it was, since with a mix of zero it adds nothing to the output.
        p.delayMix = 0.0f;
    }

    // Read from the preset directly because none of the steps in this stage writes the reverb
    // switch. A mix below 0.1 comes up to 0.1 while the reverb is on.
    if (p.reverb)
    {
        p.reverbAmount = clamp (p.reverbAmount, 0.12f, 0.72f);
        p.reverbMix = clamp (p.reverbMix, 0.1f, 0.56f);
    }
    else
    {
        p.reverbAmount = p.reverbMix = 0.0f;
    }

    p.lfo1Depth = clamp (p.lfo1Depth, 0.0f, 0.24f);
    p.lfo2Depth = start.lfo2On ? clamp (p.lfo2Depth, 0.0f, 0.16f) : 0.0f;
    // The third LFO and the second random source get no depth in any factory preset, while LFO 2
    // and the first random source keep a small depth when switched on.
    p.lfo3Depth = 0.0f;
    p.rnd1Depth = start.rnd1On ? clamp (p.rnd1Depth, 0.0f, 0.1f) : 0.0f;
    p.rnd2Depth = 0.0f;

    // The list holds addresses, so the loop changes the preset's own macros and not copies of
    // them.
    for (auto* macro : { &p.halvane, &p.drift, &p.tone, &p.motion, &p.depth, &p.width, &p.space, &p.air, &p.warmth })
        *macro = clamp01 (*macro);
}
} // namespace

// Expects the role to have run, bank in 0 to 13 and j = 0 for the bank's first preset. The
// returned count is 1 when the floor is skipped, otherwise 3, or 4 if the second correction was
// needed.
int applyFactoryCutoffFloorAndLevels (PresetData& p, int bank, int j) noexcept
{
    int estimates = 0;
    const auto isFirst = j == 0;
    // Has to come before the first change, so that the later steps judge the preset as it arrived.
    const auto start = captureStageStart (p);
    auto sub = p.subAmount;

    const auto cutoffFloor = prepareCutoffFloor (p, bank, isFirst, start.filter2On);

    if (! cutoffFloor.skipped)
        raiseCutoffToFloor (p, cutoffFloor.hz, estimates);

    limitLevelsAndFilterModes (p, cutoffFloor, start.filter2On);

    // Step 4: basses stay low-passed, sustained and grounded.
    if (isBank (bank, TailoredFactoryBank::basses))
    {
        p.filter1Mode = 0;
        // Narrower than the general cutoff range, so it still holds after limitVoiceRanges.
        p.filter1Cutoff = clamp (p.filter1Cutoff, 720.0f, 12000.0f);
        raiseTo (p.sustain, 0.6f);
        // Kept in the local variable so that the gain estimate and the final limit use the same
        // value. The preset's field changes only in limitVoiceRanges.
        sub = clamp (p.subAmount, 0.24f, 0.44f);
    }

    // Runs after the filter and oscillator limits, whose results it measures, and before the
    // remaining limits, so layer amounts count here at their unclamped values.
    stageEngineGain (p, bank, isFirst, start, sub, cutoffFloor, estimates);
    limitVoiceRanges (p, start.glideOn, sub);
    limitEffectsAndModulation (p, start);
    return estimates;
}

} // namespace halvane::factory
