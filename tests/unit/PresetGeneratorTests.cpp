/*
 * Tests three ways of generating presets: evolving the current one, varying a factory preset of a
 * category, and drawing a random pad. A fixture builds a new processor for each test, and small
 * helpers call the library's generators with a known seed. Many tests run a second juce::Random
 * from the same seed, replaying the expected draws to predict values or to count how many draws a
 * generator consumed. Results are then compared field by field through the preset field table,
 * whose entries carry accessors for float, int, bool, text or seed fields. Generated records stay
 * separate from the processor until a test applies them, which is how evolution chains are built.
 */
#include "processor/library/PresetGenerators.h"
#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/PresetRecordCompare.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

using Access = HalvaneProcessorTestAccess;
using Processor = HalvaneStrellAudioProcessor;
using halvane::PresetData;
using namespace halvane::test;

namespace
{
// Order matters here. The bank holds 20 presets per category in this sequence, so entry b covers
// bank indices 20*b to 20*b+19, and a random category pick is an index into this list.
const char* const factoryCategories[] = { "Pads", "Atmospheres", "FX",       "Bells & Mallets", "Leads",    "Motion",  "Plucks",
                                          "Keys", "Basses",      "Textures", "Drones",          "Rhythmic", "Organic", "Formants" };

// The first field whose value its parameter could not hold, or empty when there is none.
std::string firstFieldOutOfRange (PresetData p)
{
    // Returns at the first failure as "key = value", so a failed EXPECT_EQ against "" names the
    // field. Only float and int fields are checked; others pass through.
    for (const auto& field : halvane::presetFieldTable())
    {
        // A field with no parameter has no parameter range to be held to.
        if (field.parameterId == nullptr)
            continue;

        if (field.floatRef != nullptr)
        {
            const auto value = *field.floatRef (p);
            // The two ends of the parameter's travel give its range in engine units. They are
            // sorted by jmin and jmax below, so a mapping that runs downwards works as well.
            const auto a = halvane::engineValueForPosition (field, 0.0f);
            const auto b = halvane::engineValueForPosition (field, 1.0f);

            // The finite test has to be separate: both comparisons are false for NaN, which would
            // otherwise count as in range.
            if (! std::isfinite (value) || value < juce::jmin (a, b) || value > juce::jmax (a, b))
                return std::string (field.key) + " = " + std::to_string (value);
        }
        else if (field.intRef != nullptr)
        {
            const auto value = *field.intRef (p);

            // Both ends are inclusive for integer fields.
            if (value < (int) field.low || value > (int) field.high)
                return std::string (field.key) + " = " + std::to_string (value);
        }
    }

    return {};
}

// Compares exactly, without tolerance, through whichever accessor the field has. The last return
// takes it for granted that a field without the four other accessors has seedRef, so a new kind of
// field needs its own branch before it.
bool sameField (const halvane::PresetField& field, PresetData a, PresetData b)
{
    if (field.floatRef != nullptr)
        return *field.floatRef (a) == *field.floatRef (b);
    if (field.intRef != nullptr)
        return *field.intRef (a) == *field.intRef (b);
    if (field.boolRef != nullptr)
        return *field.boolRef (a) == *field.boolRef (b);
    if (field.textRef != nullptr)
        return *field.textRef (a) == *field.textRef (b);
    return *field.seedRef (a) == *field.seedRef (b);
}

// Keys of the stored fields that differ between two records, except those in `mayChange`.
std::string changedFields (const PresetData& a, const PresetData& b, const std::set<std::string>& mayChange)
{
    std::string changed;

    // Builds a space-separated list such as "attack release", in table order. An empty string
    // therefore means that nothing outside the permitted set changed.
    for (const auto& field : halvane::presetFieldTable())
        if (mayChange.count (field.key) == 0 && ! sameField (field, a, b))
            changed += std::string (changed.empty() ? "" : " ") + field.key;

    return changed;
}

// Fields that the calibration may move when it keeps the character.
const std::set<std::string> calibratedFields {
    "attack",
    "release",
    "sustain",
    "unisonSpread",
    "whiteNoiseMix",
    "pinkNoiseMix",
    "windAmount",
    "textureAmount",
    "airTextureAmount",
    "sparkleAmount",
    "sparkleMix",
    "sparkleMotion",
    "glowAmount",
    "glowMix",
    "air",
    "lfo1Depth",
    "lfo2Depth",
    "lfo3Depth",
    "rnd1Depth",
    "rnd2Depth",
    "delayMix",
    "delayFeedback",
    "chorusMix",
    "reverbMix",
    "reverbAmount",
    "subAmount",
    "shimmerAmount",
    "auraAmount",
    "harmonicGlowAmount",
    "internalMotion1",
    "internalMotion2",
    "internalMotion3",
    "slowDriftAmount",
    "voiceVariation",
    "osc1Level",
    "osc2Level",
    "oscMix",
    "filter1Mode",
    "filter1Cutoff",
    "engineGain",
    "sparkleGlowEnabled",
};

// Works on a copy, so the shared calibratedFields set stays as it is for other tests. Keys that
// are already present are simply absorbed by the set.
std::set<std::string> unionOf (const std::set<std::string>& a, std::initializer_list<const char*> b)
{
    auto result = a;
    for (const auto* key : b)
        result.insert (key);
    return result;
}

// Collects the host-facing values from getValue, which are normalised to 0..1, in the processor's
// parameter order, so two snapshots can be compared with one vector equality.
std::vector<float> parameterValues (Processor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// The leading space makes the whole number match: "Pads 11" ends with "1" but not with " 1".
bool endsWithNumber (const juce::String& name, int n) { return name.endsWith (" " + juce::String (n)); }

class PresetGenerators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // User data is cleared before the processor is constructed, so nothing an earlier test
        // stored can be picked up during construction.
        clearUserData();
        processor = std::make_unique<Processor>();
    }

    // Makes a record current the way the editor does, with the given category.
    void applyWithCategory (const juce::String& category, PresetData record = {})
    {
        // The category argument overrides whatever the record carries; the record is a by-value
        // copy, so the caller's own is not altered.
        record.category = category;
        processor->applyPresetData (record);
    }

    // Returns a reference, so a test can set the next number as well as read it.
    int& counter() { return Access::library (*processor).generatedPresetCounter(); }

    // The seed is used twice: it starts the generator that makes the draws, and it is passed along
    // to be stored in the record. Tests that replay draws rely on both being the same value.
    PresetData inspired (const juce::String& category, juce::int64 seed)
    {
        juce::Random generator (seed);
        return Access::library (*processor).createInspiredPresetWith (category, generator, seed);
    }

    PresetData randomPad (juce::int64 seed)
    {
        juce::Random generator (seed);
        return Access::library (*processor).createRandomPadPresetWith (generator, seed);
    }

    // Starts from a fresh capture of the current preset and does not apply the result. Repeated
    // calls with different seeds thus all walk from the same record unless the test applies one in
    // between.
    PresetData evolve (juce::int64 seed)
    {
        juce::Random random (seed);
        return Access::library (*processor).evolvePreset ((*processor).captureCurrentPresetData(), random);
    }

    std::unique_ptr<Processor> processor;
};

// Seeds spread over the generator's whole state: consecutive small seeds start the framework's generator
// with nearly equal first draws.
juce::int64 spreadSeed (int i) { return (juce::int64) ((unsigned long long) (unsigned) (i + 1) * 0x9E3779B97F4A7C15ull); }

// Advances `twin` by `count` draws and tells whether it then stands where `used` stands.
bool sameAfterDraws (const juce::Random& used, juce::Random twin, int count)
{
    // The kind of draw does not matter for counting, since nextInt, nextInt with a limit and
    // nextFloat each advance juce::Random by one step. The twin is taken by value, so the caller's
    // generator is not moved.
    for (int i = 0; i < count; ++i)
        twin.nextInt();

    return twin.getSeed() == used.getSeed();
}
} // namespace

//==============================================================================
TEST (GeneratorSeed, TheDrawFillsTheUpperHalfAndTheClockIsMixedIn)
{
    struct Case
    {
        int draw;
        double milliseconds;
        juce::int64 seed;
    };

    // The draw fills the upper 32 bits and the whole milliseconds are combined in below: 40000.7
    // is cut to 40000, or 0x9C40. A clock beyond 32 bits, such as 1.0e12, keeps its high bits too.
    // NaN and values too large for the integer count as zero, leaving just the draw.
    const Case cases[] = {
        { 0, 0.0, 0 },
        { 1, 0.0, juce::int64 (1) << 32 },
        { -1, 0.0, -(juce::int64 (1) << 32) },
        { -1, 4294967295.0, -1 },
        { std::numeric_limits<int>::min(), 5.9, std::numeric_limits<juce::int64>::min() + 5 },
        { 0x12345678, 40000.7, 0x1234567800009C40LL },
        { 0, 1.0e12, 1000000000000LL },
        { 7, std::numeric_limits<double>::quiet_NaN(), juce::int64 (7) << 32 },
        { 7, 1.0e300, juce::int64 (7) << 32 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (halvane::generators::composeGeneratorSeed (c.draw, c.milliseconds), c.seed) << c.draw << " " << c.milliseconds;
}

//==============================================================================
TEST_F (PresetGenerators, EvolvedPresetsAreNamedAfterTheirResolvedCategory)
{
    struct Case
    {
        const char* current;
        const char* category;
        const char* name;
    };

    // Covers four outcomes: categories kept as they are, two old names mapped to Motion and
    // Formants, list names or an empty category resolving to "All Presets" with "Strell" in the
    // name, and unlisted spellings such as "pads" kept untouched, since matching is
    // case-sensitive.
    const Case cases[] = {
        { "Pads", "Pads", "Evolved Pads 7" },
        { "Motion", "Motion", "Evolved Motion 7" },
        { "Arps & Sequences", "Motion", "Evolved Motion 7" },
        { "Choirs & Vocals", "Formants", "Evolved Formants 7" },
        { "Favourites", "All Presets", "Evolved Strell 7" },
        { "All Pads", "All Presets", "Evolved Strell 7" },
        { "All Presets", "All Presets", "Evolved Strell 7" },
        { "", "All Presets", "Evolved Strell 7" },
        { "User", "User", "Evolved User 7" },
        { "pads", "pads", "Evolved pads 7" },
    };

    for (const auto& c : cases)
    {
        applyWithCategory (c.current);
        // Set after applying and just before generating, so that number 7 goes to this record and
        // the counter must then read 8.
        counter() = 7;
        const auto result = processor->evolveCurrentPadPreset();
        EXPECT_EQ (result.category, c.category) << c.current;
        EXPECT_EQ (result.name, c.name) << c.current;
        EXPECT_EQ (counter(), 8);
    }
}

// The expected numbers follow from the order of the calls, so adding or moving a generator call
// here shifts all the ones after it.
TEST_F (PresetGenerators, AllThreeGeneratorsNumberFromOneSharedCounter)
{
    EXPECT_EQ (counter(), 1);

    EXPECT_TRUE (endsWithNumber (processor->evolveCurrentPadPreset().name, 1));
    EXPECT_TRUE (endsWithNumber (processor->createInspiredPresetForCategory ("Pads").name, 2));
    EXPECT_TRUE (endsWithNumber (processor->createRandomPadPreset().name, 3));
    EXPECT_TRUE (endsWithNumber (processor->evolveCurrentPadPreset().name, 4));
    EXPECT_TRUE (endsWithNumber (processor->createInspiredPresetForCategory ("Keys").name, 5));
    EXPECT_EQ (counter(), 6);

    // A fresh processor starts again at 1; the counter is not part of the saved state.
    juce::MemoryBlock state;
    // Saved while the counter stands at 6. Had the number been part of the state, the other
    // processor would name its first pad 6 instead of 1.
    processor->getStateInformation (state);
    Processor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (endsWithNumber (other.createRandomPadPreset().name, 1));

    // The largest number is used once, then numbering starts again at 1.
    counter() = std::numeric_limits<int>::max();
    // Plain incrementing would overflow a signed int here, so the step after the maximum has to
    // wrap to 1.
    EXPECT_TRUE (endsWithNumber (processor->createRandomPadPreset().name, std::numeric_limits<int>::max()));
    EXPECT_EQ (counter(), 1);
}

TEST_F (PresetGenerators, GeneratingChangesNeitherTheCurrentPresetNorTheParameters)
{
    // A factory preset gives the index and the factory flag distinct values, so a generator that
    // made its result current would be noticed: applying a record turns the index into -1, as
    // shown further down.
    processor->loadFactoryPreset (37);
    const auto index = processor->getCurrentFactoryPresetIndex();
    const auto name = processor->getCurrentPresetName();
    const auto category = processor->getCurrentPresetCategory();
    const auto before = parameterValues (*processor);
    const auto current = Access::currentPad (*processor);

    processor->evolveCurrentPadPreset();
    processor->createInspiredPresetForCategory ("All Presets");
    processor->createInspiredPresetForCategory ("Basses");
    processor->createRandomPadPreset();

    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), index);
    EXPECT_TRUE (processor->isCurrentPresetFactory());
    EXPECT_EQ (processor->getCurrentPresetName(), name);
    EXPECT_EQ (processor->getCurrentPresetCategory(), category);
    EXPECT_EQ (parameterValues (*processor), before);
    // The held record is compared as well as the parameters, exactly, because a change to a field
    // that has no parameter would not show in the parameter values.
    expectSameStoredFields (current, Access::currentPad (*processor), 0.0f);

    // Applying the record is what makes it current, with no index.
    const auto evolved = processor->evolveCurrentPadPreset();
    processor->applyPresetData (evolved);
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), -1);
    EXPECT_FALSE (processor->isCurrentPresetFactory());
    EXPECT_EQ (processor->getCurrentPresetName(), evolved.name);
    EXPECT_EQ (processor->getCurrentPresetCategory(), evolved.category);
}

//==============================================================================
TEST_F (PresetGenerators, EvolvingKeepsWhatItDoesNotWalkOrCalibrate)
{
    // Adds the fields the walk may move to those of the calibration. Anything else that differs
    // fails the test with its key, so a field newly walked by the evolution must be listed here.
    const auto mayChange = unionOf (calibratedFields, { "name",
                                                        "category",
                                                        "halvane",
                                                        "drift",
                                                        "tone",
                                                        "motion",
                                                        "depth",
                                                        "width",
                                                        "space",
                                                        "warmth",
                                                        "osc1Fine",
                                                        "osc2Fine",
                                                        "osc1PulseWidth",
                                                        "osc2PulseWidth",
                                                        "decay",
                                                        "filter1Resonance",
                                                        "filter1EnvAmount",
                                                        "filter1Drive",
                                                        "filter1KeyTrack",
                                                        "chorusRate",
                                                        "chorusDepth",
                                                        "reverbSize",
                                                        "chorusAmount",
                                                        "ensembleAmount",
                                                        "dimensionAmount",
                                                        "lfo1Rate",
                                                        "auraMorph",
                                                        "auraRate",
                                                        "harmonicTilt",
                                                        "airTextureColor",
                                                        "airEnvAmount",
                                                        "airEnvRate",
                                                        "auraEnvAmount",
                                                        "auraEnvRate",
                                                        "ensemble",
                                                        "dimension",
                                                        "chorus",
                                                        "reverb",
                                                        "auraCharacter" });

    // A pad, a bass (whose filter mode the calibration forces), a motion preset and a formant preset.
    for (const auto index : { 0, 3, 160, 171, 100, 270 })
    {
        processor->loadFactoryPreset (index);
        // The comparison starts from the captured record, not the bank entry, because passing
        // through the parameters can round a value slightly.
        const auto captured = processor->captureCurrentPresetData();

        for (const juce::int64 seed : { 11LL, 12LL, 13LL })
        {
            const auto result = evolve (seed);
            EXPECT_EQ (changedFields (captured, result, mayChange), "") << "preset " << index;
            // Evolving is a variation of the same preset, so the stored seed carries over instead
            // of being replaced by the one that drove the walk.
            EXPECT_EQ (result.seed, captured.seed);
            EXPECT_EQ (result.category, captured.category);
        }
    }
}

TEST_F (PresetGenerators, TheWalkStaysInsideTheCategorysWidenedSpan)
{
    // A small bank: the "Pads" presets span 0.4..0.6 in halvane (walk range 0.376..0.624) and agree on
    // drift; "Keys" has a single preset.
    PresetData low, high, single;
    // The span of 0.2 is widened by 12 percent at each end, 0.024, which gives the 0.376 and 0.624
    // above. Both Pads records share the default drift, so there is no span to learn for it.
    low.category = high.category = "Pads";
    low.halvane = 0.4f;
    high.halvane = 0.6f;
    single.category = "Keys";
    single.halvane = 0.9f;
    Access::library (*processor).factoryPresetList() = { low, high, single };

    struct Case
    {
        const char* category;
        float value;
        float lowest, highest; // of the results; inclusive
        bool reachesHighest;
    };

    // The walk moves halvane by at most 0.08 either way. From 0.5 that gives 0.42 to 0.58; from
    // 0.6 the upper end would be 0.68 but stops at 0.624; from 0.97 without a learned range it
    // stops at the fixed limit 1.0. A start outside the range keeps itself as the bound on that
    // side.
    const Case cases[] = {
        { "Pads", 0.5f, 0.42f, 0.58f, false }, { "Pads", 0.6f, 0.52f, 0.624f, true },
        { "Pads", 0.9f, 0.82f, 0.9f, false },  // above the range: never rises further
        { "Pads", 0.1f, 0.1f, 0.18f, false },  // below it: never sinks further
        { "Keys", 0.5f, 0.42f, 0.58f, false }, // a single preset teaches no range
        { "User", 0.97f, 0.89f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        PresetData current;
        current.halvane = c.value;
        // Close enough to 1 that an upward step is cut off by the fixed limit.
        current.drift = 0.97f;
        applyWithCategory (c.category, current);
        // Read back after applying, because the walk starts from what the parameter holds and not
        // from the number written in the table.
        const auto v = processor->captureCurrentPresetData().halvane;
        const auto shift = v - c.value; // the parameter's own rounding of the value

        // Starting values outside 0..1, so the first result replaces each of them.
        float lowest = 2.0f, highest = -1.0f, driftHighest = -1.0f;

        for (int i = 0; i < 300; ++i)
        {
            const auto result = evolve (spreadSeed (i));
            lowest = juce::jmin (lowest, result.halvane);
            highest = juce::jmax (highest, result.halvane);
            driftHighest = juce::jmax (driftHighest, result.drift);
        }

        // The rounding shift is added to the tolerance, since it moves the whole reachable
        // interval by that much.
        const auto tolerance = 1.0e-5f + std::abs (shift);
        EXPECT_GE (lowest, c.lowest - tolerance) << c.category << " " << c.value;
        EXPECT_LE (highest, c.highest + tolerance) << c.category << " " << c.value;
        // The checks above only prove that the bounds are kept. These two prove that they are
        // reached: the results must come within 0.01 of either end, so a walk with too small a
        // step fails.
        EXPECT_LT (lowest, c.lowest + 0.01f) << c.category << " " << c.value;
        EXPECT_GT (highest, c.highest - 0.01f) << c.category << " " << c.value;

        // Where a limit cuts the step, all larger steps land exactly on it. From 0.6, each rise
        // above 0.024 ends at 0.624, so the highest result must match the limit and not merely
        // approach it.
        if (c.reachesHighest)
        {
            EXPECT_NEAR (highest, c.highest, 1.0e-6f) << c.category << " " << c.value;
        }

        // Drift agrees over the category, so only its fixed bounds hold it: it reaches 1.
        EXPECT_EQ (driftHighest, 1.0f) << c.category;
    }
}

TEST_F (PresetGenerators, ManyEvolutionsKeepTheirInvariants)
{
    // Index 143, the fourth preset of the Keys block.
    processor->loadFactoryPreset (20 * 7 + 3); // Keys
    int auraMoves = 0, ensembleFlips = 0;
    const int steps = 400;

    for (int step = 0; step < steps; ++step)
    {
        const auto before = processor->captureCurrentPresetData();
        // Read before evolving, because the generator uses this number for the name and then moves
        // the counter on.
        const auto n = counter();
        const auto result = evolve (spreadSeed (1000 + step));

        // An assertion rather than an expectation: the result is applied below, so carrying on
        // with a bad record would blur the cause of later failures.
        ASSERT_EQ (firstFieldOutOfRange (result), "") << "step " << step;
        EXPECT_EQ (result.name, "Evolved Keys " + juce::String (n));
        EXPECT_EQ (result.category, "Keys");
        EXPECT_TRUE (result.chorus && result.reverb);
        EXPECT_TRUE (result.sparkleGlowEnabled);
        // The switch and the amount must agree: an effect that is on has at least its floor
        // amount, and one that is off has exactly zero. The same holds for dimension with its own
        // floor.
        EXPECT_TRUE (result.ensemble ? result.ensembleAmount >= 0.2f : result.ensembleAmount == 0.0f) << step;
        EXPECT_TRUE (result.dimension ? result.dimensionAmount >= 0.18f : result.dimensionAmount == 0.0f) << step;
        EXPECT_EQ (result.seed, before.seed);
        EXPECT_EQ (result.osc1Wave, before.osc1Wave);
        EXPECT_EQ (result.unisonVoices, before.unisonVoices);
        // These attack and release limits are the ones the calibration holds for Keys; another
        // starting category would need other numbers.
        EXPECT_GE (result.attack, 0.008f);
        EXPECT_LE (result.attack, 0.45f);
        EXPECT_LE (result.release, 3.4f);

        auraMoves += result.auraCharacter != before.auraCharacter ? 1 : 0;
        ensembleFlips += result.ensemble != before.ensemble ? 1 : 0;
        // Feeds the result back in, so the 400 steps form one chain and small drifts have the
        // chance to add up.
        processor->applyPresetData (result);
    }

    // About 12 % and 18 % of the steps.
    EXPECT_GT (auraMoves, steps * 6 / 100);
    // With 400 steps the expected counts are about 48 and 72. The accepted ranges are 25 to 71 and
    // 41 to 103, wide enough for chance while still catching a switch that sticks or flips
    // constantly. The seeds are fixed, so the walk does not vary from run to run.
    EXPECT_LT (auraMoves, steps * 18 / 100);
    EXPECT_GT (ensembleFlips, steps * 10 / 100);
    EXPECT_LT (ensembleFlips, steps * 26 / 100);
}

TEST_F (PresetGenerators, EvolveDrawsOncePerWalkAndSwitchThenOnlyWhereItMustRedraw)
{
    // Both amounts sit below their floors after any walk, so an effect that ends on re-draws its amount.
    PresetData current;
    // One effect starts on and the other off, so both directions of the switch are exercised.
    current.ensemble = true;
    current.ensembleAmount = 0.05f;
    current.dimension = false;
    current.dimensionAmount = 0.05f;
    applyWithCategory ("Pads", current);

    int redraws = 0;

    for (int i = 0; i < 200; ++i)
    {
        const auto seed = spreadSeed (i);
        const auto before = processor->captureCurrentPresetData();
        // Both generators start from the same state; only the first is used by the evolution, the
        // twin serves for counting.
        juce::Random random (seed), twin (seed);
        const auto result = Access::library (*processor).evolvePreset ((*processor).captureCurrentPresetData(), random);

        const auto auraMoved = result.auraCharacter != before.auraCharacter;
        // 54 walk draws and 3 switch decisions are always taken. A moved aura character costs one
        // more, as does each effect that ends on. With the aura unmoved, ensemble on and dimension
        // off, that makes 58. The count also implies that an aura move always lands on a different
        // character.
        const auto expected = 54 + 3 + (auraMoved ? 1 : 0) + (result.ensemble ? 1 : 0) + (result.dimension ? 1 : 0);
        EXPECT_TRUE (sameAfterDraws (random, twin, expected)) << "seed " << seed;

        if (result.ensemble)
        {
            // A re-drawn amount falls in its own band, which starts above the 0.2 floor, so the
            // low walked value has been replaced.
            EXPECT_GE (result.ensembleAmount, 0.26f);
            EXPECT_LE (result.ensembleAmount, 0.42f);
        }

        if (result.dimension)
        {
            EXPECT_GE (result.dimensionAmount, 0.22f);
            EXPECT_LE (result.dimensionAmount, 0.38f);
        }

        redraws += (result.ensemble ? 1 : 0) + (result.dimension ? 1 : 0);
    }

    // Makes sure the conditional checks above really ran: a run in which the effects mostly ended
    // off would otherwise pass with little tested.
    EXPECT_GT (redraws, 150);
}

//==============================================================================
TEST_F (PresetGenerators, InspiredCategoryIsTrimmedRenamedOrPickedFromTheBank)
{
    // Must keep the order of factoryCategories, because the random pick is used as an index into
    // it.
    juce::StringArray bankCategories;
    for (const auto* c : factoryCategories)
        bankCategories.add (c);

    struct Case
    {
        const char* argument;
        const char* category; // null: one picked at random with the first draw
    };

    // Surrounding whitespace is removed and the two old names are mapped, but matching is
    // case-sensitive, so "pads" is unknown. Unknown names, list names and "User" lead to a random
    // factory category.
    const Case cases[] = {
        { " Pads ", "Pads" },
        { "\tKeys\n", "Keys" },
        { "Arps & Sequences", "Motion" },
        { "Choirs & Vocals", "Formants" },
        { "FX", "FX" },
        { "pads", nullptr },
        { "All Presets", nullptr },
        { "All Pads", nullptr },
        { "Favourites", nullptr },
        { "User", nullptr },
        { "", nullptr },
        { "My Own Category", nullptr },
    };

    for (const auto& c : cases)
    {
        std::set<juce::String> seen;

        for (int i = 0; i < 40; ++i)
        {
            const auto seed = spreadSeed (i);
            // Reset in every round, since each generated record uses up a number and the name is
            // compared with a fixed 9.
            counter() = 9;
            const auto result = inspired (c.argument, seed);
            juce::Random twin (seed);
            // The twin draws only when a random category is expected, and its first draw must
            // predict the pick: the category is chosen before anything else consumes the
            // generator.
            const juce::String expected = c.category != nullptr ? juce::String (c.category) : bankCategories[twin.nextInt (14)];

            EXPECT_EQ (result.category, expected) << c.argument;
            EXPECT_EQ (result.name, "Inspired " + expected + " 9") << c.argument;
            EXPECT_EQ (result.seed, seed);
            seen.insert (result.category);
        }

        if (c.category == nullptr)
        {
            // Forty different seeds must reach at least 8 of the 14 categories, which rules out a
            // pick that favours a few.
            EXPECT_GE (seen.size(), 8u) << c.argument;
        }
    }
}

TEST_F (PresetGenerators, InspiredStartsFromOneFactoryPresetAndStepsInsideItsCategory)
{
    // The copy below is indexed up to 279, so the bank has to be filled before it is taken.
    processor->ensureFactoryPresetsBuilt();
    const auto bank = Access::library (*processor).factoryPresetList();

    struct Jitter
    {
        const char* key;
        // A pointer to member lets one loop read the same field from the bank, the base preset and
        // the result.
        float PresetData::*field;
        // The step is the largest move in either direction; lower and upper are the field's fixed
        // limits, which also cap the widened category range.
        float step, lower, upper;
    };

    // Jittered fields that the calibration leaves alone.
    const Jitter jitters[] = {
        { "halvane", &PresetData::halvane, 0.07f, 0.0f, 1.0f },
        { "drift", &PresetData::drift, 0.07f, 0.0f, 1.0f },
        { "tone", &PresetData::tone, 0.06f, 0.0f, 1.0f },
        { "motion", &PresetData::motion, 0.07f, 0.0f, 1.0f },
        { "depth", &PresetData::depth, 0.06f, 0.0f, 1.0f },
        { "width", &PresetData::width, 0.06f, 0.0f, 1.0f },
        { "space", &PresetData::space, 0.06f, 0.0f, 1.0f },
        { "warmth", &PresetData::warmth, 0.06f, 0.0f, 1.0f },
        { "decay", &PresetData::decay, 0.18f, 0.04f, 8.0f },
        { "filter1Resonance", &PresetData::filter1Resonance, 0.035f, 0.01f, 2.35f },
        { "filter1Drive", &PresetData::filter1Drive, 0.07f, 0.0f, 5.0f },
        { "chorusAmount", &PresetData::chorusAmount, 0.045f, 0.0f, 1.0f },
        { "ensembleAmount", &PresetData::ensembleAmount, 0.045f, 0.0f, 1.0f },
        { "dimensionAmount", &PresetData::dimensionAmount, 0.045f, 0.0f, 1.0f },
    };

    const auto mayChange =
        unionOf (calibratedFields, { "name", "category", "seed", "halvane", "drift", "tone", "motion", "depth", "width", "space", "warmth",
                                     "decay", "filter1Resonance", "filter1Drive", "chorusAmount", "ensembleAmount", "dimensionAmount" });

    for (int b = 0; b < 14; ++b)
    {
        const juce::String category (factoryCategories[b]);

        for (const auto seed : { spreadSeed (100 + b), spreadSeed (200 + b) })
        {
            juce::Random twin (seed);
            // Replays the generator's first draw: with b = 3 and a pick of 5, the base is bank
            // entry 65. The next draw belongs to halvane, the first jittered field, so these two
            // lines must stay in this order.
            const auto& base = bank[(size_t) (20 * b + twin.nextInt (20))];
            const auto firstJitterDraw = twin.nextFloat(); // halvane's
            const auto result = inspired (category, seed);

            // Bank values that no parameter can hold (a 3 ms filter attack) come out at the range's end.
            auto limitedBase = base;
            // Without this, fields that merely came out limited would be reported as changed
            // although the generator left them alone.
            halvane::generators::limitToParameterRanges (limitedBase);
            EXPECT_EQ (changedFields (limitedBase, result, mayChange), "") << category;

            for (const auto& j : jitters)
            {
                auto smallest = std::numeric_limits<float>::max(), largest = std::numeric_limits<float>::lowest();
                for (int i = 0; i < 20; ++i)
                {
                    smallest = juce::jmin (smallest, bank[(size_t) (20 * b + i)].*(j.field));
                    largest = juce::jmax (largest, bank[(size_t) (20 * b + i)].*(j.field));
                }

                // Only a real spread is widened, by 8 percent on each side: 0.3 to 0.5 becomes
                // 0.284 to 0.516. If the whole category agrees on a value, smallest and largest
                // stay equal and the result must keep that value.
                if (largest > smallest + 0.000001f)
                {
                    const auto margin = (largest - smallest) * 0.08f;
                    smallest = juce::jmax (smallest - margin, j.lower);
                    largest = juce::jmin (largest + margin, j.upper);
                }

                const auto v = result.*(j.field);
                // The factor 1.0001 leaves room for float rounding at the full step.
                EXPECT_LE (std::abs (v - base.*(j.field)), j.step * 1.0001f) << category << " " << j.key;

                if (j.field == &PresetData::halvane)
                {
                    const auto old = base.halvane;
                    // Maps the draw from 0..1 to -0.07..0.07, so 0.75 gives +0.035. The result is
                    // compared exactly, hence the arithmetic must keep this form; regrouping it
                    // could change the last bit.
                    const auto stepped = old + (firstJitterDraw * 0.14f - 0.07f);
                    // The base value is part of the clamp's bounds, so the clamp alone cannot push
                    // the field away from where it started.
                    EXPECT_EQ (v, juce::jlimit (juce::jmin (old, smallest), juce::jmax (old, largest), stepped)) << category;
                }
                EXPECT_GE (v, smallest) << category << " " << j.key;
                EXPECT_LE (v, largest) << category << " " << j.key;
            }
        }
    }
}

TEST_F (PresetGenerators, AFieldOneValueAcrossTheCategoryKeepsItButStillTakesADraw)
{
    PresetData a, b;
    a.category = b.category = "Pads";
    a.halvane = 0.3f;
    b.halvane = 0.5f;
    // Equal in both records, which pins drift at 0.25, while halvane has a spread of 0.2 and thus
    // a margin of 0.016 on each side.
    a.drift = b.drift = 0.25f;
    Access::library (*processor).factoryPresetList() = { a, b };

    for (int i = 0; i < 50; ++i)
    {
        const auto seed = spreadSeed (i);
        juce::Random generator (seed), twin (seed);
        const auto result = Access::library (*processor).createInspiredPresetWith ("Pads", generator, seed);
        EXPECT_EQ (result.drift, 0.25f);
        EXPECT_GE (result.halvane, 0.3f - 0.016f - 1.0e-6f);
        EXPECT_LE (result.halvane, 0.5f + 0.016f + 1.0e-6f);
        // One pick of the base, one draw per jitter row, none in the calibration.
        EXPECT_TRUE (sameAfterDraws (generator, twin, 1 + 28)) << seed;

        // "All Presets" costs one draw more, for picking the category. The 28 jitter draws stay
        // the same even for fields that cannot move, so the sequence does not depend on how varied
        // the bank is.
        juce::Random anyGenerator (seed), anyTwin (seed);
        Access::library (*processor).createInspiredPresetWith ("All Presets", anyGenerator, seed);
        EXPECT_TRUE (sameAfterDraws (anyGenerator, anyTwin, 1 + 1 + 28)) << seed;
    }
}

TEST_F (PresetGenerators, TheSameSeedCounterAndBankGiveTheSameRecord)
{
    for (const auto* category : { "Pads", "Basses", "All Presets", "User" })
    {
        // The counter goes into the name, which is one of the compared fields, so it has to be put
        // back before each run that should match.
        counter() = 42;
        const auto first = inspired (category, 123456789);
        counter() = 42;
        const auto second = inspired (category, 123456789);
        expectSameStoredFields (first, second, 0.0f, category);

        counter() = 42;
        const auto other = inspired (category, 987654321);
        // Name and seed are left out because the seed differs by definition; the difference has to
        // show in some other field.
        EXPECT_NE (changedFields (first, other, { "name", "seed" }), "") << category;
    }

    // Includes a negative seed and one that also uses the upper 32 bits, so a seed narrowed on the
    // way to the record would be noticed.
    for (const juce::int64 seed : { 1LL, -5LL, 0x7FFFFFFF00001234LL })
    {
        counter() = 5;
        const auto first = randomPad (seed);
        counter() = 5;
        const auto second = randomPad (seed);
        expectSameStoredFields (first, second, 0.0f);
        EXPECT_EQ (first.seed, seed);
    }
}

//==============================================================================
TEST_F (PresetGenerators, RandomPadsAreNamedPadsWithTheirSeedAndFixedSettings)
{
    // Indexed by the generator's first draw, so the order is part of what is tested.
    const char* const names[15] = { "Warm Sky",      "Slow Aurora", "Velvet Cloud",  "Blue Distance", "Soft Cathedral",
                                    "Moon Wash",     "Wide Memory", "Dream Voltage", "Silent Lake",   "Chorus Veil",
                                    "Glass Horizon", "Deep Bloom",  "Pastel Motion", "Open Air",      "Floating Chord" };
    const PresetData defaults;
    // Matched as the start of a key, so one entry can cover a whole group of fields; every field
    // matched must keep the value of a default-constructed record.
    const char* const untouchedPrefixes[] = { "filter2",     "filterEnv",    "envGesture", "envBody",      "envSpectral",   "motionEnv",
                                              "matrix",      "osc1Shape",    "osc2Shape",  "osc1Drift",    "osc2Drift",     "lfo3Rate",
                                              "lfo3Phase",   "rnd1Rate",     "rnd2Smooth", "ensembleRate", "dimensionTone", "subShape",
                                              "shimmerTune", "textureColor", "windColor",  "glideTime" };

    for (int i = 0; i < 60; ++i)
    {
        const auto seed = spreadSeed (i);
        counter() = 12;
        const auto p = randomPad (seed);
        juce::Random twin (seed);

        // The first draw picks the middle of the name; the counter supplies the number.
        EXPECT_EQ (p.name, "Halvane " + juce::String (names[twin.nextInt (15)]) + " 12");
        EXPECT_EQ (p.category, "Pads");
        EXPECT_EQ (p.seed, seed);
        EXPECT_EQ (counter(), 13);

        EXPECT_TRUE (p.filter1Enabled);
        EXPECT_EQ (p.filter1Mode, 0);
        EXPECT_EQ (p.filter1Model, 0);
        EXPECT_EQ (p.filter1Slope, 0);
        EXPECT_FALSE (p.osc1PwmEnabled || p.osc2PwmEnabled || p.glideEnabled || p.softClipEnabled);
        EXPECT_EQ (p.envAmpVelocity, 0.0f);
        EXPECT_EQ (p.filter1Velocity, 0.0f);
        EXPECT_EQ (p.osc1PulseWidth, p.osc2PulseWidth);
        EXPECT_TRUE (p.chorus && p.reverb && p.sparkleGlowEnabled);
        EXPECT_TRUE (p.unisonVoices == 4 || p.unisonVoices == 8);
        // The amount is either exactly zero or drawn from 0.01 up to, but not including, 0.12, so
        // no tiny amounts appear in between.
        EXPECT_TRUE (p.filter1EnvAmount == 0.0f || (p.filter1EnvAmount >= 0.01f && p.filter1EnvAmount < 0.12f));
        EXPECT_TRUE (p.ensemble ? p.ensembleAmount >= 0.26f : p.ensembleAmount == 0.0f);
        EXPECT_TRUE (p.dimension ? p.dimensionAmount >= 0.22f : p.dimensionAmount == 0.0f);

        // Some choices force others: eight voices bring the ensemble on, and an active delay
        // brings dimension on. Written as "not A or B", each line fails only when the first holds
        // without the second.
        EXPECT_TRUE (p.unisonVoices != 8 || p.ensemble) << seed;
        EXPECT_TRUE (! p.delayEnabled || p.dimension) << seed;
        // When a section is off its fields must hold these exact resting values, so no leftover
        // draw ends up in the record.
        EXPECT_TRUE (p.delayEnabled || (p.delayTime == 0.25f && p.delayFeedback == 0.18f && p.delayMix == 0.0f)) << seed;
        EXPECT_TRUE (p.lfo2Enabled || (p.lfo2Rate == 0.15f && p.lfo2Depth == 0.0f)) << seed;

        for (const auto& field : halvane::presetFieldTable())
        {
            for (const auto* prefix : untouchedPrefixes)
            {
                if (juce::String (field.key).startsWith (prefix))
                {
                    EXPECT_TRUE (sameField (field, defaults, p)) << field.key << " seed " << seed;
                }
            }
        }
    }
}

TEST_F (PresetGenerators, RandomPadTakesItsFirstDrawsInTableOrder)
{
    const int osc2Intervals[] = { -12, 0, 7, 12 };

    for (int i = 0; i < 40; ++i)
    {
        const auto seed = spreadSeed (i);
        const auto p = randomPad (seed);
        juce::Random twin (seed);

        // Draws whose values are not checked still have to be taken, since skipping one would
        // shift all the values after it.
        twin.nextInt (15); // name
        twin.nextFloat();  // engine gain, re-derived by the calibration
        // A draw u becomes low + u * (high - low), so 0.5 gives 0.5 here. The results are compared
        // exactly, which is why the ranges are spelled out in this form instead of being
        // simplified.
        const auto pulseWidth = 0.38f + twin.nextFloat() * (0.62f - 0.38f);
        const auto fine1 = -2.5f + twin.nextFloat() * (2.5f - -2.5f);
        const auto fine2 = -5.0f + twin.nextFloat() * (5.0f - -5.0f);
        twin.nextFloat(); // white noise, limited by the calibration
        twin.nextFloat(); // pink noise, likewise
        const auto colour = 0.34f + twin.nextFloat() * (0.74f - 0.34f);
        const auto noiseCutoff = 5200.0f + twin.nextFloat() * (14000.0f - 5200.0f);
        const auto wave1 = twin.nextInt (5);
        const auto wave2 = twin.nextInt (5);
        const auto coarse = osc2Intervals[twin.nextInt (4)];

        EXPECT_EQ (p.osc1PulseWidth, pulseWidth);
        EXPECT_EQ (p.osc1Fine, fine1);
        EXPECT_EQ (p.osc2Fine, fine2);
        EXPECT_EQ (p.noiseColor, colour);
        EXPECT_EQ (p.noiseFilterCutoff, noiseCutoff);
        EXPECT_EQ (p.osc1Wave, wave1);
        EXPECT_EQ (p.osc2Wave, wave2);
        EXPECT_EQ (p.osc2Coarse, coarse);
    }
}

TEST_F (PresetGenerators, RandomPadDrawsOnlyWhereItsBranchesSay)
{
    for (int i = 0; i < 300; ++i)
    {
        const auto seed = spreadSeed (i);
        juce::Random generator (seed), twin (seed);
        const auto p = Access::library (*processor).createRandomPadPresetWith (generator, seed);

        // Dimension decides from the width before the calibration re-draws it.
        const auto spread = p.unisonSpread; // drawn 13..30, inside every limit the calibration sets
        // The drawn width is gone from the record, but the spread was derived from it and
        // survives, so the line inverts that mapping: 13 gives 0.5, 30 gives 0.98 and 21.5 gives
        // 0.74. The 0.68 threshold used below corresponds to a spread of about 19.4.
        const auto drawnWidth = juce::jlimit (0.0f, 1.0f, 0.5f + (0.98f - 0.5f) * (spread - 13.0f) / (30.0f - 13.0f));

        auto draws = 1;                                     // name
        draws += 33 + (p.filter1EnvAmount != 0.0f ? 1 : 0); // the table, with the second envelope draw
        // One draw decides whether the delay is on, and three more are taken only if it is. The
        // second LFO follows the same pattern with two.
        draws += 1 + (p.delayEnabled ? 3 : 0);
        draws += 1 + (p.lfo2Enabled ? 2 : 0);
        // Eight voices force the ensemble on, so no decision is drawn; the amount still costs one
        // draw whenever the effect is on.
        draws += (p.unisonVoices == 8 ? 0 : 1) + (p.ensemble ? 1 : 0);
        // Likewise, a delay or a large width settles dimension without a decision draw. With every
        // optional part off, four voices and a small width, the total comes to 72.
        draws += ((p.delayEnabled || drawnWidth > 0.68f) ? 0 : 1) + (p.dimension ? 1 : 0);
        draws += 19;     // colour and motion layer
        draws += 10 + 5; // calibration

        EXPECT_TRUE (sameAfterDraws (generator, twin, draws)) << "seed " << seed;
    }
}

//==============================================================================
TEST_F (PresetGenerators, ThousandsOfGeneratedRecordsStayInsideTheirParameterRanges)
{
    const char* const extraCategories[] = { "All Presets", "User", "", "Arps & Sequences", "Choirs & Vocals" };
    std::vector<juce::String> categories (std::begin (factoryCategories), std::end (factoryCategories));
    categories.insert (categories.end(), std::begin (extraCategories), std::end (extraCategories));

    for (int i = 0; i < 2000; ++i)
    {
        // Cycles through all 19 names, so each is tried about 105 times in 2000 rounds.
        const auto& category = categories[(size_t) i % categories.size()];
        ASSERT_EQ (firstFieldOutOfRange (inspired (category, 7919 * i)), "") << category << " seed " << 7919 * i;
        ASSERT_EQ (firstFieldOutOfRange (randomPad (-104729LL * i)), "") << "seed " << -104729LL * i;
    }

    std::set<juce::int64> seeds;

    for (int i = 0; i < 200; ++i)
    {
        // These calls take no seed from the test, so they cover the seeds the processor makes
        // itself.
        const auto a = processor->createInspiredPresetForCategory (categories[(size_t) i % categories.size()]);
        const auto b = processor->createRandomPadPreset();
        ASSERT_EQ (firstFieldOutOfRange (a), "") << a.name;
        ASSERT_EQ (firstFieldOutOfRange (b), "") << b.name;
        seeds.insert (a.seed);
        seeds.insert (b.seed);
    }

    // Two records in each of 200 rounds: all 400 seeds must differ, even though the calls follow
    // each other so quickly that many may share a clock reading.
    EXPECT_EQ (seeds.size(), 400u);

    // Evolution chains from the bank's extremes, each step applied before the next.
    for (const auto start : { 0, 45, 66, 130, 165, 215, 239, 279 })
    {
        // Loading resets the chain, so each of the eight starts gets its own 125 steps and does
        // not inherit the previous chain's drift.
        processor->loadFactoryPreset (start);

        for (int step = 0; step < 125; ++step)
        {
            const auto result = processor->evolveCurrentPadPreset();
            ASSERT_EQ (firstFieldOutOfRange (result), "") << result.name;
            processor->applyPresetData (result);
        }
    }
}
