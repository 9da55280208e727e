/*
 * Turns keywords in a preset's category and name into trait flags, and uses them to choose ranges
 * for its envelope, filter, layers, effects and gain. Two entry points work on the same preset,
 * each deriving the traits again. The calibration optionally redraws the main controls, applies
 * limits, lifts a dull low-pass and computes the gain last, since that depends on everything
 * before it. The mode profile makes smaller random nudges and then applies noise ceilings. With
 * keepCharacter set, neither takes a value from the caller's random generator.
 */
#include "processor/library/PresetGenerators.h"
#include "processor/library/FactoryBank.h"

#include <cmath>

// The musical calibration: derives a few traits from the category and name of a generated preset and
// brings its sound into ranges that suit that kind of sound, ending with an engine gain that evens out
// the loudness of generated presets. Single-precision arithmetic in the grouping written; the number
// and order of random draws are part of the behaviour (the same seed must give the same preset).

namespace halvane::generators
{
namespace
{
using kernels::clamp;

// 0 up to the ceiling.
inline float ceilingOf (float x, float ceiling) noexcept { return clamp (x, 0.0f, ceiling); }

inline void clampField (float& field, float lo, float hi) noexcept { field = clamp (field, lo, hi); }
inline void ceilField (float& field, float ceiling) noexcept { field = ceilingOf (field, ceiling); }

// Matches any part of the text regardless of case, so "Key" finds "Keys", and "Air" would also
// match a name containing "Fairy".
inline bool has (const juce::String& text, const char* keyword) { return text.containsIgnoreCase (juce::StringRef (keyword)); }

// Profile numbers of the calibration pass.
struct CalibrationProfile
{
    // Scales from 0 to 1 that the limit formulas multiply. Air doubles as the allowance for the
    // noise ceilings.
    float motion, air, depth, warmthCeiling, space;
};

// Where several traits apply, the leftmost test wins. A plain "Drone" category is deep and
// spacious, giving motion 0.5, air 0.28, depth 1, warmth ceiling 0.65 and space 1.
CalibrationProfile getCalibrationProfile (const MusicalTraits& t) noexcept
{
    CalibrationProfile p {};
    p.motion = t.moving ? 1.0f : (t.spacious ? 0.5f : 0.25f);
    p.air = t.airy ? 0.55f : (t.spacious ? 0.28f : (t.wide ? 0.18f : 0.06f));
    p.depth = t.deep ? 1.0f : (t.spacious ? 0.72f : 0.35f);
    p.warmthCeiling = t.warm ? 1.0f : (t.deep ? 0.65f : 0.35f);
    p.space = t.spacious ? 1.0f : 0.0f;
    return p;
}

struct TimeLimits
{
    // The order matters, because getAttackReleaseLimits fills these by position.
    float attackLo, attackHi, releaseLo, releaseHi;
};

// The first family that matches gives the attack and release limits in seconds.
TimeLimits getAttackReleaseLimits (const MusicalTraits& t) noexcept
{
    if (t.fx)
        return { 0.003f, 5.2f, 0.06f, 6.2f };
    if (t.pluck)
        return { 0.003f, 0.18f, 0.06f, 2.4f };
    // Has to come before the plain rhythmic test, which would cut a ringing bell's release to 1.2
    // seconds instead of 4.2.
    if (t.rhythmic && t.bell)
        return { 0.003f, 0.18f, 0.06f, 4.2f };
    if (t.rhythmic)
        return { 0.003f, 0.18f, 0.06f, 1.2f };
    if (t.bell)
        return { 0.003f, 0.45f, 0.06f, 4.2f };
    if (t.keys)
        return { 0.008f, 0.45f, 0.18f, 3.4f };
    if (t.bass)
        return { 0.008f, 0.9f, 0.18f, 3.2f };
    if (t.lead)
        return { 0.008f, 0.32f, 0.18f, 2.8f };
    if (t.organic)
        return { 0.008f, 1.1f, 0.18f, 4.0f };
    // Reached only when no earlier family matched, so a bass whose name contains "Cathedral" keeps
    // the bass limits and its fast attack.
    if (t.spacious)
        return { 0.45f, 3.6f, 1.2f, 6.2f };
    return { 0.45f, 2.8f, 1.2f, 4.8f };
}

// One re-drawn field: ((span r + low) + keep old), then clamped.
struct Redraw
{
    // A pointer to member lets one loop handle different preset fields.
    float PresetData::*field;
    // keep is the share of the old value that is added to the new draw, so the sum can exceed the
    // drawn range and needs the clamp.
    float keep, low, span, clampLo, clampHi;
};

// One nudged field of the mode profile: (r span + base) + old, then clamped.
struct Nudge
{
    float PresetData::*field;
    // Unlike Redraw, the old value is kept whole and the draw is added to it.
    float span, base, clampLo, clampHi;
};

struct NoiseCeiling
{
    float PresetData::*field;
    // Extra headroom at full allowance. An allowance of 0.55 puts the sparkleAmount ceiling at
    // 0.12 + 0.1 * 0.55 = 0.175.
    float base, perAllowance;
};

constexpr NoiseCeiling noiseCeilings[] = {
    { &PresetData::whiteNoiseMix, 0.0032f, 0.0018f },
    { &PresetData::pinkNoiseMix, 0.0075f, 0.0045f },
    { &PresetData::windAmount, 0.032f, 0.026f },
    { &PresetData::textureAmount, 0.026f, 0.024f },
    { &PresetData::airTextureAmount, 0.018f, 0.022f },
    { &PresetData::sparkleAmount, 0.12f, 0.1f },
    { &PresetData::sparkleMix, 0.06f, 0.07f },
    { &PresetData::sparkleMotion, 0.12f, 0.16f },
    { &PresetData::glowAmount, 0.16f, 0.12f },
    { &PresetData::glowMix, 0.1f, 0.09f },
    { &PresetData::air, 0.52f, 0.12f },
};

// Returns the wanted cutoff at middle C in hertz, but also edits the preset: a bass is forced to
// mode 0 and has its cutoff and sustain adjusted, and other sounds in mode 2 have their cutoff
// limited.
float getFilterFamilyTarget (PresetData& r, const MusicalTraits& t) noexcept
{
    float base = 900.0f;

    if (t.bass)
    {
        r.filter1Mode = 0;
        clampField (r.filter1Cutoff, 720.0f, 12000.0f);
        factory::raiseTo (r.sustain, 0.58f);
        base = 520.0f;
    }
    else
    {
        if (r.filter1Mode == 2)
            clampField (r.filter1Cutoff, 180.0f, 1450.0f);

        // First match wins, so a preset that is both drone and atmosphere gets 600. Without a
        // match, as for a plain pad, the base stays at 900.
        if (t.drone)
            base = 600.0f;
        else if (t.atmosphere)
            base = 650.0f;
        else if (t.keys)
            base = 1050.0f;
        else if (t.lead)
            base = 1200.0f;
        else if (t.bell || t.rhythmic || t.pluck)
            base = 1150.0f;
        else if (t.vocal)
            base = 1400.0f;
    }

    // Slope 1 asks for a 20 percent higher target: 520 Hz for a bass becomes 624 Hz.
    return r.filter1Slope == 1 ? base * 1.2f : base;
}

float computeCalibratedEngineGain (const PresetData& r, const MusicalTraits& t)
{
    const auto mix2 = r.oscMix * r.osc2Level;
    const auto mix1 = (1.0f - r.oscMix) * r.osc1Level;
    // The two oscillators add as a root of squares, as uncorrelated signals do, whereas the layer
    // load below is a plain weighted sum.
    const auto level = std::sqrt (mix2 * mix2 + mix1 * mix1);

    auto load = 0.3f * r.subAmount;
    load = load + 0.15f * r.shimmerAmount;
    load = load + 0.12f * r.auraAmount;
    load = load + 0.11f * r.harmonicGlowAmount;
    load = load + 1.2f * r.textureAmount;
    load = load + 0.55f * r.windAmount;

    const auto estimate = factory::estimateFactoryFilter1CutoffAtMiddleC (r);

    float modeFactor = 0.88f;

    switch (r.filter1Mode)
    {
        case 0:
            // Rises with the cutoff from 0.42 towards 0.97. At an estimate of 700 Hz it is 0.42 +
            // 0.5 * 0.55 = 0.695, and slope 1 reduces that to about 0.61.
            modeFactor = 0.42f + (estimate / (700.0f + estimate)) * 0.55f;
            if (r.filter1Slope == 1)
                modeFactor = modeFactor * 0.88f;
            break;
        case 1: modeFactor = 0.68f; break;
        case 2: modeFactor = 0.72f; break;
        default: break;
    }

    const auto familyFactor = (t.rhythmic || t.bell || t.pluck) ? 0.82f : (t.spacious ? 1.06f : 0.96f);

    auto x = ((load + level) * modeFactor) * familyFactor;

    // Written as a negated comparison so that NaN also becomes 0.3. The floor rules out a division
    // by zero.
    if (! (x > 0.3f))
        x = 0.3f;

    // Bass is tested first and so wins over the other families. With x at 0.7 the gain is 0.8; at
    // the floor of 0.3 the quotient is 1.87 and the clamp gives 0.94.
    if (t.bass)
        return clamp (0.56f / x, 0.74f, 0.94f);

    if (t.bell || t.pluck || t.rhythmic)
        return clamp (0.512f / x, 0.68f, 0.92f);

    return clamp (0.488f / x, (t.spacious || t.wide) ? 0.62f : 0.66f, 0.92f);
}
} // namespace

//==============================================================================
MusicalTraits getMusicalTraits (const juce::String& category, const juce::String& name)
{
    // The flags taken from the category alone must be set first, because the broader ones below
    // combine them with keywords from the name.
    MusicalTraits t;
    const auto& c = category;

    t.texture = has (c, "Texture");
    t.vocal = has (c, "Choir") || has (c, "Vocal") || has (c, "Formant");
    t.pluck = has (c, "Pluck");
    t.keys = has (c, "Key");
    t.bass = has (c, "Bass");
    t.bell = has (c, "Bell") || has (c, "Mallet");
    t.lead = has (c, "Lead");
    t.rhythmic = has (c, "Rhythmic") || has (c, "Motion") || has (c, "Sequence") || has (c, "Arp");
    t.organic = has (c, "Organic");
    t.drone = has (c, "Drone");
    // An exact, case-sensitive comparison, unlike the keyword searches around it.
    t.fx = c == "FX";
    t.atmosphere = has (c, "Atmosphere");
    t.pad = has (c, "Pad");

    t.airy = t.texture || t.vocal || t.bell || t.atmosphere || has (name, "Air") || has (name, "Glass");
    t.deep = t.bass || t.drone || t.atmosphere || has (name, "Deep") || has (name, "Midnight");
    t.spacious = t.fx || t.atmosphere || t.vocal || t.drone || has (name, "Cathedral") || has (name, "Nebula");
    t.moving = t.rhythmic || t.texture || t.fx || has (name, "Motion") || has (name, "Current");
    t.warm = t.pad || t.keys || t.organic || has (name, "Warm") || has (name, "Velvet");
    t.wide = t.pad || t.vocal || t.texture || t.atmosphere || has (name, "Wide") || has (name, "Horizon");
    // Close to spacious but narrower: a "Vocal" category is spacious without being ambient, while
    // "Choir" and "Formant" are both.
    t.ambient =
        t.fx || t.atmosphere || t.drone || has (c, "Choir") || has (c, "Formant") || has (name, "Cathedral") || has (name, "Nebula");
    return t;
}

// Only lowers values, apart from raising negative ones to zero. Both entry points use it, each
// with its own allowance.
void applyMusicalNoiseAndAirLimits (PresetData& record, float allowance) noexcept
{
    const auto a = clamp (allowance, 0.0f, 1.0f);

    for (const auto& row : noiseCeilings)
        ceilField (record.*(row.field), row.base + row.perAllowance * a);
}

namespace
{
// A generated sound's character is drawn again inside the ranges its traits allow, keeping part of
// the drawn value.
void redrawCharacter (PresetData& r, juce::Random& random, const MusicalTraits& t, const CalibrationProfile& profile)
{
    const auto M = profile.motion, A = profile.air, D = profile.depth, W = profile.warmthCeiling, S = profile.space;

    r.softClipEnabled = false;

    const auto warmthLow = W * 0.18f + 0.22f;
    // These lower bounds are named because each is used twice below, as the low end and again in
    // the span, which is written as high minus low.
    const auto depthLow = D * 0.18f + 0.18f;
    const auto cutoffLow = t.deep ? 280.0f : 620.0f;
    const auto driveHigh = t.warm ? 0.34f : 0.22f;

    // Row order is draw order, so moving or inserting a row changes every later value for a given
    // seed. For a tone of 0.5 without the airy trait, a draw of 0.5 gives 0.34 * 0.5 + 0.18 =
    // 0.35, plus 0.72 * 0.5, so 0.71.
    const Redraw redraws[] = {
        { &PresetData::tone, 0.72f, 0.18f, (t.airy ? 0.64f : 0.52f) - 0.18f, 0.0f, 1.0f },
        { &PresetData::warmth, 0.6f, warmthLow, (0.22f * W + 0.46f) - warmthLow, 0.0f, 1.0f },
        { &PresetData::motion, 0.62f, 0.12f, (0.26f + M * 0.3f) - 0.12f, 0.0f, 1.0f },
        { &PresetData::depth, 0.64f, depthLow, (0.26f * D + 0.4f) - depthLow, 0.0f, 1.0f },
        { &PresetData::width, 0.66f, 0.24f, (t.wide ? 0.74f : 0.59999996f) - 0.24f, 0.0f, 1.0f },
        { &PresetData::space, 0.68f, 0.18f, (0.44f + S * 0.14f) - 0.18f, 0.0f, 1.0f },
        { &PresetData::air, 0.42f, 0.035f, (A * 0.12f + 0.115f) - 0.035f, 0.0f, 1.0f },
        { &PresetData::filter1Cutoff, t.deep ? 0.72f : 0.92f, cutoffLow, (t.airy ? 2800.0f : 1850.0f) - cutoffLow, 520.0f, 9800.0f },
        { &PresetData::filter1Resonance, 0.7f, 0.025f, 0.115f, 0.02f, 0.48f },
        { &PresetData::filter1Drive, 0.58f, 0.02f, driveHigh - 0.02f, 0.0f, 1.15f },
    };

    for (const auto& row : redraws)
    {
        auto& field = r.*(row.field);
        // Exactly one draw per row, even if the clamp then hides its effect, so the generator
        // advances by ten whatever the traits are.
        const auto draw = random.nextFloat();
        const auto drawn = row.span * draw + row.low;
        field = clamp (drawn + row.keep * field, row.clampLo, row.clampHi);
    }
}

// Modulation depths and effect mixes within what the traits allow.
void limitModulationAndEffects (PresetData& r, const MusicalTraits& t, float M, float S) noexcept
{
    // Motion scales the headroom: at 0.25 the ceiling is 0.21, and at 1 it is 0.3.
    ceilField (r.lfo1Depth, 0.18f + 0.12f * M);
    ceilField (r.lfo2Depth, 0.055f + 0.075f * M);
    ceilField (r.lfo3Depth, 0.045f + 0.07f * M);
    ceilField (r.rnd1Depth, 0.035f + 0.065f * M);
    ceilField (r.rnd2Depth, 0.03f + 0.055f * M);

    // For each effect here, a disabled switch zeroes the mix, while an enabled chorus or reverb
    // also gets a minimum mix so that it stays audible.
    if (r.delayEnabled)
    {
        ceilField (r.delayMix, 0.2f + 0.04f * S);
        clampField (r.delayFeedback, 0.06f, 0.42f);
    }
    else
    {
        r.delayMix = 0.0f;
    }

    if (r.chorus)
        clampField (r.chorusMix, 0.1f, 0.38f);
    else
        r.chorusMix = 0.0f;

    if (r.reverb)
    {
        clampField (r.reverbMix, 0.12f, t.spacious ? 0.54f : 0.44f);
        clampField (r.reverbAmount, 0.16f, t.spacious ? 0.64f : 0.54f);
    }
    else
    {
        r.reverbMix = 0.0f;
        r.reverbAmount = 0.0f;
    }
}

// Layer amounts, internal motion and oscillator levels.
void limitLayersAndLevels (PresetData& r, const MusicalTraits& t, float M, float D, float S) noexcept
{
    // Bass must be tested before deep, because every bass is also deep and would otherwise get the
    // lower ceiling.
    ceilField (r.subAmount, t.bass ? 0.48f : (t.deep ? 0.38f : 0.26f));
    ceilField (r.shimmerAmount, t.texture ? 0.42f : (t.airy ? 0.36f : 0.24f));
    ceilField (r.auraAmount, t.spacious ? 0.36f : 0.28f);
    ceilField (r.harmonicGlowAmount, 0.24f + 0.08f * S);

    ceilField (r.internalMotion1, 0.24f + 0.18f * M);
    ceilField (r.internalMotion2, 0.2f + 0.16f * M);
    ceilField (r.internalMotion3, 0.22f + 0.18f * M);
    ceilField (r.slowDriftAmount, 0.18f + 0.18f * M);
    ceilField (r.voiceVariation, 0.18f + 0.12f * D);

    clampField (r.osc1Level, 0.78f, 1.0f);
    clampField (r.osc2Level, 0.76f, 1.0f);
    // Keeps both oscillators in the blend, each with a share of at least 14 percent.
    clampField (r.oscMix, 0.14f, 0.84f);
}

// Lift a low-pass that sits below the family's target at middle C, within 260 Hz..14.5 kHz.
void liftCutoffToFamilyTarget (PresetData& r, const MusicalTraits& t) noexcept
{
    // Called before the mode test on purpose: it can switch a bass to mode 0, and its edits apply
    // even if no lift follows.
    const auto target = getFilterFamilyTarget (r, t);

    if (r.filter1Enabled && r.filter1Mode == 0)
    {
        const auto estimate = factory::estimateFactoryFilter1CutoffAtMiddleC (r);

        // The estimate scales with the stored cutoff, so multiplying by target / estimate reaches
        // the target unless a clamp intervenes. With target 900, cutoff 400 and estimate 600, the
        // new cutoff is 600.
        if (target > estimate)
            r.filter1Cutoff = clamp ((target * r.filter1Cutoff) / (estimate > 20.0f ? estimate : 20.0f), 260.0f, 14500.0f);
    }
}
} // namespace

void applyMusicalHalvaneStrellPresetCalibration (PresetData& r, juce::Random& random, bool keepCharacter)
{
    const auto t = getMusicalTraits (r.category, r.name);
    const auto profile = getCalibrationProfile (t);
    const auto M = profile.motion, A = profile.air, D = profile.depth, S = profile.space;

    // Comes before the limits, so redrawn values are held to them too. Skipping it leaves the
    // generator where it was, which shifts the caller's later draws.
    if (! keepCharacter)
        redrawCharacter (r, random, t, profile);

    const auto times = getAttackReleaseLimits (t);
    clampField (r.attack, times.attackLo, times.attackHi);
    clampField (r.release, times.releaseLo, times.releaseHi);

    // Focused sounds may have no unison spread at all; the others are widened to at least 8.
    const auto tightSpread = t.pluck || t.keys || t.bass || t.lead || t.bell || t.rhythmic;
    clampField (r.unisonSpread, tightSpread ? 0.0f : 8.0f, t.wide ? 36.0f : 28.0f);

    applyMusicalNoiseAndAirLimits (r, A);

    limitModulationAndEffects (r, t, M, S);
    limitLayersAndLevels (r, t, M, D, S);
    // The estimate depends on tone, warmth, air and depth, so the lift must wait until the redraw
    // and the air ceiling have settled them.
    liftCutoffToFamilyTarget (r, t);

    // Last, because it reads the final oscillator levels, layer amounts and lifted cutoff.
    r.engineGain = computeCalibratedEngineGain (r, t);
}

void applyHalvaneStrellMusicalModeProfile (PresetData& r, juce::Random& random, bool keepCharacter)
{
    const auto t = getMusicalTraits (r.category, r.name);

    r.sparkleGlowEnabled = true;

    // Airy outranks ambient here, so a sound with both traits gets the larger allowance of 0.45.
    const auto noiseAllowance = t.airy ? 0.45f : (t.ambient ? 0.22f : 0.06f);
    const auto m = t.moving ? 1.0f : (t.ambient ? 0.48f : 0.22f);

    if (! keepCharacter)
    {
        // Base and span are positive, so a nudge only raises a value until the upper clamp
        // applies. A non-ambient auraAmount of 0.1 with a draw of 0.5 becomes 0.13. As with the
        // redraws, row order fixes which draw each field receives.
        const Nudge nudges[] = {
            { &PresetData::auraAmount, t.ambient ? 0.055f : 0.030000001f, 0.015f, 0.045f, t.ambient ? 0.34f : 0.26f },
            { &PresetData::auraMorph, 0.045f, 0.01f, 0.035f, 0.34f },
            { &PresetData::harmonicGlowAmount, 0.037f, 0.008f, 0.02f, t.ambient ? 0.3f : 0.22f },
            { &PresetData::internalMotion1, 0.044f, 0.006f, 0.02f, 0.26f + 0.14f * m },
            { &PresetData::slowDriftAmount, 0.036f, 0.004f, 0.015f, 0.22f + 0.12f * m },
        };

        for (const auto& row : nudges)
        {
            auto& field = r.*(row.field);
            const auto draw = random.nextFloat();
            field = clamp ((draw * row.span + row.base) + field, row.clampLo, row.clampHi);
        }
    }

    // None of the five nudged fields has a noise ceiling, so this does not undo the nudges.
    applyMusicalNoiseAndAirLimits (r, noiseAllowance);

    // The 0.02 used here lies well under the ceilings just applied; the tightest, for glowMix, is
    // at least 0.1.
    factory::raiseTo (r.air, 0.02f);
    factory::raiseTo (r.glowAmount, 0.02f);
    factory::raiseTo (r.glowMix, 0.02f);
}
} // namespace halvane::generators
