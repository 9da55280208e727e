/*
 * Builds the 280 factory presets and checks them against data tables, rules that hold for all of
 * them and values worked by hand. The presets lie in one list of 14 banks with 20 places each, so
 * index 20 b + j is place j of bank b, and the tests often change between the two forms. Some
 * tests call single recipe functions on presets of their own; the others read one shared bank.
 * Later recipe stages may overwrite what earlier ones wrote, so the hand-worked values are those
 * left at the end.
 */
#include "processor/library/FactoryBank.h"
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <set>

using P = HalvaneStrellAudioProcessor::PresetData;
using namespace halvane::factory;

namespace
{
// Built on the first call and kept until the program ends, so the tests that call it read the same
// 280 presets. The reference is const: a test that wants to change a preset must copy it or build
// a list of its own.
const std::vector<P>& bank()
{
    static const auto presets = []
    {
        std::vector<P> list;
        buildFactoryBank (list);
        return list;
    }();
    return presets;
}

// Relative tolerance: the recipe is single precision, the expectations below are worked in decimals.
void expectClose (double actual, double expected, const char* what)
{
    // Up to 1 the tolerance is a flat 0.00002, above that it grows with the value: 0.86 may be off
    // by 0.00002, a cutoff of 3950.724 by about 0.079. That leaves room for expectations written
    // with six decimals, but not for a wrong fourth decimal in a value below 1.
    EXPECT_NEAR (actual, expected, 2.0e-5 * std::max (1.0, std::abs (expected))) << what;
}

// Pairs a member of P with its expected value, so one loop can check a long list. A pointer to
// member names a whole float member, not one element of an array, so array fields such as
// motionEnvAttack need checks of their own.
struct FloatField
{
    const char* name;
    float P::*field;
    double expected;
};

void expectFields (const P& p, std::initializer_list<FloatField> fields)
{
    // A wrong field does not stop the loop, so one run lists each field that is off.
    for (const auto& f : fields)
        expectClose (p.*(f.field), f.expected, f.name);
}

// Gives a preset as the XML text of its value tree, so two presets can be compared over everything
// that tree carries. A failed conversion gives an empty text, and two empty texts are equal, so a
// caller must first make sure that the text is not empty.
juce::String documentText (HalvaneStrellAudioProcessor& processor, const P& preset)
{
    const auto xml = processor.presetDataToValueTree (preset).createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}
} // namespace

//==============================================================================
TEST (FactoryBank, NamesCategoriesAndSeedsFollowTheBankTable)
{
    // A missing file loads as an empty string and leaves no lines. The loop then checks nothing,
    // and it is the row count after it that makes the test fail.
    juce::StringArray lines;
    lines.addLines (halvane::test::testDataFile ("factory-presets.tsv").loadFileAsString());
    lines.removeEmptyStrings();

    ASSERT_EQ (bank().size(), 280u);
    std::set<juce::String> names;
    int rows = 0;

    for (const auto& line : lines)
    {
        if (line.startsWith ("#"))
            continue;

        // A row holds index, category, name and seed, parted by tabs so that the spaces inside
        // names stay. The two ASSERTs end the test at a bad row before its index reaches the
        // vector, whose operator[] does not check it.
        juce::StringArray cells;
        cells.addTokens (line, "\t", {});
        ASSERT_EQ (cells.size(), 4) << line;

        const auto index = cells[0].getIntValue();
        ASSERT_TRUE (juce::isPositiveAndBelow (index, 280)) << line;
        const auto& p = bank()[(size_t) index];

        EXPECT_EQ (p.category, cells[1]) << index;
        EXPECT_EQ (p.name, cells[2]) << index;
        EXPECT_EQ (p.seed, cells[3].getLargeIntValue()) << index;
        // The name function takes bank and place apart: index 163 is bank 163 / 20 = 8 and place
        // 163 % 20 = 3, which is "Blackwater Bass".
        EXPECT_STREQ (getFactoryPresetNameText (index / 20, index % 20), cells[2].toRawUTF8());
        names.insert (p.name);
        ++rows;
    }

    // The two counts work together. The set holds the bank's own names, so 280 rows with 280
    // different names mean that no index came twice and that each preset was compared with its
    // row.
    EXPECT_EQ (rows, 280);
    EXPECT_EQ (names.size(), 280u) << "names are unique across the bank";

    // The two ends, worked by hand: seed = 10736896 + 100 b + j.
    EXPECT_EQ (bank().front().name, "Amber Memory");
    EXPECT_EQ (bank().front().seed, 10736896);
    EXPECT_EQ (bank().back().name, "Last Light Resonance");
    EXPECT_EQ (bank().back().category, "Formants");
    // The last index is 279, so b = 279 / 20 = 13 and j = 279 % 20 = 19, which gives the 1300 and
    // the 19.
    EXPECT_EQ (bank().back().seed, 10736896 + 1300 + 19);
}

// Calls buildFactoryBank twice on one list. The first call must fill it; the second must see that
// it is not empty and touch neither the storage nor the entries, so that a changed preset
// survives.
TEST (FactoryBank, BuildingFillsOnlyAnEmptyListAndReservesOnce)
{
    std::vector<P> list;
    buildFactoryBank (list);
    ASSERT_EQ (list.size(), 280u);
    // A vector that grows push by push normally ends with spare room, so a capacity of exactly 280
    // shows that the room was reserved in advance.
    EXPECT_EQ (list.capacity(), 280u);

    // The size alone would not show a rebuild, as it would be 280 again. New storage would change
    // this address, and a refill in place would put "Amber Memory" back over "Edited".
    const auto* storage = list.data();
    list.front().name = "Edited";
    buildFactoryBank (list);

    EXPECT_EQ (list.size(), 280u);
    EXPECT_EQ (list.data(), storage);
    EXPECT_EQ (list.front().name, "Edited") << "a full list is left alone";
}

// The bank must depend on nothing but the recipe: a random value or state left behind by the first
// processor would make the two differ. Comparing the documents covers the stored fields without
// naming them one by one.
TEST (FactoryBank, TwoProcessorsHoldIdenticalBanks)
{
    HalvaneStrellAudioProcessor a, b;
    ASSERT_EQ (a.getBuiltInFactoryPresetCount(), 280);
    ASSERT_EQ (b.getBuiltInFactoryPresetCount(), 280);

    for (int i = 0; i < 280; ++i)
    {
        const auto textA = documentText (a, a.getPresetData (i));
        // Without this check two failed conversions would compare equal and the test would pass
        // with nothing compared.
        ASSERT_TRUE (textA.isNotEmpty());
        EXPECT_EQ (textA, documentText (b, b.getPresetData (i))) << i;
    }
}

//==============================================================================
TEST (FactoryBank, ShadesSpreadEveryBankOverItsRange)
{
    // b = 0, j = 0: r = 5, q = 4, t = 9, identity (0 + 0 + 6) mod 20 = 6.
    const auto s = computeFactoryShades (0, 0);
    EXPECT_EQ (s.r, 5);
    EXPECT_EQ (s.q, 4);
    EXPECT_EQ (s.t, 9);
    EXPECT_EQ (s.identityIndex, 6);
    EXPECT_FLOAT_EQ (s.S, 5.0f / 19.0f);
    EXPECT_FLOAT_EQ (s.Q, 4.0f / 18.0f);
    EXPECT_FLOAT_EQ (s.T, 9.0f / 19.0f);
    EXPECT_FLOAT_EQ (s.U, 0.08f);
    EXPECT_FLOAT_EQ (s.V, 0.16f);

    for (int b = 0; b < numBanks; ++b)
    {
        // A new set for each bank. It keeps a value once, so 20 entries after 20 presets mean that
        // no two presets of the bank share an r. Banks are not compared with each other.
        std::set<int> seen;
        for (int j = 0; j < presetsPerBank; ++j)
        {
            const auto shade = computeFactoryShades (b, j);
            seen.insert (shade.r);
            EXPECT_NE (shade.V, 0.0f);
            // Negative values are cut to 0 and positive ones kept: 0.16 stays 0.16, while -0.18
            // gives 0.
            EXPECT_EQ (shade.Vplus, shade.V > 0.0f ? shade.V : 0.0f);
        }
        EXPECT_EQ (seen.size(), 20u) << "r is a permutation in bank " << b;
    }
}

//==============================================================================
TEST (FactoryBank, IdentityRecordZeroGivesItsPairingTopologyAndRoutesAndLeavesTheRest)
{
    // The fields below get marked values, so that a write by the identity would show. Cutoff,
    // attack, reverb mix and LFO rate must come back as they are. Slot 5 of the matrix is the
    // opposite case: a leftover route that the identity must clear.
    P p;
    p.filter1Cutoff = 1234.0f;
    p.attack = 2.5f;
    p.reverbMix = 0.33f;
    p.lfo1Rate = 0.7f;
    p.matrixEnabled[5] = true;
    p.matrixAmount[5] = 0.5f;

    applyProfessionalPresetIdentity (p, 0);

    EXPECT_EQ (p.osc1Wave, 0);
    EXPECT_EQ (p.osc2Wave, 1);
    EXPECT_EQ (p.osc2Coarse, 0);
    EXPECT_EQ (p.osc1Fine, 0.0f);
    // The levels step with the record number i: 0.88 + 0.045 * ((i + 1) mod 3) and 0.86 + 0.035 *
    // ((i + 2) mod 4). Record 0 gives 0.88 + 0.045 = 0.925 and 0.86 + 0.07 = 0.93.
    expectFields (p, {
                         { "osc1Level", &P::osc1Level, 0.925 },           // 0.88 + 0.045 * (1 mod 3)
                         { "osc2Level", &P::osc2Level, 0.93 },            // 0.86 + 0.035 * (2 mod 4)
                         { "osc1PulseWidth", &P::osc1PulseWidth, 0.24 },  // 0.24 + 0.041 * 0
                         { "osc2PulseWidth", &P::osc2PulseWidth, 0.409 }, // 0.28 + 0.043 * 3
                         { "filterBalance", &P::filterBalance, 0.28 },
                         { "unisonSpread", &P::unisonSpread, 11.0 },
                         { "chorusAmount", &P::chorusAmount, 0.16 },
                         { "chorusMix", &P::chorusMix, 0.09 },
                         { "delayTime", &P::delayTime, 0.125 },
                         { "delayFeedback", &P::delayFeedback, 0.12 },
                         { "reverbSize", &P::reverbSize, 0.38 },
                         { "reverbDamp", &P::reverbDamp, 0.3 },
                         { "subAmount", &P::subAmount, 0.25 }, // layer family 0
                     });
    EXPECT_FALSE (p.osc1PwmEnabled);
    EXPECT_FALSE (p.osc2PwmEnabled);
    EXPECT_FALSE (p.filter2Enabled);
    EXPECT_EQ (p.filter2Mode, 0);
    EXPECT_EQ (p.filter2Model, 1); // (0 + 1 + 0) mod 3
    EXPECT_EQ (p.filter2Slope, 0);
    EXPECT_EQ (p.unisonVoices, 4);
    EXPECT_FALSE (p.unisonRandomPhaseEnabled);
    EXPECT_TRUE (p.chorus);
    EXPECT_FALSE (p.ensemble || p.dimension || p.delayEnabled);
    EXPECT_TRUE (p.reverb);
    // A delay that is off still gets its time, 0.125, and its feedback, 0.12, from the record; the
    // mix of 0 is what keeps it out of the sound settings.
    EXPECT_EQ (p.delayMix, 0.0f);
    EXPECT_EQ (p.delayType, 0);
    EXPECT_EQ (p.reverbType, 0);
    EXPECT_TRUE (p.matrixEnabled[0]);
    EXPECT_EQ (p.matrixSource[0], 1);
    EXPECT_EQ (p.matrixTarget[0], 7);
    EXPECT_FLOAT_EQ (p.matrixAmount[0], -0.055f); // i mod 3 = 0: negative
    EXPECT_EQ (p.matrixSource[1], 6);
    EXPECT_EQ (p.matrixTarget[1], 7);
    EXPECT_FLOAT_EQ (p.matrixAmount[1], 0.1f);
    // Clearing must reach slot 5, which was switched on with 0.5 above. A stage that wrote only
    // its own two slots would leave that route in place.
    for (int slot = 2; slot < 12; ++slot)
        EXPECT_TRUE (! p.matrixEnabled[(size_t) slot] && p.matrixAmount[(size_t) slot] == 0.0f) << slot;

    // Fields outside the identity stay as they were.
    EXPECT_EQ (p.filter1Cutoff, 1234.0f);
    EXPECT_EQ (p.attack, 2.5f);
    EXPECT_EQ (p.reverbMix, 0.33f);
    EXPECT_EQ (p.lfo1Rate, 0.7f);
}

// Record 7 takes the ways that record 0 does not: a detuned pair, filter 2 on, a delay and a
// positive first route. The second half applies the record to its own result, which must change
// nothing.
TEST (FactoryBank, IdentityRecordSevenGivesItsPairingTopologyAndRoutesAndRepeatsExactly)
{
    P q;
    applyProfessionalPresetIdentity (q, 7);
    // Oscillator 2 takes the record's detune of 5 as it is, and oscillator 1 goes 0.35 of it the
    // other way, to -1.75. The level formulas are those of record 0 with 7 put in: (7 + 2) mod 4 =
    // 1 gives 0.86 + 0.035 = 0.895.
    expectFields (q, {
                         { "osc1Fine", &P::osc1Fine, -1.75 }, // -0.35 * 5
                         { "osc2Fine", &P::osc2Fine, 5.0 },
                         { "osc1Level", &P::osc1Level, 0.97 }, // 0.88 + 0.045 * (8 mod 3)
                         { "osc2Level", &P::osc2Level, 0.895 },
                         { "delayTime", &P::delayTime, 0.375 }, // times[(21 + 3) mod 10]
                         { "delayMix", &P::delayMix, 0.097 },   // 0.055 + 0.021 * (14 mod 6)
                     });
    EXPECT_TRUE (q.filter2Enabled);
    EXPECT_EQ (q.filter2Mode, 2);
    EXPECT_EQ (q.filter2Model, 2);
    EXPECT_EQ (q.filter2Slope, 0);
    EXPECT_TRUE (q.delayEnabled);
    EXPECT_FALSE (q.chorus || q.ensemble || q.dimension);
    EXPECT_EQ (q.matrixTarget[0], 30);
    // 7 mod 3 = 1, so unlike record 0 the amount is positive: 0.055 + 0.018 * 2 = 0.091.
    EXPECT_FLOAT_EQ (q.matrixAmount[0], 0.091f);
    EXPECT_EQ (q.matrixSource[1], 7);
    EXPECT_EQ (q.matrixTarget[1], 78);
    EXPECT_FLOAT_EQ (q.matrixAmount[1], 0.122f);

    // Equal values after a second run show that the identity writes these fields from its record
    // and does not add to or scale what they held. A stage that multiplied a level would drift
    // with each call.
    auto twice = q;
    applyProfessionalPresetIdentity (twice, 7);
    EXPECT_EQ (twice.osc1Level, q.osc1Level);
    EXPECT_EQ (twice.matrixAmount, q.matrixAmount);
    EXPECT_EQ (twice.delayMix, q.delayMix);
}

// Checks the estimate as cutoff * 2^E, where E is a sum of octaves from the macros, the filter
// shaping and the filter envelope. Each case starts from settings whose E is 0 and changes a few
// of them, so the expected number shows the weight of just those terms.
TEST (FactoryBank, CutoffEstimateFollowsMacrosShapingAndEnvelope)
{
    // Macros that enter as 2 x - 1 stand at 0.5, where that is 0; those that enter directly stand
    // at 0, and the filter envelope is off. So E = 0 and the estimate is the 1000 Hz itself.
    const auto neutral = []
    {
        P p;
        p.halvane = 0.0f;
        p.tone = p.air = p.warmth = p.depth = p.filterFormantShift = 0.5f;
        p.filterMotion = p.filterHarmonicTracking = p.filterAirDamping = p.filterLowFocus = 0.0f;
        p.filterEnvEnabled = false;
        p.filter1Cutoff = 1000.0f;
        return p;
    };

    // edit works on a fresh neutral preset, so the cases depend neither on each other nor on their
    // order.
    struct Case
    {
        const char* what;
        std::function<void (P&)> edit;
        float expected;
    };

    // Two limits act at different points. E is held to 8 octaves before it is used: halvane 100
    // would give 145, so 10 Hz becomes 10 * 256 = 2560. The result is then held to at least 20 Hz,
    // so a neutral 5 Hz reads 20. With filter 1 off its cutoff of 50 does not count and the answer
    // is 20000.
    const Case cases[] = {
        { "neutral settings give the cutoff itself", [] (P&) {}, 1000.0f },
        { "filter 1 off",
          [] (P& p)
          {
              p.filter1Enabled = false;
              p.filter1Cutoff = 50.0f;
          },
          20000.0f },
        { "neutral, clamped below", [] (P& p) { p.filter1Cutoff = 5.0f; }, 20.0f },
        { "huge halvane saturates at 8 octaves",
          [] (P& p)
          {
              p.halvane = 100.0f;
              p.filter1Cutoff = 10.0f;
          },
          2560.0f },
        // E = 1.45 * 1 = 1.45 octaves.
        { "halvane 1", [] (P& p) { p.halvane = 1.0f; }, 1000.0f * std::exp2 (1.45f) },
        // E = 2.65 * (2 * 1 - 1) = 2.65; tone above 1 counts as 1.
        { "tone clamps at 1", [] (P& p) { p.tone = 3.0f; }, 1000.0f * std::exp2 (2.65f) },
        // E = 0.45 * 0.5 + 0.55 * 0.5 = 0.5: harmonic tracking counts twice.
        { "harmonic tracking", [] (P& p) { p.filterHarmonicTracking = 0.5f; }, 1000.0f * std::exp2 (0.5f) },
        // E = -1 * 1.1 * max(0.1, 0.35) = -0.385.
        { "negative envelope",
          [] (P& p)
          {
              p.filterEnvEnabled = true;
              p.filter1EnvAmount = -1.0f;
              p.filterEnvSustain = 0.1f;
          },
          1000.0f * std::exp2 (-0.385f) },
        { "positive envelope adds nothing",
          [] (P& p)
          {
              p.filterEnvEnabled = true;
              p.filter1EnvAmount = 0.4f;
          },
          1000.0f },
        { "negative envelope while off", [] (P& p) { p.filter1EnvAmount = -1.0f; }, 1000.0f },
        // E = -1.55 - 0.72 = -2.27.
        { "damping and low focus",
          [] (P& p)
          {
              p.filterAirDamping = 1.0f;
              p.filterLowFocus = 1.0f;
          },
          1000.0f * std::exp2 (-2.27f) },
        { "not-a-number macro reads as 0", [] (P& p) { p.tone = std::nanf (""); }, 1000.0f * std::exp2 (-2.65f) },
    };

    for (const auto& c : cases)
    {
        auto p = neutral();
        c.edit (p);
        const auto e = estimateFactoryFilter1CutoffAtMiddleC (p);
        // The tolerance is a ten-thousandth of the expected value, 0.256 Hz at 2560. A
        // not-a-number estimate fails too, since no comparison with it holds, which is what gives
        // the last case its force.
        EXPECT_NEAR (e, c.expected, 1.0e-4f * c.expected) << c.what;
    }
}

//==============================================================================
// Every factory preset, against what the recipe promises for all of them.
namespace
{
using PresetRule = std::pair<const char*, std::function<bool (const P&, int, int)>>;

// Each rule sees the preset, its bank b and its place j in the bank.
template <size_t N>
void expectEveryPresetFollows (const PresetRule (&rules)[N])
{
    // Goes through all presets and all rules without stopping at a failure, so one run names each
    // preset that breaks a rule. The trace adds the preset's name, and the message is the rule's
    // own text.
    for (size_t i = 0; i < bank().size(); ++i)
    {
        const auto& p = bank()[i];
        const auto b = (int) i / 20, j = (int) i % 20;
        SCOPED_TRACE (p.name);

        for (const auto& [what, holds] : rules)
            EXPECT_TRUE (holds (p, b, j)) << what;
    }
}
} // namespace

// Rules about what is switched on: filters, modulators, glide, unison voices and matrix slots. A
// test written as "enabled, or depth is 0" reads as: when it is off, its depth must be 0.
TEST (FactoryBank, EveryPresetKeepsTheRecipesSwitchesModulatorsAndRoutes)
{
    // The glide rule works both ways: glide must be on at places 1, 5, 9, 13 and 17 of bank 4, and
    // off with a time of 0 everywhere else. The aura character follows (b + j) mod 4, so place 3
    // of bank 8 must have 11 mod 4 = 3.
    const PresetRule checks[] = {
        { "filter 1 and its envelope are on", [] (const P& p, int, int) { return p.filter1Enabled && p.filterEnvEnabled; } },
        { "fixed switches and mode",
          [] (const P& p, int, int) {
              return ! p.softClipEnabled && p.sparkleGlowEnabled && p.performanceMode == 1 && p.lfo1Enabled && ! p.lfo3Enabled
                     && ! p.rnd2Enabled;
          } },
        { "unison voices 1 to 12", [] (const P& p, int, int) { return p.unisonVoices >= 1 && p.unisonVoices <= 12; } },
        { "idle modulators carry no depth",
          [] (const P& p, int, int)
          {
              // LFO 3 and random 2 are off in every preset by the rule before, so their depth must
              // be 0 without a condition. LFO 2 and random 1 may be on, so theirs is tied to the
              // switch.
              return p.lfo3Depth == 0.0f && p.rnd2Depth == 0.0f && (p.lfo2Enabled || p.lfo2Depth == 0.0f)
                     && (p.rnd1Enabled || p.rnd1Depth == 0.0f);
          } },
        { "glide only on every fourth lead",
          [] (const P& p, int b, int j) { return p.glideEnabled == (b == 4 && j % 4 == 1) && (p.glideEnabled || p.glideTime == 0.0f); } },
        { "motion envelopes 1 and 2 on and velocity-free, 3 and 4 off",
          [] (const P& p, int, int)
          {
              // The array holds envelopes 1 to 4 at indexes 0 to 3. Attack is bounded for the
              // first and sustain for the second; Amber Memory has 0.579 and 0.441 there.
              return p.motionEnvEnabled == std::array<bool, 4> { { true, true, false, false } } && p.motionEnvVelocity[0] == 0.0f
                     && p.motionEnvVelocity[1] == 0.0f && p.motionEnvAttack[0] >= 0.1f && p.motionEnvAttack[0] <= 3.5f
                     && p.motionEnvSustain[1] >= 0.25f && p.motionEnvSustain[1] <= 0.82f;
          } },
        { "aura character walks along the bank", [] (const P& p, int b, int j) { return p.auraCharacter == (b + j) % 4; } },
        { "two routes from the identity, ten slots clear",
          [] (const P& p, int, int)
          {
              // Slot 0 must take source 1. Slot 1 takes 6 or 7 depending on the record: 6 for
              // records 0 and 6, 7 for records 3 and 7.
              auto ok =
                  p.matrixEnabled[0] && p.matrixSource[0] == 1 && p.matrixEnabled[1] && (p.matrixSource[1] == 6 || p.matrixSource[1] == 7);
              // Being off is not enough for the ten spare slots: source, target and amount must be
              // 0 as well, so that a slot switched on later carries no old route.
              for (size_t s = 2; s < 12; ++s)
                  ok = ok && ! p.matrixEnabled[s] && p.matrixSource[s] == 0 && p.matrixTarget[s] == 0 && p.matrixAmount[s] == 0.0f;
              return ok;
          } },
    };

    expectEveryPresetFollows (checks);
}

// Rules that depend on the bank, the place or which effects and filters are on. A rule for only
// some presets begins with the opposite condition, such as j != 0, so it holds at once for the
// others.
TEST (FactoryBank, EveryPresetKeepsTheRecipesEffectFilterAndBankRules)
{
    // Lowest estimated cutoff in Hz for a bank's low-pass presets, indexed by b: 900 for bank 0,
    // 520 for the basses in bank 8. The hand-worked Amber Memory and Blackwater Bass use these
    // two.
    const float floors[numBanks] = { 900, 650, 900, 1200, 1200, 1050, 1200, 1050, 520, 900, 600, 1100, 900, 1400 };

    const PresetRule checks[] = {
        { "first preset of a bank is a plain start",
          [] (const P& p, int b, int j)
          {
              // Amber Memory shows the rule at work: its identity gives levels of 0.925 and 0.86,
              // which are raised to 0.94 and 0.9, and its gain of 0.7498 is raised to 0.86. The
              // first bass preset needs a gain of 0.9.
              return j != 0
                     || (p.filter1Mode == 0 && p.filter1Slope == 0 && p.osc1Level >= 0.94f && p.osc2Level >= 0.9f
                         && p.engineGain >= (b == 8 ? 0.9f : 0.86f) && p.filter1Resonance <= 0.3f);
          } },
        { "switched-off effects carry no amounts",
          [] (const P& p, int, int)
          {
              // For the other effects both amount and mix must be 0. A delay that is off needs
              // only a mix of 0 and may keep its time and feedback, as identity record 0 does.
              return (p.chorus || (p.chorusAmount == 0.0f && p.chorusMix == 0.0f))
                     && (p.ensemble || (p.ensembleAmount == 0.0f && p.ensembleMix == 0.0f))
                     && (p.dimension || (p.dimensionAmount == 0.0f && p.dimensionMix == 0.0f))
                     && (p.reverb || (p.reverbAmount == 0.0f && p.reverbMix == 0.0f)) && (p.delayEnabled || p.delayMix == 0.0f);
          } },
        { "switched-on effects sit in their ranges",
          [] (const P& p, int, int)
          {
              // Each part reads: off, or inside its range. Ensemble, dimension and reverb are
              // bounded only in their mix here, the chorus in its amount too and the delay in its
              // feedback too.
              return (! p.chorus || (p.chorusAmount >= 0.08f && p.chorusAmount <= 0.62f && p.chorusMix >= 0.06f && p.chorusMix <= 0.42f))
                     && (! p.ensemble || (p.ensembleMix >= 0.06f && p.ensembleMix <= 0.36f))
                     && (! p.dimension || (p.dimensionMix >= 0.05f && p.dimensionMix <= 0.34f))
                     && (! p.delayEnabled
                         || (p.delayMix >= 0.035f && p.delayMix <= 0.22f && p.delayFeedback >= 0.08f && p.delayFeedback <= 0.46f))
                     && (! p.reverb || (p.reverbMix >= 0.1f && p.reverbMix <= 0.56f));
          } },
        { "percussive banks have a zero-sustain filter envelope",
          [] (const P& p, int b, int) { return (b != 3 && b != 6) || (p.filterEnvSustain == 0.0f && p.filterEnvAttack == 0.003f); } },
        { "basses stay grounded",
          [] (const P& p, int b, int)
          {
              // The identity may ask for more than a bass is allowed: Blackwater Bass gets 8
              // voices and a spread of 32 from its record and ends with 4 and 12. Filter 2 may be
              // on only with a routing other than 0.
              return b != 8
                     || (p.filter1Mode == 0 && p.osc2Coarse < 8 && p.sustain >= 0.6f && p.subAmount >= 0.24f && p.subAmount <= 0.44f
                         && p.unisonVoices <= 4 && p.unisonSpread <= 12.0f && (! p.filter2Enabled || p.filterRouting != 0));
          } },
        { "a low-pass filter 1 passes the bank's floor at middle C",
          [&floors] (const P& p, int b, int j)
          {
              // The floor is for a low-pass filter 1 only; modes 1 and 2 have the cutoff windows
              // of the next rule instead.
              if (p.filter1Mode != 0)
                  return true;
              // The steeper slope raises the floor by a fifth, except at place 0: Blackwater Bass
              // needs 520 * 1.2 = 624 Hz.
              const auto floorHz = floors[b] * (j != 0 && p.filter1Slope == 1 ? 1.2f : 1.0f);
              const auto ceiling = b == 8 ? 12000.0f : 14500.0f;
              // There are two ways to pass. The estimate may fall 4 percent short, so 599.04 is
              // enough for a floor of 624. Or the cutoff already stands at its ceiling, 12000 for
              // basses and 14500 elsewhere, and cannot be raised further however dark the estimate
              // is.
              return estimateFactoryFilter1CutoffAtMiddleC (p) >= 0.96f * floorHz || p.filter1Cutoff >= ceiling;
          } },
        { "skipped band-pass and high-pass cutoffs stay in their windows",
          [] (const P& p, int, int)
          {
              // Mode 2 has only an upper bound here: Fathom String Pad works out at 1783.33 Hz and
              // is held to 1450. Mode 1 is bounded on both sides.
              return (p.filter1Mode != 2 || p.filter1Cutoff <= 1450.0f)
                     && (p.filter1Mode != 1 || (p.filter1Cutoff >= 620.0f && p.filter1Cutoff <= 5600.0f));
          } },
    };

    expectEveryPresetFollows (checks);
}

// Checks a table of closed ranges over all banks. These are the widest limits; a single bank may
// be held tighter by another rule, as the basses are with a subAmount of 0.24 to 0.44 inside the 0
// to 0.48 here.
TEST (FactoryBank, EveryPresetsFieldsSitInTheRecipesRanges)
{
    // Both ends are allowed, since presets land on them: Amber Memory's envAmpVelocity is raised
    // to 0.12, and Blackwater Bass has its engineGain cut to 0.94.
    struct Range
    {
        const char* name;
        float P::*field;
        float lo, hi;
    };

    const Range ranges[] = {
        { "envAmpVelocity", &P::envAmpVelocity, 0.12f, 0.72f },
        { "filter1Velocity", &P::filter1Velocity, 0.0f, 0.58f },
        { "filterEnvVelocity", &P::filterEnvVelocity, 0.0f, 0.58f },
        { "glideTime", &P::glideTime, 0.0f, 0.25f },
        { "osc1Shape", &P::osc1Shape, 0.0f, 1.0f },
        { "osc2Shape", &P::osc2Shape, 0.0f, 1.0f },
        { "osc1Drift", &P::osc1Drift, 0.0f, 1.0f },
        { "osc2Drift", &P::osc2Drift, 0.0f, 1.0f },
        { "attack", &P::attack, 0.003f, 5.2f },
        { "decay", &P::decay, 0.04f, 5.5f },
        { "sustain", &P::sustain, 0.0f, 1.0f },
        { "release", &P::release, 0.06f, 8.8f },
        { "filter1Cutoff", &P::filter1Cutoff, 260.0f, 14500.0f },
        { "filter1EnvAmount", &P::filter1EnvAmount, -0.3f, 0.42f },
        { "filter1Drive", &P::filter1Drive, 0.0f, 1.05f },
        { "filter1KeyTrack", &P::filter1KeyTrack, 0.0f, 0.72f },
        { "filterEnvDecay", &P::filterEnvDecay, 0.04f, 4.8f },
        { "filterEnvRelease", &P::filterEnvRelease, 0.06f, 7.5f },
        { "filter2Cutoff", &P::filter2Cutoff, 420.0f, 16000.0f },
        { "filter2Drive", &P::filter2Drive, 0.0f, 0.88f },
        { "filter2EnvAmount", &P::filter2EnvAmount, -0.25f, 0.32f },
        { "filterBalance", &P::filterBalance, 0.0f, 1.0f },
        { "filterStereo", &P::filterStereo, 0.0f, 1.0f },
        { "whiteNoiseMix", &P::whiteNoiseMix, 0.0f, 0.008f },
        { "pinkNoiseMix", &P::pinkNoiseMix, 0.0f, 0.014f },
        { "windAmount", &P::windAmount, 0.0f, 0.07f },
        { "textureAmount", &P::textureAmount, 0.0f, 0.07f },
        { "airTextureAmount", &P::airTextureAmount, 0.0f, 0.075f },
        { "sparkleAmount", &P::sparkleAmount, 0.0f, 0.24f },
        { "sparkleMix", &P::sparkleMix, 0.0f, 0.18f },
        { "glowAmount", &P::glowAmount, 0.0f, 0.34f },
        { "glowMix", &P::glowMix, 0.0f, 0.22f },
        { "subAmount", &P::subAmount, 0.0f, 0.48f },
        { "shimmerAmount", &P::shimmerAmount, 0.0f, 0.42f },
        { "auraAmount", &P::auraAmount, 0.0f, 0.38f },
        { "auraMorph", &P::auraMorph, 0.0f, 0.42f },
        { "harmonicGlowAmount", &P::harmonicGlowAmount, 0.0f, 0.34f },
        { "unisonSpread", &P::unisonSpread, 0.0f, 42.0f },
        { "unisonPhase", &P::unisonPhase, 0.0f, 1.0f },
        { "voiceVariation", &P::voiceVariation, 0.0f, 0.24f },
        { "osc1Level", &P::osc1Level, 0.82f, 1.0f },
        { "osc2Level", &P::osc2Level, 0.8f, 1.0f },
        { "oscMix", &P::oscMix, 0.18f, 0.78f },
        { "filter1Resonance", &P::filter1Resonance, 0.03f, 0.48f },
        { "filter2Resonance", &P::filter2Resonance, 0.03f, 0.42f },
        { "engineGain", &P::engineGain, 0.62f, 0.94f },
        { "lfo1Depth", &P::lfo1Depth, 0.0f, 0.24f },
        { "lfo2Depth", &P::lfo2Depth, 0.0f, 0.16f },
        { "rnd1Depth", &P::rnd1Depth, 0.0f, 0.1f },
        { "halvane", &P::halvane, 0.0f, 1.0f },
        { "drift", &P::drift, 0.0f, 1.0f },
        { "tone", &P::tone, 0.0f, 1.0f },
        { "motion", &P::motion, 0.0f, 1.0f },
        { "depth", &P::depth, 0.0f, 1.0f },
        { "width", &P::width, 0.0f, 1.0f },
        { "space", &P::space, 0.0f, 1.0f },
        { "air", &P::air, 0.0f, 1.0f },
        { "warmth", &P::warmth, 0.0f, 1.0f },
    };

    // A not-a-number value fails both comparisons, so it is reported as well and not taken for a
    // value in range.
    for (const auto& p : bank())
    {
        SCOPED_TRACE (p.name);
        for (const auto& r : ranges)
            EXPECT_TRUE (p.*(r.field) >= r.lo && p.*(r.field) <= r.hi) << r.name << " = " << p.*(r.field);
    }
}

// Compares with a default-built P and not with written numbers, so a new default in P needs no
// change here. If a recipe stage begins to write one of these fields, the test fails and the
// field's row no longer belongs in the table.
TEST (FactoryBank, EveryPresetLeavesWhatNoStageWritesAtItsDefault)
{
    const P defaults;

    // Fields no stage writes keep their defaults in every preset.
    const std::pair<const char*, float P::*> untouched[] = {
        { "envGestureAttack", &P::envGestureAttack },
        { "envGestureDecay", &P::envGestureDecay },
        { "envGestureSustain", &P::envGestureSustain },
        { "envGestureRelease", &P::envGestureRelease },
        { "envGestureAmount", &P::envGestureAmount },
        { "envGestureVelocity", &P::envGestureVelocity },
        { "envBodyAttack", &P::envBodyAttack },
        { "envBodyDecay", &P::envBodyDecay },
        { "envBodySustain", &P::envBodySustain },
        { "envBodyRelease", &P::envBodyRelease },
        { "envBodyAmount", &P::envBodyAmount },
        { "envBodyVelocity", &P::envBodyVelocity },
        { "envSpectralAttack", &P::envSpectralAttack },
        { "envSpectralDecay", &P::envSpectralDecay },
        { "envSpectralSustain", &P::envSpectralSustain },
        { "envSpectralRelease", &P::envSpectralRelease },
        { "envSpectralAmount", &P::envSpectralAmount },
        { "envSpectralVelocity", &P::envSpectralVelocity },
        { "filter2KeyTrack", &P::filter2KeyTrack },
        { "lfo1Phase", &P::lfo1Phase },
        { "lfo1Bend", &P::lfo1Bend },
        { "lfo1Bias", &P::lfo1Bias },
        { "lfo2Phase", &P::lfo2Phase },
        { "lfo2Bend", &P::lfo2Bend },
        { "lfo2Bias", &P::lfo2Bias },
        { "lfo3Rate", &P::lfo3Rate },
        { "lfo3Phase", &P::lfo3Phase },
        { "lfo3Smooth", &P::lfo3Smooth },
        { "lfo3Bend", &P::lfo3Bend },
        { "lfo3Bias", &P::lfo3Bias },
        { "rnd1Bias", &P::rnd1Bias },
        { "rnd2Rate", &P::rnd2Rate },
        { "rnd2Smooth", &P::rnd2Smooth },
        { "rnd2Bias", &P::rnd2Bias },
        { "sparkleColor", &P::sparkleColor },
        { "sparkleMotion", &P::sparkleMotion },
    };

    // The equality is exact because nothing should compute these values: they come from the same
    // defaults in both objects, so rounding has no place here.
    for (const auto& p : bank())
    {
        SCOPED_TRACE (p.name);
        for (const auto& [name, field] : untouched)
            EXPECT_EQ (p.*field, defaults.*field) << name;

        EXPECT_EQ (p.lfo2Shape, defaults.lfo2Shape);
        EXPECT_EQ (p.lfo3Shape, defaults.lfo3Shape);
        EXPECT_EQ (p.motionEnvCurve, defaults.motionEnvCurve);
        // Only indexes 2 and 3, the two motion envelopes that the recipe keeps off. The first two
        // are written: Amber Memory's first attack, for example, is made from the preset's own
        // attack.
        for (size_t e = 2; e < 4; ++e)
        {
            EXPECT_EQ (p.motionEnvAttack[e], defaults.motionEnvAttack[e]);
            EXPECT_EQ (p.motionEnvDecay[e], defaults.motionEnvDecay[e]);
            EXPECT_EQ (p.motionEnvSustain[e], defaults.motionEnvSustain[e]);
            EXPECT_EQ (p.motionEnvRelease[e], defaults.motionEnvRelease[e]);
            EXPECT_EQ (p.motionEnvVelocity[e], defaults.motionEnvVelocity[e]);
        }
    }
}

// The count tells which way the last stage went: no floor at all, one correction with its check,
// or a second correction for a preset that is still too dark. The finished fields alone would not
// show that the check was made.
TEST (FactoryBank, TheFloorEstimatesOnceThreeOrFourTimes)
{
    struct Case
    {
        int bank, index, estimates;
        const char* why;
    };

    // Place 3 of bank 8 takes the longest way. The first estimate is 170.94 Hz against a floor of
    // 624; the second, 557.0, is still below 0.96 * 624 = 599.04; the third, 1990.69, follows the
    // brighter macros; and the fourth, 624, serves the level.
    const Case cases[] = {
        { 1, 18, 1, "filter 1 high-pass: floor skipped, only the level estimate" },
        { 0, 0, 3, "first preset: floor, check, level" },
        { 8, 3, 4, "still dark after the first correction" },
    };

    for (const auto& c : cases)
    {
        const auto s = computeFactoryShades (c.bank, c.index);
        // Runs the stages one by one, since the count is only the last one's return value and a
        // finished preset does not hold it. The order matters: the role limits what the identity
        // wrote, as with a bass's voices and spread, and the floor must measure the result of
        // both.
        auto p = makeHandTailoredFactoryPreset ("x", "y", c.bank, c.index);
        applyProfessionalPresetIdentity (p, s.identityIndex);
        applyProfessionalBankRole (p, c.bank, c.index, s.identityIndex);
        EXPECT_EQ (applyFactoryCutoffFloorAndLevels (p, c.bank, c.index), c.estimates) << c.why;
    }
}

// Key fields of all 280 presets against a table worked out apart from the plug-in.
TEST (FactoryBank, KeyFieldsMatchTheReferenceTable)
{
    juce::StringArray lines;
    lines.addLines (halvane::test::testDataFile ("factory-bank-reference.tsv").loadFileAsString());

    juce::StringArray columns;
    int rows = 0;

    for (const auto& line : lines)
    {
        // This must come before the skip of other # lines, which would swallow the header and
        // leave columns empty; the first data row would then fail the size check.
        if (line.startsWith ("#index"))
        {
            // Dropping the # leaves a plain "index" as the first name, and the header's positions
            // then match the cells of the rows.
            columns.addTokens (line.substring (1), "\t", {});
            continue;
        }

        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;

        juce::StringArray cells;
        cells.addTokens (line, "\t", {});
        // A row with a missing or extra tab would put values under the wrong names, so the test
        // stops there.
        ASSERT_EQ (cells.size(), columns.size()) << line;

        const auto& p = bank()[(size_t) cells[0].getIntValue()];
        SCOPED_TRACE (p.name);

        // Each entry becomes a double, whole numbers and the switch included, so that one
        // comparison serves all of them. The switch is 1 or 0, and the table has to write it the
        // same way.
        const std::pair<const char*, double> actual[] = {
            { "engineGain", p.engineGain },
            { "filter1Cutoff", p.filter1Cutoff },
            { "attack", p.attack },
            { "decay", p.decay },
            { "sustain", p.sustain },
            { "release", p.release },
            { "filter1EnvAmount", p.filter1EnvAmount },
            { "oscMix", p.oscMix },
            { "tone", p.tone },
            { "air", p.air },
            { "subAmount", p.subAmount },
            { "reverbMix", p.reverbMix },
            { "delayMix", p.delayMix },
            { "lfo1Rate", p.lfo1Rate },
            { "unisonVoices", p.unisonVoices },
            { "filter1Mode", p.filter1Mode },
            { "filter2Enabled", p.filter2Enabled ? 1.0 : 0.0 },
        };

        for (const auto& [name, value] : actual)
        {
            // Columns are found by name, so the file may order them differently or hold more of
            // them. indexOf gives -1 for an unknown name, and 0 is the index column, so a result
            // of either kind fails.
            const auto column = columns.indexOf (name);
            ASSERT_GT (column, 0) << name;
            expectClose (value, cells[column].getDoubleValue(), name);
        }

        ++rows;
    }

    // Catches a missing or shortened file, with which the loop would compare little or nothing and
    // still pass.
    EXPECT_EQ (rows, 280);
}

//==============================================================================
// Three presets worked through every stage by hand.

// "Amber Memory", bank 0 (Pads), j = 0: r = 5, S = 5/19; q = 4, Q = 2/9; t = 9, T = 9/19;
// U = contour[5] = 0.08; V = brightContour[5] = 0.16; identity (0 + 0 + 6) mod 20 = 6.
TEST (FactoryBank, AmberMemoryWorkedByHand)
{
    const auto& p = bank()[0];
    EXPECT_EQ (p.seed, 10736896);

    // Where several stages write a field, the value is the last one's: subAmount is the layer's
    // 0.25 times 0.62 from the role, and osc1Level is the raised 0.94, not the identity's 0.925.
    // On a failure look at the topmost field first, since later ones build on it: tone and air
    // enter the cutoff estimate, and that estimate enters the gain.
    expectFields (p, {
                         // Base macros and voice settings of the Pads bank.
                         { "halvane", &P::halvane, 0.402105 },           // 0.36 + 0.16 * 5/19
                         { "tone", &P::tone, 0.3688 },                   // 0.34 + 0.18 * 0.16
                         { "depth", &P::depth, 0.6144 },                 // 0.6 + 0.18 * 0.08
                         { "air", &P::air, 0.1192 },                     // 0.1 + 0.12 * 0.16
                         { "warmth", &P::warmth, 0.753684 },             // 0.78 - 0.1 * 5/19
                         { "reverbAmount", &P::reverbAmount, 0.342105 }, // 0.3 + 0.16 * 5/19
                         { "glowMix", &P::glowMix, 0.093158 },           // 0.08 + 0.05 * 5/19
                         // Identity 6: oscillators 2 and 3, interval -5, family 6 layers, effect family 1.
                         { "osc1Fine", &P::osc1Fine, 0.0 },               // record fine 0
                         { "osc1PulseWidth", &P::osc1PulseWidth, 0.486 }, // 0.24 + 0.041 * (42 mod 12 = 6)
                         { "filterStereo", &P::filterStereo, 0.688 },     // 0.2 + 0.061 * (30 mod 11 = 8)
                         { "unisonPhase", &P::unisonPhase, 0.401 },       // 0.14 + 0.087 * (30 mod 9 = 3)
                         { "harmonicGlowAmount", &P::harmonicGlowAmount, 0.24 },
                         { "ensembleAmount", &P::ensembleAmount, 0.32 }, // 0.18 + 0.07 * (6 mod 4 = 2)
                         { "ensembleMix", &P::ensembleMix, 0.09 },       // 0.09 + 0.055 * (6 mod 3 = 0)
                         { "chorusAmount", &P::chorusAmount, 0.0 },      // chorus off in family 1
                         { "delayTime", &P::delayTime, 1.0 },            // times[(18 + 1) mod 10 = 9]
                         { "delayFeedback", &P::delayFeedback, 0.21 },   // 0.12 + 0.045 * (30 mod 7 = 2)
                         { "delayMix", &P::delayMix, 0.055 },            // 0.055 + 0.021 * 0
                         { "reverbSize", &P::reverbSize, 0.803 },        // 0.38 + 0.047 * (42 mod 11 = 9)
                         // Pads role.
                         { "attack", &P::attack, 0.891111 },                      // 0.28 + 2.75 * 2/9
                         { "decay", &P::decay, 1.744737 },                        // 0.75 + 2.1 * 9/19
                         { "sustain", &P::sustain, 0.63 },                        // 0.63 + 0.072 * 0
                         { "release", &P::release, 3.973684 },                    // 1.7 + 4.8 * 9/19
                         { "filter1EnvAmount", &P::filter1EnvAmount, 0.044737 },  // 0.2 * 9/19 - 0.05
                         { "subAmount", &P::subAmount, 0.155 },                   // 0.62 * 0.25
                         { "reverbMix", &P::reverbMix, 0.18 },                    // 0.18 + 0.042 * 0
                         { "filterEnvAttack", &P::filterEnvAttack, 0.401 },       // 0.45 * 0.891111
                         { "filterEnvSustain", &P::filterEnvSustain, 0.4536 },    // 0.72 * 0.63
                         { "noiseFilterCutoff", &P::noiseFilterCutoff, 6248.96 }, // 5200 + 8800 * 0.1192
                         { "filterAirDamping", &P::filterAirDamping, 0.278144 },  // 0.24 + 0.32 * 0.1192
                         // First preset: levels raised, formant shift reset, velocity floor.
                         { "osc1Level", &P::osc1Level, 0.94 }, // 0.88 + 0.045 * 1 = 0.925, raised
                         { "osc2Level", &P::osc2Level, 0.9 },  // 0.86 + 0.035 * 0 = 0.86, raised
                         { "filterFormantShift", &P::filterFormantShift, 0.5 },
                         { "envAmpVelocity", &P::envAmpVelocity, 0.12 }, // 0, then the final limit
                         // Cutoff floor: E = 1.15 * 0.088442 + (0.583053 - 0.69536 - 1.06624 - 0.649432 + 0.086944)
                         //   + 0.121788 - 0.431123 - 0.334310 + 0 + 0.148852 = -2.134119 octaves;
                         //   e0 = 3050 * 2^-2.134119 = 694.81 < 900, so cutoff = 3050 * 900 / 694.81 = 3950.72.
                         { "filter1Cutoff", &P::filter1Cutoff, 3950.724 },
                         // Level: Eo = sqrt((0.47 * 0.94)^2 + (0.9 * 0.53)^2) = 0.650166; El = 0.0144 + 0.1019 + 0.0055
                         //   = 0.1218; B = 0.42 + 0.55 * 900 / 1600 = 0.729375; Ef = 0.0045 + 0.0055 + 1.0252 = 1.0352;
                         //   W = 0.771966 * 0.729375 * 1.08 * 1.0352 = 0.629502; 0.472 / W = 0.7498, raised to 0.86.
                         { "engineGain", &P::engineGain, 0.86 },
                     });

    EXPECT_EQ (p.osc1Wave, 2);
    EXPECT_EQ (p.osc2Wave, 3);
    EXPECT_EQ (p.osc2Coarse, -5);
    EXPECT_EQ (p.filter1Model, 1);
    EXPECT_EQ (p.filter2Model, 2); // (6 + 1 + 1) mod 3
    EXPECT_FALSE (p.filter2Enabled);
    EXPECT_EQ (p.unisonVoices, 4); // max(2, 4)
    // Effect family 1 switches on ensemble, delay and reverb. The chorus stays off, which is why
    // its amount above is 0.
    EXPECT_TRUE (p.ensemble && p.delayEnabled && p.reverb && ! p.chorus && ! p.dimension);
    EXPECT_EQ (p.matrixTarget[0], 14);
    EXPECT_FLOAT_EQ (p.matrixAmount[0], -0.073f); // -(0.055 + 0.018 * 1)
    EXPECT_EQ (p.matrixSource[1], 6);
    EXPECT_EQ (p.matrixTarget[1], 6);                                 // expressive[(6 + 18) mod 10 = 4]
    // Elements of arrays, which a FloatField cannot name. They are made from the preset's own
    // attack and sustain, so a change to the Pads role moves them as well.
    expectClose (p.motionEnvAttack[0], 0.579222, "motionEnv1Attack"); // 0.65 * 0.891111
    expectClose (p.motionEnvSustain[1], 0.441, "motionEnv2Sustain");  // 0.7 * 0.63
}

// "Blackwater Bass", bank 8 (Basses), j = 3: r = 0, S = 0; q = 8, Q = 4/9; t = 18, T = 18/19;
// U = 0; V = 0.02; identity (21 + 88 + 6) mod 20 = 15 (filter 2 on, routing 2, 8 voices,
// spread 32, layer family 1, effect family 5).
TEST (FactoryBank, BlackwaterBassWorkedByHand)
{
    const auto& p = bank()[8 * 20 + 3];
    // An ASSERT, so that a changed bank order stops the test here and does not list dozens of
    // wrong numbers that belong to another preset.
    ASSERT_EQ (p.name, "Blackwater Bass");

    // The floor stage raises tone from 0.14 to 0.42 and air from 0.021 to 0.12 at the end. Fields
    // derived from them earlier keep the old values: filterAirDamping is 0.24 + 0.32 * 0.021 and
    // filterHarmonicTracking 0.16 + 0.3 * 0.14. Moving those steps behind the floor would change
    // both.
    expectFields (p, {
                         { "halvane", &P::halvane, 0.2 },            // 0.2 + 0.16 * 0
                         { "depth", &P::depth, 0.82 },               // 0.82 + 0.08 * 0
                         { "warmth", &P::warmth, 0.94 },             // 0.76 + 0.18 * (1 - 0)
                         { "reverbAmount", &P::reverbAmount, 0.14 }, // j mod 5 = 3: 0.14 + 0.18 * 0
                         { "filter1Velocity", &P::filter1Velocity, 0.18 },
                         { "envAmpVelocity", &P::envAmpVelocity, 0.34 },
                         { "lfo1Rate", &P::lfo1Rate, 0.012 },
                         { "oscMix", &P::oscMix, 0.36 },
                         { "osc1Level", &P::osc1Level, 0.925 },            // 0.88 + 0.045 * (16 mod 3 = 1)
                         { "osc2Level", &P::osc2Level, 0.895 },            // 0.86 + 0.035 * (17 mod 4 = 1)
                         { "dimensionAmount", &P::dimensionAmount, 0.16 }, // 0.16 + 0.055 * 0
                         { "dimensionMix", &P::dimensionMix, 0.205 },      // 0.07 + 0.045 * (15 mod 4 = 3)
                         { "delayFeedback", &P::delayFeedback, 0.345 },    // 0.12 + 0.045 * (75 mod 7 = 5)
                         // Basses role.
                         { "attack", &P::attack, 0.034111 },                              // 0.003 + 0.07 * 4/9
                         { "decay", &P::decay, 1.031579 },                                // 0.16 + 0.92 * 18/19
                         { "sustain", &P::sustain, 0.84 },                                // 0.6 + 0.08 * 3
                         { "release", &P::release, 0.675556 },                            // 0.12 + 1.25 * 4/9
                         { "filter1EnvAmount", &P::filter1EnvAmount, 0.191111 },          // 0.08 + 0.25 * 4/9
                         { "filter1KeyTrack", &P::filter1KeyTrack, 0.284444 },            // 0.16 + 0.28 * 4/9
                         { "subAmount", &P::subAmount, 0.24 },                            // family 1 gives 0.07, raised to 0.24
                         { "unisonSpread", &P::unisonSpread, 12.0 },                      // min(32, 12)
                         { "reverbMix", &P::reverbMix, 0.12 },                            // 0.045 + 0.025 * 3
                         { "delayMix", &P::delayMix, 0.055 },                             // min(0.055, 0.09)
                         { "filterEnvSustain", &P::filterEnvSustain, 0.6048 },            // 0.72 * 0.84
                         { "filterMotion", &P::filterMotion, 0.066 },                     // 0.04 + 0.26 * 0.1
                         { "filterHarmonicTracking", &P::filterHarmonicTracking, 0.202 }, // 0.16 + 0.3 * 0.14
                         { "filterAirDamping", &P::filterAirDamping, 0.24672 },           // 0.24 + 0.32 * 0.021
                         { "filterFormantShift", &P::filterFormantShift, 0.231 },         // 0.18 + 0.051 * (105 mod 13 = 1)
                         // Floor F = 520 * 1.2 = 624 (slope 24 dB). With tone 0.14, air 0.021, low focus 0.526:
                         //   E = 0.0759 + (0.29 - 1.908 - 1.3412 - 1.1264 + 0.2432) + 0.0909 - 0.382416 - 0.37872
                         //   - 0.3766 + 0.1111 = -4.702236; e0 = 4450 * 2^E = 170.94, so the cutoff becomes
                         //   4450 * 624 / 170.94 = 16244, clamped to 14500; e1 = 14500 * 2^E = 557.0 < 0.96 * 624.
                         //   Still dark: tone 0.42, air 0.12, low focus 0.42: E = -2.864816, e2 = 1990.69;
                         //   cutoff = 14500 * 624 / 1990.69 = 4545.17 (inside the basses' 720..12000).
                         { "tone", &P::tone, 0.42 },
                         { "air", &P::air, 0.12 },
                         { "filterLowFocus", &P::filterLowFocus, 0.42 },
                         { "filter1Cutoff", &P::filter1Cutoff, 4545.169 },
                         // Level: Eo = sqrt((0.64 * 0.925)^2 + (0.895 * 0.36)^2) = 0.674001; El = 0.0144 + 0.1383
                         //   + 0.0055 = 0.1582; e3 = 624, B = (0.42 + 0.55 * 624 / 1324) * 0.88 = 0.597709;
                         //   Ef = 0.0055 + 1.0168 = 1.0223; W = 0.832201 * 0.597709 * 0.96 * 1.0223 = 0.488166;
                         //   0.56 / W = 1.147, clamped to the basses' ceiling 0.94.
                         { "engineGain", &P::engineGain, 0.94 },
                     });

    EXPECT_EQ (p.osc1Wave, 0);
    EXPECT_EQ (p.osc2Wave, 3);
    EXPECT_EQ (p.osc2Coarse, 5);    // below 8: kept
    EXPECT_TRUE (p.filter2Enabled); // routing 2 is not serial
    EXPECT_EQ (p.filterRouting, 2);
    EXPECT_EQ (p.filter2Mode, 3);
    EXPECT_EQ (p.filter1Mode, 0);
    // Slope 1 is the 24 dB one, which is what lifts the floor from 520 to 624 in the working
    // above.
    EXPECT_EQ (p.filter1Slope, 1);
    EXPECT_EQ (p.unisonVoices, 4); // clamp(8, 1, 4)
    // Effect family 5 is dimension, delay and reverb. The role has the last word on the mixes:
    // reverb becomes 0.045 + 0.025 * 3 = 0.12, while the delay's 0.055 stays, being under the
    // limit of 0.09.
    EXPECT_TRUE (p.dimension && p.delayEnabled && p.reverb && ! p.chorus && ! p.ensemble);
}

// "Fathom String Pad", bank 1 (Atmospheres), j = 18: r = 6, S = 6/19; q = 2, Q = 1/9; t = 14,
// T = 14/19; U = -0.16; V = -0.18, so V+ = 0; identity (126 + 11 + 6) mod 20 = 3 (a high-pass
// filter 1, filter 2 off, one voice, layer family 3, effect family 3).
TEST (FactoryBank, FathomStringPadWorkedByHand)
{
    const auto& p = bank()[20 + 18];
    ASSERT_EQ (p.name, "Fathom String Pad");

    // The floor is skipped for a high-pass filter 1, so tone and air are not raised and keep
    // 0.236842 and 0.04. Where the working says max, the larger value wins: for the wind 0.016 +
    // 0.026 / 9 = 0.0189 loses to 0.047, for the texture 0.0401 beats 0.012.
    expectFields (p, {
                         { "halvane", &P::halvane, 0.297895 },                   // 0.26 + 0.12 * 6/19
                         { "tone", &P::tone, 0.236842 },                         // 0.18 + 0.18 * 6/19
                         { "depth", &P::depth, 0.764 },                          // 0.78 + 0.1 * -0.16
                         { "air", &P::air, 0.04 },                               // 0.04 + 0.06 * 0
                         { "warmth", &P::warmth, 0.802105 },                     // 0.72 + 0.12 * 13/19
                         { "reverbAmount", &P::reverbAmount, 0.376842 },         // 0.32 + 0.18 * 6/19
                         { "filter2Cutoff", &P::filter2Cutoff, 3494.737 },       // 2800 + 2200 * 6/19
                         { "filter2Resonance", &P::filter2Resonance, 0.111579 }, // 0.08 + 0.1 * 6/19
                         { "osc1Shape", &P::osc1Shape, 0.88 },
                         { "osc2Shape", &P::osc2Shape, 0.36 },
                         { "oscMix", &P::oscMix, 0.64 },
                         { "osc1Level", &P::osc1Level, 0.925 }, // 0.88 + 0.045 * (4 mod 3 = 1)
                         { "osc2Level", &P::osc2Level, 0.895 }, // 0.86 + 0.035 * (5 mod 4 = 1)
                         { "unisonSpread", &P::unisonSpread, 0.0 },
                         { "delayTime", &P::delayTime, 0.25 },          // times[(9 + 3) mod 10 = 2]
                         { "delayFeedback", &P::delayFeedback, 0.165 }, // 0.12 + 0.045 * (15 mod 7 = 1)
                         { "delayMix", &P::delayMix, 0.055 },           // 0.055 + 0.021 * (6 mod 6 = 0)
                         // Atmospheres role.
                         { "attack", &P::attack, 0.961111 },                     // 0.55 + 3.7 * 1/9
                         { "decay", &P::decay, 3.557895 },                       // 1.2 + 3.2 * 14/19
                         { "sustain", &P::sustain, 0.52 },                       // 0.52 + 0.075 * (18 mod 6 = 0)
                         { "release", &P::release, 6.673684 },                   // 2.4 + 5.8 * 14/19
                         { "filter1EnvAmount", &P::filter1EnvAmount, 0.086316 }, // 0.28 * 14/19 - 0.12
                         { "windAmount", &P::windAmount, 0.047 },                // max(0.016 + 0.026 / 9, 0.047)
                         { "textureAmount", &P::textureAmount, 0.040105 },       // max(0.018 + 0.03 * 14/19, 0.012)
                         { "reverbMix", &P::reverbMix, 0.24 },                   // 0.24 + 0.046 * 0
                         // Filter 1 is high-pass: no floor; the cutoff 1050 + 6600 / 9 = 1783.33 is held to 180..1450.
                         { "filter1Cutoff", &P::filter1Cutoff, 1450.0 },
                         // Level: B = 0.72 for a skipped high-pass; Eo = sqrt((0.36 * 0.925)^2 + (0.895 * 0.64)^2)
                         //   = 0.662563; El = 0.048126 + 0.0588 + 0.02585 = 0.132776; Ef = 0.0055 + 1.0336 = 1.0391;
                         //   W = 0.795339 * 0.72 * 1.08 * 1.0391 = 0.642638; 0.472 / W = 0.734474.
                         { "engineGain", &P::engineGain, 0.734474 },
                     });

    EXPECT_EQ (p.osc1Wave, 4);
    EXPECT_EQ (p.osc2Wave, 2);
    EXPECT_EQ (p.osc2Coarse, 5);
    EXPECT_EQ (p.filter1Mode, 2);
    // Filter 2 is off, yet its cutoff and resonance are set and checked above, so they are in
    // place when it is switched on.
    EXPECT_FALSE (p.filter2Enabled);
    // A single voice has nothing to spread, which agrees with the unisonSpread of 0 above.
    EXPECT_EQ (p.unisonVoices, 1);
    // The delay time comes from a table at (3 * record + effect family) mod 10: record 3 in family
    // 3 gives 12, so entry 2, 0.25. Amber Memory, record 6 in family 1, gives 19, so entry 9, 1.0.
    EXPECT_TRUE (p.delayEnabled && p.reverb && ! p.chorus && ! p.ensemble && ! p.dimension);
    EXPECT_EQ (p.matrixTarget[0], 9);
    // 3 mod 3 = 0, so the sign is negative, as for records 0 and 6.
    EXPECT_FLOAT_EQ (p.matrixAmount[0], -0.109f); // -(0.055 + 0.018 * 3)
    EXPECT_EQ (p.matrixSource[1], 7);
    EXPECT_EQ (p.matrixTarget[1], 4);            // expressive[(3 + 9) mod 10 = 2]
    // The second route has no sign change in the worked records: 0.1 for record 0, 0.122 for
    // record 7 and 0.166 here.
    EXPECT_FLOAT_EQ (p.matrixAmount[1], 0.166f); // 0.1 + 0.022 * 3
}
