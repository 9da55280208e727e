/*
 * Builds new preset records by bounded random steps or from scratch, then finishes them. The
 * PresetLibrary methods at the end supply the shared counter, the bank where it is needed and a
 * random source, and forward to the free functions. Evolve and inspired run a table of rows over
 * the record, narrowing each row's limits by what the factory presets of the category hold. The
 * random pad passes one record through four helpers, and the later ones read fields the earlier
 * ones wrote. All three end with calibration, then the mode profile, then the range limit.
 */
#include "processor/library/PresetGenerators.h"
#include "processor/library/FactoryBank.h"
#include "processor/library/PresetLibrary.h"
#include "processor/preset/PresetMapping.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The preset generators: evolve (a small step from the current sound), inspired (a variation of one
// factory preset of a category) and random pad (a pad drawn from scratch). Each returns a record and
// applies nothing; names are numbered from one counter. The order and number of random draws are part
// of the behaviour: the same seed, counter and bank give the same preset.

namespace halvane::generators
{
namespace
{
// Evolve stores this text for an empty, "Favourites" or "All Pads" category and uses it to choose
// the "Evolved Strell" name.
const juce::String allPresetsCategory { "All Presets" };

// A bounded random step of one continuous field.
struct WalkRow
{
    // A pointer to member, so one loop can serve fields all over the record. The step is the
    // largest move either way, and the limits are in the field's own units.
    float PresetData::*field;
    float step, lower, upper;
};

// Each row spends one random number whatever its limits turn out to be, so the row order decides
// which draw lands on which field. Inserting, removing or moving a row changes the result for
// every later row and for the switches drawn after the loop.
constexpr WalkRow evolveWalk[] = {
    { &PresetData::halvane, 0.08f, 0.0f, 1.0f },
    { &PresetData::drift, 0.08f, 0.0f, 1.0f },
    { &PresetData::tone, 0.07f, 0.0f, 1.0f },
    { &PresetData::motion, 0.08f, 0.0f, 1.0f },
    { &PresetData::depth, 0.07f, 0.0f, 1.0f },
    { &PresetData::width, 0.07f, 0.0f, 1.0f },
    { &PresetData::space, 0.07f, 0.0f, 1.0f },
    { &PresetData::air, 0.045f, 0.0f, 1.0f },
    { &PresetData::warmth, 0.07f, 0.0f, 1.0f },
    { &PresetData::osc1Fine, 0.8f, -100.0f, 100.0f },
    { &PresetData::osc2Fine, 1.2f, -100.0f, 100.0f },
    { &PresetData::oscMix, 0.06f, 0.0f, 1.0f },
    { &PresetData::engineGain, 0.035f, 0.0f, 2.0f },
    { &PresetData::osc1PulseWidth, 0.035f, 0.05f, 0.95f },
    { &PresetData::osc2PulseWidth, 0.035f, 0.05f, 0.95f },
    { &PresetData::attack, 0.24f, 0.02f, 8.0f },
    { &PresetData::decay, 0.22f, 0.02f, 8.0f },
    { &PresetData::sustain, 0.045f, 0.0f, 1.0f },
    { &PresetData::release, 0.34f, 0.04f, 12.0f },
    { &PresetData::filter1Cutoff, 620.0f, 80.0f, 18000.0f },
    { &PresetData::filter1Resonance, 0.055f, 0.01f, 2.35f },
    { &PresetData::filter1EnvAmount, 0.025f, -0.85f, 1.65f },
    { &PresetData::filter1Drive, 0.1f, 0.0f, 5.0f },
    { &PresetData::filter1KeyTrack, 0.045f, 0.0f, 1.0f },
    { &PresetData::unisonSpread, 2.2f, 0.0f, 48.0f },
    { &PresetData::chorusRate, 0.04f, 0.03f, 0.95f },
    { &PresetData::chorusDepth, 0.06f, 0.05f, 0.95f },
    { &PresetData::chorusMix, 0.04f, 0.0f, 0.88f },
    { &PresetData::reverbSize, 0.06f, 0.18f, 0.98f },
    { &PresetData::reverbMix, 0.04f, 0.0f, 0.82f },
    { &PresetData::chorusAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::ensembleAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::dimensionAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::reverbAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::sparkleAmount, 0.04f, 0.0f, 1.0f },
    { &PresetData::glowAmount, 0.04f, 0.0f, 1.0f },
    { &PresetData::lfo1Rate, 0.035f, 0.005f, 12.0f },
    { &PresetData::lfo1Depth, 0.035f, 0.0f, 0.85f },
    { &PresetData::auraAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::auraMorph, 0.06f, 0.0f, 1.0f },
    { &PresetData::auraRate, 0.022f, 0.005f, 3.0f },
    { &PresetData::harmonicGlowAmount, 0.055f, 0.0f, 1.0f },
    { &PresetData::harmonicTilt, 0.08f, 0.0f, 1.0f },
    { &PresetData::airTextureAmount, 0.014f, 0.0f, 1.0f },
    { &PresetData::airTextureColor, 0.08f, 0.0f, 1.0f },
    { &PresetData::airEnvAmount, 0.022f, 0.0f, 1.0f },
    { &PresetData::airEnvRate, 0.08f, 0.0f, 1.0f },
    { &PresetData::auraEnvAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::auraEnvRate, 0.08f, 0.0f, 1.0f },
    { &PresetData::internalMotion1, 0.08f, 0.0f, 1.0f },
    { &PresetData::internalMotion2, 0.08f, 0.0f, 1.0f },
    { &PresetData::internalMotion3, 0.08f, 0.0f, 1.0f },
    { &PresetData::slowDriftAmount, 0.06f, 0.0f, 1.0f },
    { &PresetData::voiceVariation, 0.06f, 0.0f, 1.0f },
};

// Covers fewer fields than the evolve table, and no step here is larger than the one there,
// because the source is already a finished factory preset. Fields without a row, such as the LFO
// and reverb mix values, leave the loop as copied. Row order fixes the draws here too.
constexpr WalkRow inspiredJitter[] = {
    { &PresetData::halvane, 0.07f, 0.0f, 1.0f },
    { &PresetData::drift, 0.07f, 0.0f, 1.0f },
    { &PresetData::tone, 0.06f, 0.0f, 1.0f },
    { &PresetData::motion, 0.07f, 0.0f, 1.0f },
    { &PresetData::depth, 0.06f, 0.0f, 1.0f },
    { &PresetData::width, 0.06f, 0.0f, 1.0f },
    { &PresetData::space, 0.06f, 0.0f, 1.0f },
    { &PresetData::air, 0.045f, 0.0f, 1.0f },
    { &PresetData::warmth, 0.06f, 0.0f, 1.0f },
    { &PresetData::oscMix, 0.045f, 0.0f, 1.0f },
    { &PresetData::attack, 0.2f, 0.003f, 8.0f },
    { &PresetData::decay, 0.18f, 0.04f, 8.0f },
    { &PresetData::sustain, 0.035f, 0.0f, 1.0f },
    { &PresetData::release, 0.28f, 0.06f, 12.0f },
    { &PresetData::filter1Cutoff, 420.0f, 80.0f, 18000.0f },
    { &PresetData::filter1Resonance, 0.035f, 0.01f, 2.35f },
    { &PresetData::filter1Drive, 0.07f, 0.0f, 5.0f },
    { &PresetData::unisonSpread, 1.8f, 0.0f, 48.0f },
    { &PresetData::chorusAmount, 0.045f, 0.0f, 1.0f },
    { &PresetData::ensembleAmount, 0.045f, 0.0f, 1.0f },
    { &PresetData::dimensionAmount, 0.045f, 0.0f, 1.0f },
    { &PresetData::reverbAmount, 0.045f, 0.0f, 1.0f },
    { &PresetData::sparkleAmount, 0.035f, 0.0f, 1.0f },
    { &PresetData::glowAmount, 0.035f, 0.0f, 1.0f },
    { &PresetData::auraAmount, 0.035f, 0.0f, 1.0f },
    { &PresetData::harmonicGlowAmount, 0.03f, 0.0f, 1.0f },
    { &PresetData::internalMotion1, 0.035f, 0.0f, 1.0f },
    { &PresetData::slowDriftAmount, 0.03f, 0.0f, 1.0f },
};

// The size is repeated as the literal bound of the name draw, so both must change together. Too
// few names would leave null entries at the end.
const char* const randomPadNames[15] = {
    "Warm Sky",    "Slow Aurora", "Velvet Cloud",  "Blue Distance", "Soft Cathedral", "Moon Wash", "Wide Memory",    "Dream Voltage",
    "Silent Lake", "Chorus Veil", "Glass Horizon", "Deep Bloom",    "Pastel Motion",  "Open Air",  "Floating Chord",
};

// Picked with equal chance by a draw whose bound of 4 must match this size.
constexpr int osc2Intervals[4] = { -12, 0, 7, 12 };

// The smallest and largest value of a field over the given factory presets.
struct FieldSpan
{
    // False means no preset was looked at, and the two zeros below then say nothing about the
    // field.
    bool any = false;
    float smallest = 0.0f, largest = 0.0f;
};

// The indices must be valid positions in the bank. An empty list gives a span with `any` false,
// which callers test before they use the ends.
FieldSpan findFieldSpan (const std::vector<PresetData>& presets, const std::vector<int>& indices, float PresetData::*field) noexcept
{
    FieldSpan span;

    for (const auto i : indices)
    {
        const auto value = presets[(size_t) i].*field;

        // The first value sets both ends. Starting from the zeros instead would report 0 to 0.6
        // for the values 0.4 and 0.6.
        if (! span.any)
        {
            span = { true, value, value };
            continue;
        }

        span.smallest = juce::jmin (span.smallest, value);
        span.largest = juce::jmax (span.largest, value);
    }

    return span;
}

// The match is exact and case-sensitive. Indices come out in bank order, which a seeded pick from
// this list relies on.
std::vector<int> findCategoryIndices (const std::vector<PresetData>& presets, const juce::String& category)
{
    std::vector<int> indices;

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].category == category)
            indices.push_back ((int) i);

    return indices;
}

// Legacy category names, as the editor and older presets may still pass them.
juce::String renameLegacyCategory (const juce::String& category)
{
    if (category == "Arps & Sequences")
        return "Motion";

    if (category == "Choirs & Vocals")
        return "Formants";

    return category;
}

// Uses the current number for a name and moves the counter on.
int takeGeneratedNumber (int& counter) noexcept
{
    const auto n = counter;
    // The largest int wraps to 1, since adding one to it would be signed overflow.
    counter = n < std::numeric_limits<int>::max() ? n + 1 : 1;
    return n;
}

// A well-defined two's-complement reading of 64 bits.
juce::int64 toSigned (std::uint64_t bits) noexcept
{
    if (bits <= (std::uint64_t) std::numeric_limits<juce::int64>::max())
        return (juce::int64) bits;

    // The complement of a value above the signed maximum always fits, so nothing overflows: all
    // bits set gives -0 - 1 = -1, and the top bit alone gives the smallest 64-bit integer.
    return -(juce::int64) (~bits) - 1;
}
} // namespace

//==============================================================================
juce::int64 composeGeneratorSeed (int randomDraw, double millisecondCounter) noexcept
{
    // Made unsigned before the shift, so a negative draw shifts in a well-defined way; -1 fills
    // the upper half with ones.
    const auto high = (std::uint64_t) (std::uint32_t) randomDraw << 32;
    std::uint64_t low = 0;

    // Truncated toward zero; a value no 64-bit integer can hold contributes nothing.
    if (std::isfinite (millisecondCounter) && std::abs (millisecondCounter) < 9.0e18)
        low = (std::uint64_t) (juce::int64) millisecondCounter;

    // A draw of 1 and a counter of 1500.7 give 4294967296 + 1500 = 4294968796. The two halves stay
    // apart as long as the counter is not negative and is below 2^32 milliseconds.
    return toSigned (high ^ low);
}

juce::int64 drawGeneratorSeed()
{
    const auto milliseconds = juce::Time::getMillisecondCounterHiRes();
    // Keeps two seeds taken within the same millisecond from normally being equal.
    const auto draw = juce::Random::getSystemRandom().nextInt();
    return composeGeneratorSeed (draw, milliseconds);
}

void limitToParameterRanges (PresetData& record)
{
    for (const auto& field : presetFieldTable())
    {
        // Table entries without a parameter have no range to take, so their fields keep whatever
        // they hold.
        if (field.parameterId == nullptr)
            continue;

        if (field.floatRef != nullptr)
        {
            auto& value = *field.floatRef (record);

            // Must come before the clamp: every comparison with NaN is false, so the clamp would
            // let it through.
            if (! std::isfinite (value))
            {
                // A freshly constructed record supplies the default, which is stored as it is,
                // without the clamp below.
                PresetData defaults;
                value = *field.floatRef (defaults);
                continue;
            }

            // The ends are sorted before use because position 0 need not give the smaller engine
            // value, and jlimit needs its lower bound first.
            const auto a = engineValueForPosition (field, 0.0f);
            const auto b = engineValueForPosition (field, 1.0f);
            value = juce::jlimit (juce::jmin (a, b), juce::jmax (a, b), value);
        }
        else if (field.intRef != nullptr)
        {
            auto& value = *field.intRef (record);
            value = juce::jlimit ((int) field.low, (int) field.high, value);
        }
    }
}
//==============================================================================
PresetData evolvePreset (PresetData record, const juce::String& currentCategory, const std::vector<PresetData>& factoryPresets,
                         int& counter, juce::Random& random)
{
    // The record's own category wins over the caller's. Old names are translated before the
    // comparison with factory categories, which would otherwise find no match.
    auto category = record.category.isNotEmpty() ? record.category : currentCategory;
    category = renameLegacyCategory (category);

    if (category.isEmpty() || category == "Favourites" || category == "All Pads")
        category = allPresetsCategory;

    const auto n = takeGeneratedNumber (counter);
    record.name = category == allPresetsCategory ? "Evolved Strell " + juce::String (n) : "Evolved " + category + " " + juce::String (n);
    record.category = category;

    // May be empty, for instance for a category only user presets carry. Every row then falls back
    // to its own limits.
    const auto matches = findCategoryIndices (factoryPresets, category);

    for (const auto& row : evolveWalk)
    {
        auto& value = record.*(row.field);
        auto lower = row.lower;
        auto upper = row.upper;
        const auto span = findFieldSpan (factoryPresets, matches, row.field);

        // A single preset, or presets that all agree, would leave almost no room to move, so the
        // row's limits stay in force in that case.
        if (span.any && span.largest > span.smallest + 0.000001f)
        {
            // Opens the learned range by 12 % at each end, still inside the row's limits. Cutoffs
            // from 1000 to 3000 give a spread of 240 and a range of 760 to 3240.
            const auto spread = (span.largest - span.smallest) * 0.12f;
            lower = juce::jmax (lower, span.smallest - spread);
            upper = juce::jmin (upper, span.largest + spread);
        }

        // The current value always stays reachable, even outside the learned range.
        const auto low = juce::jmin (value, lower);
        // With a value of 0.9 and a learned upper end of 0.6, the ceiling becomes 0.9: the field
        // can drift back down but climb no further, and it never jumps to the range's edge.
        const auto high = juce::jmax (value, upper);
        const auto draw = random.nextFloat();
        // Maps a draw in 0..1 to a move from -step up to +step. For tone at 0.5 with step 0.07, a
        // draw of 0.75 gives 0.14 * 0.75 - 0.07 = 0.035, so 0.535. Regrouping the terms could
        // change the last bits of the result.
        const auto x = ((row.step + row.step) * draw - row.step) + value;
        value = x < low ? low : juce::jmin (high, x);
    }

    // The test spends a number whether or not the switch flips, so the following tests keep their
    // place in the sequence.
    if (random.nextFloat() < 0.18f)
        record.ensemble = ! record.ensemble;

    if (random.nextFloat() < 0.16f)
        record.dimension = ! record.dimension;

    if (random.nextFloat() < 0.12f)
        record.auraCharacter = (record.auraCharacter + 1 + random.nextInt (3)) % 4;

    record.chorus = true;
    record.reverb = true;

    // A switch that was just turned on may still carry an amount near zero and would hardly be
    // heard. It gets 0.34 plus or minus 0.08 instead; an amount of 0.2 or more is kept, and a
    // switched-off effect is set to zero.
    if (record.ensemble && record.ensembleAmount < 0.2f)
        record.ensembleAmount = juce::jlimit (0.26f, 0.46f, ((random.nextFloat() * 0.16f) - 0.08f) + 0.34f);
    else if (! record.ensemble)
        record.ensembleAmount = 0.0f;

    // Same rule as for the ensemble, centred on 0.3 with a threshold of 0.18. It comes second
    // because each rule may or may not spend a number.
    if (record.dimension && record.dimensionAmount < 0.18f)
        record.dimensionAmount = juce::jlimit (0.22f, 0.42f, ((random.nextFloat() * 0.16f) - 0.08f) + 0.3f);
    else if (! record.dimension)
        record.dimensionAmount = 0.0f;

    applyMusicalHalvaneStrellPresetCalibration (record, random, true);
    applyHalvaneStrellMusicalModeProfile (record, random, true);
    // Last, so that whatever the two passes wrote is also brought into range. This function itself
    // writes no seed; the record keeps the one it came with.
    limitToParameterRanges (record);
    return record;
}

PresetData createInspiredPreset (const juce::String& requestedCategory, const std::vector<PresetData>& factoryPresets, int& counter,
                                 juce::Random& g, juce::int64 seed)
{
    juce::StringArray categories;

    // Categories are listed in order of first appearance, so the bank's order decides what a drawn
    // index means.
    for (const auto& preset : factoryPresets)
        categories.addIfNotAlreadyThere (preset.category);

    auto category = renameLegacyCategory (requestedCategory.trim());

    // Only an unknown category spends a number here, so the same seed takes a different course for
    // a known one. With an empty bank the requested text is kept and nothing is drawn.
    if (! categories.contains (category) && ! categories.isEmpty())
        category = categories[g.nextInt (categories.size())];

    const auto matches = findCategoryIndices (factoryPresets, category);

    PresetData result;

    // The category now comes from the bank unless the bank is empty, so this fails only then. The
    // record keeps its defaults, and no index is drawn from an empty list.
    if (! matches.empty())
        result = factoryPresets[(size_t) matches[(size_t) g.nextInt ((int) matches.size())]];

    // Replaces the seed copied along with the factory preset.
    result.seed = seed;
    const auto n = takeGeneratedNumber (counter);
    result.name = "Inspired " + category + " " + juce::String (n);
    result.category = category;

    for (const auto& row : inspiredJitter)
    {
        auto& value = result.*(row.field);
        auto smallest = row.lower;
        auto largest = row.upper;
        const auto span = findFieldSpan (factoryPresets, matches, row.field);

        // Unlike evolve, a field on which all presets of the category agree gets a range of that
        // single value. The source is one of those presets, so the field stays put, although its
        // draw is still spent.
        if (span.any)
        {
            smallest = span.smallest;
            largest = span.largest;

            if (largest > smallest + 0.000001f)
            {
                // Attack values from 1.0 to 2.0 give a margin of 0.08 and a range of 0.92 to 2.08.
                const auto margin = (largest - smallest) * 0.08f;
                smallest = juce::jmax (smallest - margin, row.lower);
                largest = juce::jmin (largest + margin, row.upper);
            }
        }

        // The row's limits may have cut the range short of a factory value lying beyond them;
        // including the value keeps it from being pulled in.
        const auto lo = juce::jmin (value, smallest);
        const auto hi = juce::jmax (value, largest);
        const auto draw = g.nextFloat();
        const auto x = value + (draw * (row.step + row.step) - row.step);
        value = x < lo ? lo : (x > hi ? hi : x);
    }

    applyMusicalHalvaneStrellPresetCalibration (result, g, true);
    applyHalvaneStrellMusicalModeProfile (result, g, true);
    limitToParameterRanges (result);
    return result;
}

namespace
{
// One draw in [a, b); the width is taken between the two single-precision constants.
float drawUniform (juce::Random& g, float a, float b)
{
    const auto r = g.nextFloat();
    return a + r * (b - a);
}

// Draws lie in 0..1 without 1 itself, so 0 never succeeds and 1 always does. One number is spent
// either way.
bool drawChance (juce::Random& g, float p) { return g.nextFloat() < p; }

// Values outside a..b are extrapolated, not clamped, and a must differ from b. A cutoff of 3525 on
// 850..6200 is halfway, so 0.18..0.88 gives 0.53.
float mapLinear (float x, float a, float b, float c, float d) noexcept { return c + (d - c) * (x - a) / (b - a); }

// The switches every random pad starts from; some are drawn again below.
void setRandomPadDefaults (PresetData& r) noexcept
{
    r.filter1Enabled = true;
    r.filter1Mode = 0;
    r.filter1Model = 0;
    r.filter1Slope = 0;
    r.osc1PwmEnabled = false;
    r.osc2PwmEnabled = false;
    r.envAmpVelocity = 0.0f;
    r.filter1Velocity = 0.0f;
    r.glideEnabled = false;
    r.glideTime = 0.0f;
    r.softClipEnabled = false;
    // These delay values, and the LFO 2 values below, are what the pad keeps when the chance of
    // turning them on fails.
    r.delayEnabled = false;
    r.delayTime = 0.25f;
    r.delayFeedback = 0.18f;
    r.delayMix = 0.0f;
    r.lfo2Enabled = false;
    r.lfo2Rate = 0.15f;
    r.lfo2Depth = 0.0f;
}

// Oscillators, envelope, filter 1, unison, chorus, reverb and the optional delay and LFO 2.
void drawRandomPadVoice (PresetData& r, juce::Random& g)
{
    r.engineGain = drawUniform (g, 0.68f, 0.88f);
    // A single draw shared by both oscillators; giving each its own would shift every number after
    // it.
    r.osc1PulseWidth = r.osc2PulseWidth = drawUniform (g, 0.38f, 0.62f);
    r.osc1Fine = drawUniform (g, -2.5f, 2.5f);
    r.osc2Fine = drawUniform (g, -5.0f, 5.0f);
    r.whiteNoiseMix = drawUniform (g, 0.0004f, 0.0038f);
    r.pinkNoiseMix = drawUniform (g, 0.0014f, 0.008f);
    r.noiseColor = drawUniform (g, 0.34f, 0.74f);
    r.noiseFilterCutoff = drawUniform (g, 5200.0f, 14000.0f);
    r.osc1Wave = g.nextInt (5);
    r.osc2Wave = g.nextInt (5);
    r.osc2Coarse = osc2Intervals[g.nextInt (4)];
    r.oscMix = drawUniform (g, 0.38f, 0.68f);
    r.attack = drawUniform (g, 0.65f, 2.8f);
    r.decay = 0.8f + 2.0f * g.nextFloat();
    r.sustain = drawUniform (g, 0.68f, 1.0f);
    r.release = drawUniform (g, 1.4f, 4.6f);
    r.filter1Cutoff = drawUniform (g, 850.0f, 6200.0f);
    r.filter1Resonance = drawUniform (g, 0.04f, 0.42f);
    // Zero in 45 % of cases. The amount is drawn only otherwise, so this line spends one number or
    // two.
    r.filter1EnvAmount = drawChance (g, 0.45f) ? 0.0f : drawUniform (g, 0.01f, 0.12f);
    r.filter1Drive = drawUniform (g, 0.0f, 0.85f);
    r.filter1KeyTrack = drawUniform (g, 0.1f, 0.45f);
    // Only 4 or 8 occur; the depth mapping and the ensemble rule further down are built on these
    // two values.
    r.unisonVoices = drawChance (g, 0.6f) ? 4 : 8;
    r.unisonSpread = drawUniform (g, 13.0f, 30.0f);
    r.unisonPhase = drawUniform (g, 0.38f, 0.84f);
    r.unisonRandomPhaseEnabled = drawChance (g, 0.86f);
    r.chorusRate = drawUniform (g, 0.06f, 0.45f);
    r.chorusDepth = drawUniform (g, 0.36f, 0.78f);
    r.chorusMix = drawUniform (g, 0.24f, 0.46f);
    r.reverbSize = drawUniform (g, 0.58f, 0.95f);
    r.reverbDamp = drawUniform (g, 0.28f, 0.72f);
    r.reverbMix = drawUniform (g, 0.28f, 0.52f);
    r.lfo1Rate = drawUniform (g, 0.025f, 0.28f);
    r.lfo1Depth = drawUniform (g, 0.07f, 0.24f);

    // The three settings are drawn only when the delay is on, so the position of later draws
    // depends on this outcome.
    if (drawChance (g, 0.55f))
    {
        r.delayEnabled = true;
        r.delayTime = drawUniform (g, 0.3f, 0.78f);
        r.delayFeedback = drawUniform (g, 0.18f, 0.46f);
        r.delayMix = drawUniform (g, 0.06f, 0.22f);
    }

    if (drawChance (g, 0.35f))
    {
        r.lfo2Enabled = true;
        r.lfo2Rate = drawUniform (g, 0.04f, 0.22f);
        r.lfo2Depth = drawUniform (g, 0.01f, 0.07f);
    }
}

// Macros and effect amounts follow from what was drawn.
void deriveRandomPadMacrosAndEffects (PresetData& r, juce::Random& g)
{
    using kernels::clamp01;

    // The input ends repeat the range the cutoff was drawn from. If that range changes, these ends
    // and those of the tone line must follow, or the macro no longer covers its span.
    r.halvane = clamp01 (mapLinear (r.filter1Cutoff, 850.0f, 6200.0f, 0.18f, 0.88f));
    // LFO depths of 0.07 to 0.24 give 0.224 to 0.768, and the delay lifts the top to 0.948, still
    // below the clamp.
    r.drift = clamp01 (3.2f * r.lfo1Depth + (r.delayEnabled ? 0.18f : 0.0f));
    r.tone = clamp01 (mapLinear (r.filter1Cutoff, 850.0f, 6200.0f, 0.15f, 0.95f));
    r.motion = clamp01 (mapLinear (r.lfo1Rate, 0.025f, 0.28f, 0.15f, 0.85f));
    r.depth = clamp01 (mapLinear ((float) r.unisonVoices, 4.0f, 8.0f, 0.55f, 0.9f));
    r.width = clamp01 (mapLinear (r.unisonSpread, 13.0f, 30.0f, 0.5f, 0.98f));
    r.space = clamp01 (mapLinear (r.reverbMix, 0.28f, 0.52f, 0.48f, 0.96f));
    // Reads tone, so it must stay after the tone line; warmth does too.
    r.air = clamp01 (mapLinear (r.pinkNoiseMix, 0.0014f, 0.008f, 0.03f, 0.115f) + 0.4f * r.tone);
    // Needs no clamp: tone lies in 0.15..0.95, which gives about 0.90 down to 0.38.
    r.warmth = 1.0f - 0.65f * r.tone;
    // The input ends differ from the drawn range of 0.24..0.46, so high mixes run past the nominal
    // end: 0.46 gives 0.3 + 0.22 * 1.4 = 0.608. The reverb line below extrapolates in the same
    // way.
    r.chorusAmount = clamp01 (mapLinear (r.chorusMix, 0.18f, 0.38f, 0.3f, 0.52f));
    r.reverbAmount = clamp01 (mapLinear (r.reverbMix, 0.22f, 0.46f, 0.34f, 0.58f));

    r.chorus = true;
    r.reverb = true;

    // Eight voices turn the ensemble on without spending the chance draw, since the second test is
    // then skipped.
    r.ensemble = r.unisonVoices > 7 || drawChance (g, 0.36f);
    r.ensembleAmount = r.ensemble ? drawUniform (g, 0.26f, 0.46f) : 0.0f;

    // The chance is drawn only without a delay and with a width up to 0.68, which corresponds to a
    // unison spread of about 19.4.
    r.dimension = r.delayEnabled || r.width > 0.68f || drawChance (g, 0.24f);
    r.dimensionAmount = r.dimension ? drawUniform (g, 0.22f, 0.42f) : 0.0f;

    r.sparkleGlowEnabled = true;
}

// Colour and motion layers: one draw each plus weighted terms of the fields above, in this order.
void drawRandomPadLayers (PresetData& r, juce::Random& g)
{
    using kernels::clamp01;

    // No line in this function reads a field set by another line here, so moving one would not
    // break a dependency, but it would hand the draws to different fields.
    r.sparkleAmount = clamp01 (drawUniform (g, 0.04f, 0.2f) + 0.1f * r.air + 0.04f * r.space);
    r.glowAmount = clamp01 (drawUniform (g, 0.08f, 0.24f) + 0.16f * r.halvane + 0.06f * r.air);
    r.auraCharacter = g.nextInt (4);
    r.auraAmount = clamp01 (drawUniform (g, 0.08f, 0.22f) + 0.26f * r.halvane + 0.08f * r.space);
    r.auraMorph = clamp01 (drawUniform (g, 0.1f, 0.28f) + 0.24f * r.drift + 0.1f * r.motion);
    // A rate with its own narrow limits instead of 0..1. The drawn ranges keep it at about 0.035
    // to 0.166, inside them.
    r.auraRate =
        juce::jlimit (0.008f, 0.22f, kernels::finiteOr (drawUniform (g, 0.018f, 0.085f) + 0.05f * r.drift + 0.04f * r.motion, 0.0f));
    r.harmonicGlowAmount = clamp01 (drawUniform (g, 0.05f, 0.16f) + 0.18f * r.halvane + 0.12f * r.air);
    // Warmth falls as tone rises, so subtracting it tilts brighter pads further up.
    r.harmonicTilt = clamp01 (drawUniform (g, 0.3f, 0.62f) + 0.22f * r.air - 0.08f * r.warmth);
    r.airTextureAmount = clamp01 (drawUniform (g, 0.01f, 0.045f) + 0.055f * r.air + 0.02f * r.motion);
    r.airTextureColor = clamp01 (drawUniform (g, 0.26f, 0.54f) + 0.1f * r.air + 0.06f * r.tone);
    r.airEnvAmount = clamp01 (drawUniform (g, 0.08f, 0.22f) + 0.06f * r.tone + 0.025f * r.air);
    r.airEnvRate = clamp01 (drawUniform (g, 0.18f, 0.54f) + 0.1f * r.motion);
    r.auraEnvAmount = clamp01 (drawUniform (g, 0.12f, 0.3f) + 0.18f * r.halvane + 0.08f * r.space);
    r.auraEnvRate = clamp01 (drawUniform (g, 0.08f, 0.34f) + 0.1f * r.drift + 0.04f * r.motion);
    r.internalMotion1 = clamp01 (drawUniform (g, 0.06f, 0.22f) + 0.2f * r.motion + 0.08f * r.drift);
    r.internalMotion2 = clamp01 (drawUniform (g, 0.05f, 0.18f) + 0.18f * r.drift + 0.1f * r.halvane);
    r.internalMotion3 = clamp01 (drawUniform (g, 0.06f, 0.2f) + 0.16f * r.width + 0.14f * r.drift);
    r.slowDriftAmount = clamp01 (drawUniform (g, 0.04f, 0.16f) + 0.16f * r.drift + 0.06f * r.motion);
    r.voiceVariation = clamp01 (drawUniform (g, 0.05f, 0.16f) + 0.1f * r.width + 0.14f * r.depth);
}
} // namespace

PresetData createRandomPadPreset (int& counter, juce::Random& g, juce::int64 seed)
{
    PresetData r;

    const auto n = takeGeneratedNumber (counter);
    r.seed = seed;
    // The name index is the first number taken from the generator, before anything that shapes the
    // sound.
    r.name = "Halvane " + juce::String (randomPadNames[g.nextInt (15)]) + " " + juce::String (n);
    r.category = "Pads";

    // Defaults come first because the voice step switches the delay and LFO 2 on over them. Macros
    // need the drawn voice, and the layers need the macros.
    setRandomPadDefaults (r);
    drawRandomPadVoice (r, g);
    deriveRandomPadMacrosAndEffects (r, g);
    drawRandomPadLayers (r, g);

    // With false, both passes also draw from the generator, continuing the pad's own sequence.
    applyMusicalHalvaneStrellPresetCalibration (r, g, false);
    applyHalvaneStrellMusicalModeProfile (r, g, false);
    limitToParameterRanges (r);
    return r;
}
} // namespace halvane::generators

//==============================================================================
namespace halvane
{
PresetData PresetLibrary::evolvePreset (const PresetData& current, juce::Random& random)
{
    // Must precede the call: with an empty bank, evolve would find no matches and learn no ranges.
    ensureFactoryPresetsBuilt();
    return generators::evolvePreset (current, currentPreset.category, factoryPresets, presetCounter, random);
}

PresetData PresetLibrary::createInspiredPreset (const juce::String& category)
{
    const auto seed = generators::drawGeneratorSeed();
    // The generator starts from the very seed stored in the preset, so that seed, with the same
    // counter and bank, reproduces it.
    juce::Random generator (seed);
    return createInspiredPresetWith (category, generator, seed);
}

// The seed is stored as given and not compared with the generator; a caller that wants a
// repeatable preset must pass a generator freshly made from it.
PresetData PresetLibrary::createInspiredPresetWith (const juce::String& category, juce::Random& generator, juce::int64 seed)
{
    ensureFactoryPresetsBuilt();
    return generators::createInspiredPreset (category, factoryPresets, presetCounter, generator, seed);
}

PresetData PresetLibrary::createRandomPadPreset()
{
    const auto seed = generators::drawGeneratorSeed();
    juce::Random generator (seed);
    return createRandomPadPresetWith (generator, seed);
}

PresetData PresetLibrary::createRandomPadPresetWith (juce::Random& generator, juce::int64 seed)
{
    // The bank is not built here because a pad reads no factory preset. It still advances the
    // counter shared with the other two generators.
    return generators::createRandomPadPreset (presetCounter, generator, seed);
}
} // namespace halvane
