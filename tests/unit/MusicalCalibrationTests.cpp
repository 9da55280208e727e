/*
 * Pins down the calibration that generated presets go through: traits are derived from category
 * and name, then two passes limit, lift or re-draw the fields of a PresetData. Tests typically
 * build a record with a category, push a few fields beyond their limits, run one or both passes
 * and compare the result with a table of family limits. With keepCharacter true the passes draw no
 * random numbers, so most limit tests use that mode. Where draws matter, a second generator with
 * the same seed replays them, which makes their number and order part of what is checked.
 */
#include "processor/library/FactoryBank.h"
#include "processor/library/PresetGenerators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::PresetData;
using namespace halvane::generators;
using halvane::factory::estimateFactoryFilter1CutoffAtMiddleC;

namespace
{
// Fields not set here keep PresetData's defaults, so expected values may rest on those defaults
// too.
PresetData record (const juce::String& category, const juce::String& name = "Test")
{
    PresetData p;
    p.category = category;
    p.name = name;
    return p;
}

std::string describe (const MusicalTraits& t)
{
    std::string s;
    // The order here fixes the order of words in the result, and the expected strings in the trait
    // table must follow it.
    const std::pair<bool, const char*> items[] = {
        { t.texture, "texture" }, { t.vocal, "vocal" }, { t.pluck, "pluck" }, { t.keys, "keys" },
        { t.bass, "bass" },       { t.bell, "bell" },   { t.lead, "lead" },   { t.rhythmic, "rhythmic" },
        { t.organic, "organic" }, { t.drone, "drone" }, { t.fx, "fx" },       { t.atmosphere, "atmosphere" },
        { t.pad, "pad" },         { t.airy, "airy" },   { t.deep, "deep" },   { t.spacious, "spacious" },
        { t.moving, "moving" },   { t.warm, "warm" },   { t.wide, "wide" },   { t.ambient, "ambient" },
    };

    for (const auto& [on, label] : items)
        if (on)
            s += (s.empty() ? "" : " ") + std::string (label);

    return s;
}

// Both passes, as every generator calls them.
void calibrate (PresetData& p, juce::Random& random, bool keepCharacter)
{
    // The order matters: the profile works on what the calibration left, and with keepCharacter
    // false it continues the same random sequence, five draws after the first ten.
    applyMusicalHalvaneStrellPresetCalibration (p, random, keepCharacter);
    applyHalvaneStrellMusicalModeProfile (p, random, keepCharacter);
}

void calibrate (PresetData& p)
{
    // The seed has no effect, since keeping character takes no draws from it.
    juce::Random unused (1);
    calibrate (p, unused, true);
}

// Macros and shaping that put filter 1's middle-C estimate 8 octaves below its cutoff.
void pushEstimateDown (PresetData& p)
{
    // Eight octaves are a factor of 2^8 = 256, so a cutoff of 260 Hz is estimated at about 1.02
    // Hz.
    p.halvane = 0.0f;
    p.tone = 0.0f;
    p.air = 0.0f;
    p.warmth = 1.0f;
    p.depth = 0.0f;
    p.filterMotion = 0.0f;
    p.filterHarmonicTracking = 0.0f;
    p.filterAirDamping = 1.0f;
    p.filterLowFocus = 1.0f;
    p.filterFormantShift = 0.0f;
    p.filter1EnvAmount = 0.0f;
}
} // namespace

//==============================================================================
TEST (MusicalCalibration, TraitsComeFromCategoryKeywordsAndTheName)
{
    struct Case
    {
        const char* category;
        const char* name;
        const char* traits;
    };

    // The category "FX" counts only as a whole and in capitals: "fx" gives nothing and "FX Pads"
    // is just a pad. The "User" rows share a category without traits of its own, so their traits
    // come from the name. A name adds character but no family here: "Motion" as a category is
    // rhythmic and moving, while in a name it gives moving alone.
    const Case cases[] = {
        { "FX", "", "fx spacious moving ambient" },
        { "fx", "", "" },
        { "FX Pads", "", "pad warm wide" },
        { "Texture Pads", "", "texture pad airy moving warm wide" },
        { "Pads", "", "pad warm wide" },
        { "Atmospheres", "", "atmosphere airy deep spacious wide ambient" },
        { "Bells & Mallets", "", "bell airy" },
        { "Formants", "", "vocal airy spacious wide ambient" },
        { "Choirs", "", "vocal airy spacious wide ambient" },
        { "Vocals", "", "vocal airy spacious wide" },
        { "Motion", "", "rhythmic moving" },
        { "Arps & Sequences", "", "rhythmic moving" },
        { "Basses", "", "bass deep" },
        { "Drones", "", "drone deep spacious ambient" },
        { "Keys", "", "keys warm" },
        { "Organic", "", "organic warm" },
        { "Leads", "", "lead" },
        { "Plucks", "", "pluck" },
        { "All Presets", "Amber Memory", "" },
        { "User", "Deep Glass Motion", "airy deep moving" },
        { "User", "Warm Horizon Nebula", "spacious warm wide ambient" },
        { "User", "MIDNIGHT current", "deep moving" },
        { "User", "velvet cathedral air", "airy spacious warm ambient" },
        { "", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (getMusicalTraits (c.category, c.name)), c.traits) << c.category << " / " << c.name;
}

TEST (MusicalCalibration, EachPassDrawsExactlyItsCountOrNone)
{
    // The categories range from several traits to none, because the number of draws must not
    // depend on the family. Otherwise a change of category would shift the later values of a
    // seeded generator.
    const char* const categories[] = { "Pads", "FX", "Basses", "Plucks", "Atmospheres", "Formants", "All Presets", "" };

    for (const auto* category : categories)
    {
        for (const auto keepCharacter : { false, true })
        {
            for (const juce::int64 seed : { 1LL, 42LL, -7LL, 0x123456789abLL })
            {
                // The seed of a juce::Random is its whole state and moves on with each draw, so
                // equal seeds after a pass mean that equally many numbers were taken. The twin
                // isn't reset between the passes: without keepCharacter it stands at 10 draws
                // after the first and 15 after the second.
                juce::Random random (seed), twin (seed);
                auto p = record (category);

                applyMusicalHalvaneStrellPresetCalibration (p, random, keepCharacter);
                for (int i = 0; i < (keepCharacter ? 0 : 10); ++i)
                    twin.nextFloat();
                EXPECT_EQ (random.getSeed(), twin.getSeed()) << category << " calibration, keep " << keepCharacter;

                applyHalvaneStrellMusicalModeProfile (p, random, keepCharacter);
                for (int i = 0; i < (keepCharacter ? 0 : 5); ++i)
                    twin.nextFloat();
                EXPECT_EQ (random.getSeed(), twin.getSeed()) << category << " mode profile, keep " << keepCharacter;
            }
        }
    }
}

TEST (MusicalCalibration, KeepingCharacterLeavesTheVoicingAndIsRepeatable)
{
    // The values lie far from a usual voicing so that an unwanted re-draw or limit would show.
    // Resonance 1.9 and drive 3.5, for example, are beyond the 0.48 and 1.15 at which a re-draw
    // stops.
    auto input = record ("Pads", "Test");
    input.tone = 0.93f;
    input.warmth = 0.07f;
    input.motion = 0.81f;
    input.depth = 0.02f;
    input.width = 0.99f;
    input.space = 0.01f;
    input.filter1Resonance = 1.9f;
    input.filter1Drive = 3.5f;
    input.softClipEnabled = true;
    input.halvane = 0.97f;
    input.drift = 0.03f;

    // Keeping character draws nothing: another seed gives the very same record.
    auto a = input, b = input;
    calibrate (a);
    // The short overload above seeds with 1, so this run differs from it in the seed alone.
    juce::Random otherSeed (2);
    calibrate (b, otherSeed, true);

    EXPECT_EQ (a.tone, input.tone);
    EXPECT_EQ (a.warmth, input.warmth);
    EXPECT_EQ (a.motion, input.motion);
    EXPECT_EQ (a.depth, input.depth);
    EXPECT_EQ (a.width, input.width);
    EXPECT_EQ (a.space, input.space);
    EXPECT_EQ (a.filter1Resonance, input.filter1Resonance);
    EXPECT_EQ (a.filter1Drive, input.filter1Drive);
    EXPECT_TRUE (a.softClipEnabled);
    EXPECT_EQ (a.halvane, input.halvane);
    EXPECT_EQ (a.drift, input.drift);

    // These three may change even when character is kept, through gain staging, the cutoff lift
    // and the air ceiling. They are therefore compared between the two runs and not with the
    // input.
    EXPECT_EQ (a.engineGain, b.engineGain);
    EXPECT_EQ (a.filter1Cutoff, b.filter1Cutoff);
    EXPECT_EQ (a.air, b.air);

    // Re-drawing never touches the two main macros either, and switches soft clipping off.
    juce::Random random (99);
    auto c = input;
    calibrate (c, random, false);
    EXPECT_EQ (c.halvane, input.halvane);
    EXPECT_EQ (c.drift, input.drift);
    EXPECT_FALSE (c.softClipEnabled);
}

TEST (MusicalCalibration, RedrawsBlendADrawWithTheOldValueInTableOrder)
{
    // One re-drawn field: the result is span x r + low + keep x old, limited to clampLo..clampHi.
    // For the tone of "Atmospheres" with an old value of 0.9 and r = 0.5 that is 0.23 + 0.18 +
    // 0.648 = 1.058, which ends at 1.
    struct Row
    {
        float PresetData::*field;
        float keep, low, span, clampLo, clampHi;
    };

    struct Case
    {
        const char* category;
        // The rows stand in the order in which the pass draws, one number for each. Moving a row
        // would pair its field with another field's number.
        std::vector<Row> rows;
    };

    // "Atmospheres": airy, deep, spacious and wide: M 0.5, A 0.55, D 1, W 0.65, S 1.
    // "Drones": deep and spacious only: M 0.5, A 0.28, D 1, W 0.65, S 1.
    const Case cases[] = {
        { "Atmospheres",
          { { &PresetData::tone, 0.72f, 0.18f, 0.64f - 0.18f, 0.0f, 1.0f },
            { &PresetData::warmth, 0.6f, 0.65f * 0.18f + 0.22f, (0.22f * 0.65f + 0.46f) - (0.65f * 0.18f + 0.22f), 0.0f, 1.0f },
            { &PresetData::motion, 0.62f, 0.12f, (0.26f + 0.5f * 0.3f) - 0.12f, 0.0f, 1.0f },
            { &PresetData::depth, 0.64f, 1.0f * 0.18f + 0.18f, (0.26f * 1.0f + 0.4f) - (1.0f * 0.18f + 0.18f), 0.0f, 1.0f },
            { &PresetData::width, 0.66f, 0.24f, 0.74f - 0.24f, 0.0f, 1.0f },
            { &PresetData::space, 0.68f, 0.18f, (0.44f + 1.0f * 0.14f) - 0.18f, 0.0f, 1.0f },
            { &PresetData::air, 0.42f, 0.035f, (0.55f * 0.12f + 0.115f) - 0.035f, 0.0f, 1.0f },
            { &PresetData::filter1Cutoff, 0.72f, 280.0f, 2800.0f - 280.0f, 520.0f, 9800.0f },
            { &PresetData::filter1Resonance, 0.7f, 0.025f, 0.115f, 0.02f, 0.48f },
            { &PresetData::filter1Drive, 0.58f, 0.02f, 0.22f - 0.02f, 0.0f, 1.15f } } },
        { "Drones",
          { { &PresetData::tone, 0.72f, 0.18f, 0.52f - 0.18f, 0.0f, 1.0f },
            { &PresetData::warmth, 0.6f, 0.65f * 0.18f + 0.22f, (0.22f * 0.65f + 0.46f) - (0.65f * 0.18f + 0.22f), 0.0f, 1.0f },
            { &PresetData::motion, 0.62f, 0.12f, (0.26f + 0.5f * 0.3f) - 0.12f, 0.0f, 1.0f },
            { &PresetData::depth, 0.64f, 1.0f * 0.18f + 0.18f, (0.26f * 1.0f + 0.4f) - (1.0f * 0.18f + 0.18f), 0.0f, 1.0f },
            { &PresetData::width, 0.66f, 0.24f, 0.59999996f - 0.24f, 0.0f, 1.0f },
            { &PresetData::space, 0.68f, 0.18f, (0.44f + 1.0f * 0.14f) - 0.18f, 0.0f, 1.0f },
            { &PresetData::air, 0.42f, 0.035f, (0.28f * 0.12f + 0.115f) - 0.035f, 0.0f, 1.0f },
            { &PresetData::filter1Cutoff, 0.72f, 280.0f, 1850.0f - 280.0f, 520.0f, 9800.0f },
            { &PresetData::filter1Resonance, 0.7f, 0.025f, 0.115f, 0.02f, 0.48f },
            { &PresetData::filter1Drive, 0.58f, 0.02f, 0.22f - 0.02f, 0.0f, 1.15f } } },
    };

    for (const auto& c : cases)
    {
        // Filter 1 is off so that only the re-draw moves its cutoff.
        auto old = record (c.category);
        old.filter1Enabled = false;
        old.tone = 0.9f;
        old.warmth = 0.2f;
        old.motion = 0.5f;
        old.depth = 0.0f;
        old.width = 0.3f;
        old.space = 0.3f;
        old.air = 0.5f;
        // The kept part is 0.72 x 12000 = 8640 Hz. With the draw, "Atmospheres" lands between 8920
        // and 11440 Hz before the ceiling of 9800, so both limited and unlimited results are
        // possible. Resonance keeps 1.4 and drive 1.74, so these two end at their ceilings
        // whatever is drawn.
        old.filter1Cutoff = 12000.0f;
        old.filter1Resonance = 2.0f;
        old.filter1Drive = 3.0f;

        for (const juce::int64 seed : { 3LL, 0x5DEECE66DLL, -123456789LL, 0x7FFFFFFFFFFFLL })
        {
            auto q = old;
            juce::Random random (seed), twin (seed);
            // The calibration runs alone here, because the mode profile would change some of these
            // fields again, air among them.
            applyMusicalHalvaneStrellPresetCalibration (q, random, false);

            for (const auto& row : c.rows)
            {
                const auto r = twin.nextFloat();
                // The terms are grouped as they must be in the calibration: the comparison is
                // exact, and another order of the float operations could differ in the last bit.
                const auto expected = juce::jlimit (row.clampLo, row.clampHi, (row.span * r + row.low) + row.keep * (old.*(row.field)));
                EXPECT_EQ (q.*(row.field), expected) << c.category << " seed " << seed;
            }
        }
    }
}

TEST (MusicalCalibration, AttackAndReleaseFollowTheFirstMatchingFamily)
{
    // Both ends of the range allowed for each envelope time, in seconds.
    struct Case
    {
        const char* category;
        float attackLo, attackHi, releaseLo, releaseHi;
    };

    // The rows with two families fix which one wins. "Rhythmic Plucks" releases for up to 2.4 s as
    // a pluck and not 1.2 s as rhythmic. "Rhythmic Bells" takes the short rhythmic attack of 0.18
    // s but the long bell release of 4.2 s, so attack and release don't rank the families alike. A
    // category without traits, such as "All Presets", gets the same limits as pads.
    const Case cases[] = {
        { "FX", 0.003f, 5.2f, 0.06f, 6.2f },
        { "Plucks", 0.003f, 0.18f, 0.06f, 2.4f },
        { "Rhythmic Plucks", 0.003f, 0.18f, 0.06f, 2.4f },
        { "Rhythmic Bells", 0.003f, 0.18f, 0.06f, 4.2f },
        { "Rhythmic", 0.003f, 0.18f, 0.06f, 1.2f },
        { "Motion", 0.003f, 0.18f, 0.06f, 1.2f },
        { "Bells & Mallets", 0.003f, 0.45f, 0.06f, 4.2f },
        { "Keys", 0.008f, 0.45f, 0.18f, 3.4f },
        { "Basses", 0.008f, 0.9f, 0.18f, 3.2f },
        { "Leads", 0.008f, 0.32f, 0.18f, 2.8f },
        { "Organic", 0.008f, 1.1f, 0.18f, 4.0f },
        { "Atmospheres", 0.45f, 3.6f, 1.2f, 6.2f },
        { "Formants", 0.45f, 3.6f, 1.2f, 6.2f },
        { "Pads", 0.45f, 2.8f, 1.2f, 4.8f },
        { "All Presets", 0.45f, 2.8f, 1.2f, 4.8f },
    };

    for (const auto& c : cases)
    {
        // One record starts at or below the floors and one far above the ceilings, so each of the
        // four limits is reached exactly.
        auto low = record (c.category);
        low.attack = 0.0f;
        low.release = -1.0f;
        calibrate (low);

        auto high = record (c.category);
        high.attack = 100.0f;
        high.release = 100.0f;
        calibrate (high);

        EXPECT_EQ (low.attack, c.attackLo) << c.category;
        EXPECT_EQ (high.attack, c.attackHi) << c.category;
        EXPECT_EQ (low.release, c.releaseLo) << c.category;
        EXPECT_EQ (high.release, c.releaseHi) << c.category;
    }
}

TEST (MusicalCalibration, SpreadDepthsAndLayersMeetTheirFamilyLimits)
{
    struct Case
    {
        const char* category;
        // Two ceilings grow with a trait weight: LFO depth is 0.18 + 0.12 x M and voice variation
        // is 0.18 + 0.12 x D. "Basses", with M 0.25 and D 1, get 0.21 and 0.3.
        float spreadLo, spreadHi, lfo1DepthMax, subMax, shimmerMax, auraMax, voiceVariationMax;
    };

    // Spread lo 0 for the tight families; ceilings from M, D and S.
    const Case cases[] = {
        { "Pads", 8.0f, 36.0f, 0.18f + 0.12f * 0.25f, 0.26f, 0.24f, 0.28f, 0.18f + 0.12f * 0.35f },
        { "Basses", 0.0f, 28.0f, 0.18f + 0.12f * 0.25f, 0.48f, 0.24f, 0.28f, 0.18f + 0.12f * 1.0f },
        { "Textures", 8.0f, 36.0f, 0.18f + 0.12f * 1.0f, 0.26f, 0.42f, 0.28f, 0.18f + 0.12f * 0.35f },
        { "Drones", 8.0f, 28.0f, 0.18f + 0.12f * 0.5f, 0.38f, 0.24f, 0.36f, 0.18f + 0.12f * 1.0f },
        { "Bells & Mallets", 0.0f, 28.0f, 0.18f + 0.12f * 0.25f, 0.26f, 0.36f, 0.28f, 0.18f + 0.12f * 0.35f },
    };

    for (const auto& c : cases)
    {
        auto low = record (c.category);
        // A spread below zero isn't merely cut to zero: pads, textures and drones are lifted to 8,
        // while basses and bells may go down to 0.
        low.unisonSpread = -5.0f;
        low.lfo1Depth = -1.0f;
        calibrate (low);
        EXPECT_EQ (low.unisonSpread, c.spreadLo) << c.category;
        EXPECT_EQ (low.lfo1Depth, 0.0f) << c.category;

        auto high = record (c.category);
        high.unisonSpread = 60.0f;
        high.lfo1Depth = high.subAmount = high.shimmerAmount = high.auraAmount = high.voiceVariation = 1.0f;
        calibrate (high);
        EXPECT_EQ (high.unisonSpread, c.spreadHi) << c.category;
        // Ceilings computed from a weight are compared with a small tolerance because they may
        // round differently. The plain constants below must match exactly.
        EXPECT_FLOAT_EQ (high.lfo1Depth, c.lfo1DepthMax) << c.category;
        EXPECT_EQ (high.subAmount, c.subMax) << c.category;
        EXPECT_EQ (high.shimmerAmount, c.shimmerMax) << c.category;
        EXPECT_EQ (high.auraAmount, c.auraMax) << c.category;
        EXPECT_FLOAT_EQ (high.voiceVariation, c.voiceVariationMax) << c.category;
    }
}

TEST (MusicalCalibration, EffectsThatAreOffLoseTheirMix)
{
    struct Case
    {
        const char* category;
        bool chorus, reverb, delay;
        // An effect that is off loses its mix, and the reverb its amount too, but the delay keeps
        // its feedback of 0.9. When the effect is on, the same fields are limited instead:
        // reverbAmount rises from 0.01 to its floor of 0.16 and the feedback falls to 0.42.
        float chorusMix, reverbMix, reverbAmount, delayMix, delayFeedback;
    };

    // Inputs: chorusMix 0.9, reverbMix 0.9, reverbAmount 0.01, delayMix 0.9, delayFeedback 0.9.
    const Case cases[] = {
        { "Pads", false, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f },
        { "Pads", true, true, true, 0.38f, 0.44f, 0.16f, 0.2f, 0.42f },
        { "Atmospheres", true, true, true, 0.38f, 0.54f, 0.16f, 0.2f + 0.04f, 0.42f },
        { "Atmospheres", true, false, false, 0.38f, 0.0f, 0.0f, 0.0f, 0.9f },
    };

    for (const auto& c : cases)
    {
        auto p = record (c.category);
        p.chorus = c.chorus;
        p.reverb = c.reverb;
        p.delayEnabled = c.delay;
        p.chorusMix = p.reverbMix = p.delayMix = p.delayFeedback = 0.9f;
        p.reverbAmount = 0.01f;
        calibrate (p);

        EXPECT_EQ (p.chorusMix, c.chorusMix) << c.category;
        EXPECT_EQ (p.reverbMix, c.reverbMix) << c.category;
        EXPECT_EQ (p.reverbAmount, c.reverbAmount) << c.category;
        EXPECT_FLOAT_EQ (p.delayMix, c.delayMix) << c.category;
        EXPECT_EQ (p.delayFeedback, c.delayFeedback) << c.category;
    }
}

TEST (MusicalCalibration, BassLeavesAsALowPassWithBodyAndOthersKeepHighPassesLow)
{
    auto bass = record ("Basses");
    // Mode 2 is the high-pass. A bass is switched to mode 0, the low-pass, whereas the pad below
    // keeps its mode and has its cutoff limited.
    bass.filter1Mode = 2;
    bass.filter1Cutoff = 100.0f;
    bass.sustain = 0.1f;
    calibrate (bass);
    EXPECT_EQ (bass.filter1Mode, 0);
    // Just a lower bound, since a low-pass may also be lifted towards its family's target.
    EXPECT_GE (bass.filter1Cutoff, 720.0f);
    EXPECT_EQ (bass.sustain, 0.58f);

    auto pad = record ("Pads");
    pad.filter1Mode = 2;
    pad.filter1Cutoff = 5000.0f;
    pad.sustain = 0.1f;
    calibrate (pad);
    EXPECT_EQ (pad.filter1Mode, 2);
    EXPECT_EQ (pad.filter1Cutoff, 1450.0f);
    EXPECT_EQ (pad.sustain, 0.1f);

    // The same record goes through again, still as a high-pass. Together with the 1450 Hz above
    // this gives the allowed range of 180 to 1450 Hz.
    pad.filter1Cutoff = 20.0f;
    calibrate (pad);
    EXPECT_EQ (pad.filter1Cutoff, 180.0f);
}

TEST (MusicalCalibration, ALowPassBelowItsFamilyTargetIsLiftedNeverLowered)
{
    // Keys at 24 dB: target 1050 x 1.2 = 1260 Hz at middle C.
    auto dull = record ("Keys");
    dull.filter1Slope = 1;
    dull.filter1Cutoff = 300.0f;
    // Taken before calibrating, since the lift changes the cutoff. The two assertions guard the
    // formula below: at 1260 Hz or more nothing would be lifted, and at 20 Hz or less the divisor
    // would be 20 and not the estimate.
    const auto estimate = estimateFactoryFilter1CutoffAtMiddleC (dull);
    ASSERT_LT (estimate, 1260.0f);
    ASSERT_GT (estimate, 20.0f);
    calibrate (dull);
    // The lift multiplies the cutoff by target / estimate. An estimate of 600 Hz, for instance,
    // would turn 300 Hz into 630 Hz. The estimate moves in proportion to the cutoff, so the next
    // check finds it back at the target.
    EXPECT_FLOAT_EQ (dull.filter1Cutoff, (1260.0f * 300.0f) / estimate);
    EXPECT_NEAR (estimateFactoryFilter1CutoffAtMiddleC (dull), 1260.0f, 1.0f);

    auto bright = record ("Keys");
    bright.filter1Slope = 1;
    // Already above the target, so the cutoff has to stay as it is.
    bright.filter1Cutoff = 9000.0f;
    calibrate (bright);
    EXPECT_EQ (bright.filter1Cutoff, 9000.0f);

    auto off = record ("Keys");
    // The lift applies to a low-pass that is switched on. This record and the band-pass after it
    // start as dull as the first one and must come out untouched.
    off.filter1Enabled = false;
    off.filter1Cutoff = 300.0f;
    calibrate (off);
    EXPECT_EQ (off.filter1Cutoff, 300.0f);

    auto bandPass = record ("Keys");
    bandPass.filter1Mode = 1;
    bandPass.filter1Cutoff = 300.0f;
    calibrate (bandPass);
    EXPECT_EQ (bandPass.filter1Cutoff, 300.0f);

    // Eight octaves down the estimate would be 1 Hz; it divides as 20 Hz. Pads at 24 dB, target 1080 Hz.
    auto buried = record ("Pads");
    pushEstimateDown (buried);
    buried.filter1Cutoff = 260.0f;
    ASSERT_LE (estimateFactoryFilter1CutoffAtMiddleC (buried), 20.0f);
    calibrate (buried);
    // The floor keeps the result at 14040 Hz. Dividing by the real estimate of about 1.02 Hz would
    // ask for some 276000 Hz.
    EXPECT_FLOAT_EQ (buried.filter1Cutoff, (1080.0f * 260.0f) / 20.0f);
}

TEST (MusicalCalibration, EngineGainFollowsLevelLoadFilterAndFamily)
{
    // Defaults in "Pads" with filter 1 off (estimate 20000 Hz), worked by hand in single precision:
    // level 0.70767224, load 0.19935802, mode factor 0.83723289, x 0.7290197.
    auto pad = record ("Pads");
    pad.filter1Enabled = false;
    calibrate (pad);
    // The tolerance covers the rounding of the figures worked by hand.
    EXPECT_NEAR (pad.engineGain, 0.66939205f, 1.0e-6f);

    // A quiet, very dark record (x below 0.3) ends at the top of its family's range.
    for (const auto& [category, top] : { std::pair { "Basses", 0.94f }, std::pair { "Plucks", 0.92f } })
    {
        auto p = record (category);
        pushEstimateDown (p);
        p.filter1Slope = 1;
        // Silent oscillators and layers leave little level or load to hold the gain down, so it
        // rises until the family's upper limit stops it.
        p.osc1Level = p.osc2Level = 0.0f;
        p.oscMix = 0.5f;
        p.subAmount = p.shimmerAmount = p.auraAmount = p.harmonicGlowAmount = p.textureAmount = p.windAmount = 0.0f;
        calibrate (p);
        EXPECT_EQ (p.engineGain, top) << category;
    }

    // A loud, bright record ends at the bottom: 0.62 for wide pads, 0.66 for a plain category.
    for (const auto& [category, bottom] : { std::pair { "Pads", 0.62f }, std::pair { "User", 0.66f } })
    {
        auto p = record (category);
        // With the filter off the estimate is 20000 Hz, the bright extreme. Together with full
        // layers this pushes the gain below the family's range, and exactly the lower limit is
        // left.
        p.filter1Enabled = false;
        p.filter1Mode = 3;
        p.subAmount = p.shimmerAmount = p.auraAmount = p.harmonicGlowAmount = 1.0f;
        calibrate (p);
        EXPECT_EQ (p.engineGain, bottom) << category;
    }
}

TEST (MusicalCalibration, ModeProfileNudgesWithinAmbientLimitsAndKeepsGlowAlive)
{
    // "Choirs" is ambient, "Vocals" only spacious: their aura and glow nudges stop at different ceilings.
    struct Case
    {
        const char* category;
        float auraMax, glowMax;
    };

    for (const auto& c : { Case { "Choirs", 0.34f, 0.3f }, Case { "Vocals", 0.26f, 0.22f } })
    {
        auto p = record (c.category);
        p.auraAmount = p.harmonicGlowAmount = 1.0f;
        juce::Random random (5);
        // The profile runs alone because the calibration has aura limits of its own. Both fields
        // start at 1 and the nudge adds to that, so the ceiling must be applied after the nudge,
        // and the result doesn't depend on the seed.
        applyHalvaneStrellMusicalModeProfile (p, random, false);
        EXPECT_EQ (p.auraAmount, c.auraMax) << c.category;
        EXPECT_EQ (p.harmonicGlowAmount, c.glowMax) << c.category;
    }

    // Moving: internal motion and slow drift may reach 0.26 + 0.14 and 0.22 + 0.12.
    auto moving = record ("Motion");
    moving.internalMotion1 = moving.slowDriftAmount = 1.0f;
    // Glow is switched off and its amounts set to zero to show that the profile turns it on again
    // and raises air, glowAmount and glowMix to a floor of 0.02.
    moving.sparkleGlowEnabled = false;
    moving.air = moving.glowAmount = moving.glowMix = 0.0f;
    juce::Random random (6);
    applyHalvaneStrellMusicalModeProfile (moving, random, false);
    EXPECT_FLOAT_EQ (moving.internalMotion1, 0.4f);
    EXPECT_FLOAT_EQ (moving.slowDriftAmount, 0.34f);
    EXPECT_TRUE (moving.sparkleGlowEnabled);
    EXPECT_EQ (moving.air, 0.02f);
    EXPECT_EQ (moving.glowAmount, 0.02f);
    EXPECT_EQ (moving.glowMix, 0.02f);

    // A nudge only adds: from the floor, each field lands within base..base + span of its old value.
    auto quiet = record ("Pads");
    // Aura amount must land between 0.115 and 0.145 and aura morph between 0.11 and 0.155. The
    // generator carries on from the record above, which is fine because the bounds hold for any
    // draw. A draw stays below 1, so the upper ends are exclusive, with 1e-6 to spare for
    // rounding.
    quiet.auraAmount = 0.1f;
    quiet.auraMorph = 0.1f;
    applyHalvaneStrellMusicalModeProfile (quiet, random, false);
    EXPECT_GE (quiet.auraAmount, 0.1f + 0.015f);
    EXPECT_LT (quiet.auraAmount, 0.1f + 0.015f + 0.030000001f + 1.0e-6f);
    EXPECT_GE (quiet.auraMorph, 0.1f + 0.01f);
    EXPECT_LT (quiet.auraMorph, 0.1f + 0.055f + 1.0e-6f);

    // The noise allowance of the profile: 0.45 airy, 0.22 ambient, 0.06 otherwise.
    for (const auto& [category, allowance] :
         { std::pair { "Textures", 0.45f }, std::pair { "Drones", 0.22f }, std::pair { "Keys", 0.06f } })
    {
        auto p = record (category);
        // Full noise is cut to the ceiling even when character is kept. That ceiling shows which
        // allowance was chosen: 0.00401 for "Textures", about 0.0036 for "Drones" and about 0.0033
        // for "Keys".
        p.whiteNoiseMix = 1.0f;
        applyHalvaneStrellMusicalModeProfile (p, random, true);
        EXPECT_FLOAT_EQ (p.whiteNoiseMix, 0.0032f + 0.0018f * allowance) << category;
    }
}

TEST (MusicalCalibration, NoiseAndAirCeilingsScaleWithTheClampedAllowance)
{
    // The highest value a field may keep is base + perAllowance x allowance. For air that is 0.52
    // at an allowance of 0, 0.58 at 0.5 and 0.64 at 1.
    struct Ceiling
    {
        float PresetData::*field;
        float base, perAllowance;
    };

    const Ceiling ceilings[] = {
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

    // The second number is the allowance after limiting to 0..1: -1 must act like 0, and 3 like 1.
    for (const auto& [allowance, effective] : { std::pair { -1.0f, 0.0f }, std::pair { 0.0f, 0.0f }, std::pair { 0.5f, 0.5f },
                                                std::pair { 1.0f, 1.0f }, std::pair { 3.0f, 1.0f } })
    {
        PresetData loud, negative;

        for (const auto& c : ceilings)
        {
            // 1 is above each ceiling in the table, the largest being 0.64 for air, so each field
            // has to be cut. The negative record tests the floor of zero in the same way.
            loud.*(c.field) = 1.0f;
            negative.*(c.field) = -0.5f;
        }

        applyMusicalNoiseAndAirLimits (loud, allowance);
        applyMusicalNoiseAndAirLimits (negative, allowance);

        for (const auto& c : ceilings)
        {
            EXPECT_FLOAT_EQ (loud.*(c.field), c.base + c.perAllowance * effective) << "allowance " << allowance;
            EXPECT_EQ (negative.*(c.field), 0.0f) << "allowance " << allowance;
        }
    }

    // Values under their ceiling stay as they are.
    PresetData quiet;
    // An allowance of 0 gives the lowest ceilings, 0.0032 for white noise and 0.52 for air. Both
    // values are still below them, so they must come back bit for bit.
    quiet.whiteNoiseMix = 0.001f;
    quiet.air = 0.3f;
    applyMusicalNoiseAndAirLimits (quiet, 0.0f);
    EXPECT_EQ (quiet.whiteNoiseMix, 0.001f);
    EXPECT_EQ (quiet.air, 0.3f);
}
