// The preset document: keys and order, reading rules, legacy keys, and what a hostile file can do.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/PresetRecordCompare.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>

using namespace halvane;
using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
// The document's keys as the stored form lists them, transcribed group by group.
struct DocumentKeys
{
    // Order matters: the writing test compares this list with the tree's properties position by
    // position.
    std::vector<juce::String> list;

    void add (std::initializer_list<const char*> keys)
    {
        for (auto* k : keys)
            list.emplace_back (k);
    }

    // Builds the keys of one numbered or named group, so "lfo1" with "Rate" gives "lfo1Rate". The
    // suffixes must stand in stored order.
    void addEach (const juce::String& prefix, std::initializer_list<const char*> suffixes)
    {
        for (auto* s : suffixes)
            list.push_back (prefix + s);
    }
};

// The name, the macros, the effects' switches and amounts, the oscillators and the amp envelope.
void addVoiceKeys (DocumentKeys& keys)
{
    keys.add ({ "name",
                "category",
                "halvane",
                "drift",
                "tone",
                "motion",
                "depth",
                "width",
                "space",
                "air",
                "warmth",
                "chorus",
                "ensemble",
                "dimension",
                "reverb",
                "sparkleGlowEnabled",
                "chorusAmount",
                "ensembleAmount",
                "dimensionAmount",
                "reverbAmount",
                "sparkleAmount",
                "glowAmount",
                "seed",
                "osc1Wave",
                "osc1Coarse",
                "osc2Wave",
                "osc2Coarse",
                "osc1Fine",
                "osc2Fine",
                "oscMix",
                "osc1Level",
                "osc2Level",
                "osc1Shape",
                "osc2Shape",
                "osc1Drift",
                "osc2Drift",
                "osc1PulseWidth",
                "osc2PulseWidth",
                "osc1PwmDepth",
                "osc2PwmDepth",
                "osc1PwmEnabled",
                "osc2PwmEnabled",
                "engineGain",
                "softClipEnabled",
                "attack",
                "decay",
                "sustain",
                "release",
                "envAmpCurve",
                "envAmpVelocity",
                "filter1Velocity" });
}

// The shaping envelopes, both filters, the noise and the layers, unison and the effects' settings.
void addShapingKeys (DocumentKeys& keys)
{
    // All six keys of one envelope come before the next envelope starts, so the loop runs over
    // envelopes and not over suffixes.
    for (auto* env : { "envGesture", "envBody", "envSpectral" })
        keys.addEach (env, { "Attack", "Decay", "Sustain", "Release", "Amount", "Velocity" });
    keys.add ({ "filter1Cutoff", "filter1Resonance", "filter1EnvAmount", "filter1Drive", "filter1KeyTrack", "filter1Enabled",
                "filterEnvEnabled", "filter1Mode", "filter1Model", "filter1Slope" });
    keys.addEach ("filterEnv", { "Attack", "Decay", "Sustain", "Release", "Curve", "Velocity" });
    keys.add ({ "filter2Enabled", "filter2Cutoff", "filter2Resonance", "filter2Drive", "filter2KeyTrack", "filter2EnvAmount",
                "filterBalance", "filterRouting", "filter2Mode", "filter2Model", "filter2Slope", "filterFormantShift", "filterStereo",
                "glideEnabled", "glideTime", "whiteNoiseMix", "pinkNoiseMix", "noiseColor", "noiseFilterCutoff" });
    keys.addEach ("wind", { "Amount", "Color", "Motion", "Width" });
    keys.addEach ("sub", { "Amount", "Shape", "Focus", "Follow" });
    keys.addEach ("shimmer", { "Amount", "Tune", "Color", "Motion" });
    keys.addEach ("texture", { "Amount", "Color", "Motion", "Stereo" });
    keys.add ({ "unisonVoices",   "unisonSpread",    "unisonPhase",   "unisonRandomPhaseEnabled",
                "chorusRate",     "chorusDepth",     "chorusMix",     "ensembleRate",
                "ensembleDepth",  "ensembleSpread",  "ensembleMix",   "dimensionRate",
                "dimensionDepth", "dimensionSpread", "dimensionTone", "dimensionMix",
                "delayEnabled",   "delayType",       "delayTime",     "delayFeedback",
                "delayMix",       "reverbType",      "reverbSize",    "reverbDamp",
                "reverbMix" });
}

// The modulators, the aura and glow, the motion envelopes, the matrix and the internal motion.
void addModulationKeys (DocumentKeys& keys)
{
    // Keys count modulators, envelopes and slots from 1, while the record's arrays count from 0.
    // The key "matrix6Amount" therefore belongs to matrixAmount[5].
    for (int n = 1; n <= 3; ++n)
        keys.addEach ("lfo" + juce::String (n), { "Enabled", "Rate", "Depth", "Shape", "Phase", "Smooth", "Bend", "Bias" });
    for (int n = 1; n <= 2; ++n)
        keys.addEach ("rnd" + juce::String (n), { "Enabled", "Rate", "Depth", "Smooth", "Bias" });
    keys.add ({ "auraCharacter",
                "auraAmount",
                "auraMorph",
                "auraRate",
                "harmonicGlowAmount",
                "harmonicTilt",
                "glowWarmth",
                "glowBloom",
                "glowMix",
                "sparkleColor",
                "sparkleMotion",
                "sparkleMix",
                "filterHarmonicTracking",
                "filterAirDamping",
                "filterLowFocus",
                "filterMotion",
                "airTextureAmount",
                "airTextureColor",
                "airEnvAmount",
                "airEnvRate",
                "auraEnvAmount",
                "auraEnvRate" });
    for (int n = 1; n <= 4; ++n)
        keys.addEach ("motionEnv" + juce::String (n), { "Enabled", "Attack", "Decay", "Sustain", "Release", "Curve", "Velocity" });
    for (int n = 1; n <= 12; ++n)
        keys.addEach ("matrix" + juce::String (n), { "Enabled", "Source", "Target", "Amount" });
    keys.add ({ "internalMotion1", "internalMotion2", "internalMotion3", "slowDriftAmount", "voiceVariation" });
}

std::vector<juce::String> expectedDocumentKeys()
{
    // The calls follow the stored order and must not be swapped. They add 51, 94 and 137 keys,
    // which makes the 282 that the tests assert.
    DocumentKeys keys;
    addVoiceKeys (keys);
    addShapingKeys (keys);
    addModulationKeys (keys);
    return keys.list;
}

// A record in which every stored field holds a value of its own that a document keeps exactly.
PresetData distinctRecord()
{
    PresetData r;
    int i = 0;

    for (const auto& field : presetFieldTable())
    {
        ++i;
        // 37 and 97 share no factor, so any 97 fields in a row get different fractions. The first
        // field gets 37/97 + 0.0013, about 0.383. The largest is 96/97 + 0.0013, about 0.991, so a
        // float never reaches the top of its range.
        const auto fraction = (float) ((i * 37) % 97) / 97.0f + 0.0013f;

        // The text holds a two-byte UTF-8 letter and the characters XML has to escape, and the
        // appended key keeps the text fields apart. The seed has more digits than a double can
        // hold, so a detour through a floating-point number would change it. Whole numbers start
        // at low + 1 and are clamped: with a range of 0 to 2 and i = 2, the 3 becomes 2.
        if (field.textRef != nullptr)
            *field.textRef (r) = juce::String::fromUTF8 ("Gl\xc3\xa4ss <&> \"") + field.key;
        else if (field.seedRef != nullptr)
            *field.seedRef (r) = -1234567890123456789LL;
        else if (field.boolRef != nullptr)
            *field.boolRef (r) = (i % 3) != 0;
        else if (field.intRef != nullptr)
            *field.intRef (r) = juce::jlimit ((int) field.low, (int) field.high, (int) field.low + 1 + i % 3);
        else if (field.floatRef != nullptr)
            *field.floatRef (r) = field.low + fraction * (field.high - field.low) * 0.999f;
    }

    // The loop above switched every third switch field off, and reading sets the amount of a
    // switched-off slot to 0. Without this step such slots would not survive a round trip.
    for (size_t slot = 0; slot < 12; ++slot)
        r.matrixEnabled[slot] = true; // active slots keep their amounts

    // The value differs from the default of 1, so a reader that returns 1 shows that the mode did
    // not travel with the document.
    r.performanceMode = 3;
    return r;
}

juce::ValueTree throughXmlText (const juce::ValueTree& tree)
{
    // Going through text turns every property into a string, as when a file is read, so the reader
    // has to convert numbers and switches itself. If parsing fails the result is an invalid tree,
    // which reads as defaults and so shows up as a mismatch.
    const auto text = tree.toXmlString();
    auto xml = juce::parseXML (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::ValueTree document (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The tree is valid even with no properties, unlike a default-constructed juce::ValueTree. The
    // two are tested as separate cases.
    juce::ValueTree tree ("HALVANE_STRELL_PRESET");
    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);
    return tree;
}
} // namespace

TEST (PresetDocument, WritesEveryKeyInItsOrderWithItsKindOfValue)
{
    auto processor = makePreparedProcessor();
    const auto tree = processor->presetDataToValueTree (distinctRecord());
    const auto expected = expectedDocumentKeys();

    EXPECT_EQ (tree.getType().toString(), "HALVANE_STRELL_PRESET");
    EXPECT_EQ (tree.getNumChildren(), 0);
    // This has to be an ASSERT: the loop below uses the tree's property count to index the
    // expected list and would run past its end if the tree held more.
    ASSERT_EQ (tree.getNumProperties(), (int) expected.size());
    ASSERT_EQ (expected.size(), 282u);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[(size_t) i]) << "property " << i;

    // The order is checked once more on the XML element, since the attributes are what ends up in
    // a file.
    const auto xml = tree.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "HALVANE_STRELL_PRESET");
    EXPECT_EQ (xml->getNumChildElements(), 0);
    ASSERT_EQ (xml->getNumAttributes(), 282);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[(size_t) i]);

    // The kind of each value is part of the format. The seed is stored as text because a JSON-like
    // or floating-point number could not carry all 64 bits, while floats are written as doubles
    // and switches as booleans.
    EXPECT_TRUE (tree["name"].isString());
    EXPECT_TRUE (tree["seed"].isString());
    EXPECT_EQ (tree["seed"].toString(), "-1234567890123456789");
    EXPECT_TRUE (tree["filter1Cutoff"].isDouble());
    EXPECT_TRUE (tree["motionEnv3Decay"].isDouble());
    EXPECT_TRUE (tree["osc1Coarse"].isInt());
    EXPECT_TRUE (tree["matrix12Target"].isInt());
    EXPECT_TRUE (tree["chorus"].isBool());
    EXPECT_TRUE (tree["matrix1Enabled"].isBool());
    // The record passed in holds performanceMode 3, so its absence here shows that the writer
    // leaves it out. The motion envelopes are stored as "motionEnv1Attack" and the like, never
    // under "modEnv".
    EXPECT_FALSE (tree.hasProperty ("performanceMode"));
    EXPECT_FALSE (tree.hasProperty ("output"));
    EXPECT_FALSE (tree.hasProperty ("cpuSaver"));
    EXPECT_FALSE (tree.hasProperty ("modEnv1Attack"));
}

TEST (PresetDocument, EveryKeyIsBoundToTheRecordFieldOfItsName)
{
    // The record's declaration, read from its header, is the reference: sorting the table's fields by
    // their place in the record must give the declared members in order, each under its own key.
    const auto header = juce::File (HALVANE_TEST_DATA_DIR)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("source/processor/preset/PresetData.h")
                            .loadFileAsString()
                            .toStdString();
    const auto start = header.find ("struct PresetData");
    // Looks for the first closing brace at the start of a line, so the indented braces of
    // initialisers do not end the declaration early.
    const auto end = header.find ("\n};", start);
    ASSERT_NE (start, std::string::npos);

    std::vector<juce::String> declared;
    // Group 1 is the size of a std::array and stays unmatched for a plain member; group 2 is the
    // member's name. Only a member with an initialiser on its own line matches, so one declared
    // without "=" or "{" is missed and the comparison at the end fails.
    const std::regex member (R"(^\s*(?:std::array<\s*\w+\s*,\s*(\w+)\s*>|[\w:]+)\s+(\w+)\s*[={])");
    // Turns the size as written in the header into a number. A size given by any other named
    // constant needs its own case here, because std::stoi throws on a name.
    const auto arraySize = [] (const std::string& size)
    {
        if (size == "numMotionEnvelopes")
            return halvane::numMotionEnvelopes;
        if (size == "numMatrixSlots")
            return halvane::numMatrixSlots;
        return std::stoi (size);
    };
    std::istringstream lines (header.substr (start, end - start));

    for (std::string line; std::getline (lines, line);)
    {
        std::smatch m;
        // The performance mode is a member of the record but has no entry in the field table, so
        // it must not enter the reference list.
        if (! std::regex_search (line, m, member) || m[2] == "performanceMode")
            continue;

        const juce::String name (m[2].str());

        if (! m[1].matched)
        {
            declared.push_back (name);
            continue;
        }

        // An array becomes one name per element, with the number placed after the stem:
        // motionEnvAttack gives "motionEnv1Attack", "motionEnv2Attack" and so on. Elements lie
        // next to each other in memory, so this is also their order by address.
        for (int i = 1; i <= arraySize (m[1].str()); ++i)
        {
            // Any array whose name does not start with "motionEnv" is taken for a matrix array. An
            // array of a third kind would need a stem of its own.
            const auto stem = name.startsWith ("motionEnv") ? juce::String ("motionEnv") : juce::String ("matrix");
            declared.push_back (stem + juce::String (i) + name.substring (stem.length()));
        }
    }

    PresetData record;
    // Pairs each key with the byte offset of the field it is bound to. Members declared under the
    // same access lie at rising addresses, so sorting by offset brings back the order of
    // declaration without trusting the table's own order.
    std::vector<std::pair<std::ptrdiff_t, juce::String>> byPlace;

    for (const auto& field : presetFieldTable())
    {
        // Each table entry is expected to carry one accessor. The seed comes last as the fallback,
        // so it is called whenever the other four are null.
        const void* address = field.floatRef != nullptr  ? (const void*) field.floatRef (record)
                              : field.intRef != nullptr  ? (const void*) field.intRef (record)
                              : field.boolRef != nullptr ? (const void*) field.boolRef (record)
                              : field.textRef != nullptr ? (const void*) field.textRef (record)
                                                         : (const void*) field.seedRef (record);
        byPlace.emplace_back ((const char*) address - (const char*) &record, field.key);
    }

    // Pairs compare by offset first, so two keys bound to the same member end up side by side,
    // where the loop below finds them by looking at one neighbour.
    std::sort (byPlace.begin(), byPlace.end());

    std::vector<juce::String> bound;
    for (size_t i = 0; i < byPlace.size(); ++i)
    {
        EXPECT_TRUE (i == 0 || byPlace[i].first != byPlace[i - 1].first) << byPlace[i].second << " shares a field";
        bound.push_back (byPlace[i].second);
    }

    EXPECT_EQ (declared.size(), 282u);
    // Fails if a key is bound to the wrong member of the same type, a mistake that a round trip
    // cannot see because writing and reading would both use the wrong one.
    EXPECT_EQ (bound, declared);
}

TEST (PresetDocument, RoundTripThroughXmlTextIsLossless)
{
    auto processor = makePreparedProcessor();

    // The default record is tried as well, since its values follow no pattern of the test's making
    // and include switches and slots left as they start out.
    for (const auto& original : { distinctRecord(), PresetData() })
    {
        const auto restored = processor->valueTreeToPresetData (throughXmlText (processor->presetDataToValueTree (original)));
        expectSameStoredFields (original, restored, 0.0f);
        EXPECT_EQ (restored.performanceMode, 1) << "the performance mode is never stored";
    }
}

TEST (PresetDocument, AbsentKeysTakeTheirDefaults)
{
    auto processor = makePreparedProcessor();
    // A document without a category reads as "User". Everything else is expected to equal a
    // freshly made record.
    PresetData expected;
    expected.category = "User";

    expectSameStoredFields (expected, processor->valueTreeToPresetData (juce::ValueTree()), 0.0f, "invalid tree");
    expectSameStoredFields (expected, processor->valueTreeToPresetData (document ({})), 0.0f, "empty document");

    // Keys of no field, and motion-envelope values under their parameter ids, are ignored.
    const auto read = processor->valueTreeToPresetData (document ({ { "modEnv1Attack", 4.0 }, { "bogus", 1 }, { "performanceMode", 3 } }));
    // The stray performanceMode of 3 must not get through either, so the check after this one
    // expects the default of 1.
    expectSameStoredFields (expected, read, 0.0f, "extra keys");
    EXPECT_EQ (read.performanceMode, 1);
}

TEST (PresetDocument, OldCategoryNamesAreRenamedExactly)
{
    auto processor = makePreparedProcessor();
    // The match is exact: a different case or a trailing space leaves the category as it was
    // stored.
    const std::pair<const char*, const char*> cases[] = {
        { "Arps & Sequences", "Motion" },
        { "Choirs & Vocals", "Formants" },
        { "arps & sequences", "arps & sequences" },
        { "Choirs & Vocals ", "Choirs & Vocals " },
        { "", "" },
    };

    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (processor->valueTreeToPresetData (document ({ { "category", stored } })).category, expected) << stored;
}

TEST (PresetDocument, OlderKeysAreReadWhenTheCurrentOnesAreAbsent)
{
    struct Case
    {
        const char* oldKey;
        // Used only in the failure message; the test reaches the field itself through the read
        // function.
        const char* newKey;
        juce::var value;
        float (*read) (const PresetData&);
        float expected;
    };

    // Values keep the kind a document would hold, and the reader hands the record field over as
    // float so that switches and choices fit the same comparison.
    const Case cases[] = {
        { "waveType", "osc1Wave", 3, [] (const PresetData& p) { return (float) p.osc1Wave; }, 3.0f },
        { "osc2WaveType", "osc2Wave", 1, [] (const PresetData& p) { return (float) p.osc2Wave; }, 1.0f },
        { "gain", "engineGain", 1.25, [] (const PresetData& p) { return p.engineGain; }, 1.25f },
        { "velocityToFilter", "filter1Velocity", 0.7, [] (const PresetData& p) { return p.filter1Velocity; }, 0.7f },
        { "atmosphereEnabled", "sparkleGlowEnabled", false, [] (const PresetData& p) { return p.sparkleGlowEnabled ? 1.0f : 0.0f; }, 0.0f },
        { "cutoff", "filter1Cutoff", 1200.0, [] (const PresetData& p) { return p.filter1Cutoff; }, 1200.0f },
        { "resonance", "filter1Resonance", 1.1, [] (const PresetData& p) { return p.filter1Resonance; }, 1.1f },
        { "filterEnvAmount", "filter1EnvAmount", -0.5, [] (const PresetData& p) { return p.filter1EnvAmount; }, -0.5f },
        { "filterDrive", "filter1Drive", 3.0, [] (const PresetData& p) { return p.filter1Drive; }, 3.0f },
        { "filterKeyTrack", "filter1KeyTrack", 0.9, [] (const PresetData& p) { return p.filter1KeyTrack; }, 0.9f },
        { "filterMode", "filter1Mode", 2, [] (const PresetData& p) { return (float) p.filter1Mode; }, 2.0f },
        { "filterModel", "filter1Model", 1, [] (const PresetData& p) { return (float) p.filter1Model; }, 1.0f },
        { "filterSlope", "filter1Slope", 0, [] (const PresetData& p) { return (float) p.filter1Slope; }, 0.0f },
        { "filterAttack", "filterEnvAttack", 2.5, [] (const PresetData& p) { return p.filterEnvAttack; }, 2.5f },
        { "filterDecay", "filterEnvDecay", 3.5, [] (const PresetData& p) { return p.filterEnvDecay; }, 3.5f },
        { "filterSustain", "filterEnvSustain", 0.3, [] (const PresetData& p) { return p.filterEnvSustain; }, 0.3f },
        { "filterRelease", "filterEnvRelease", 7.0, [] (const PresetData& p) { return p.filterEnvRelease; }, 7.0f },
        { "filterCurve", "filterEnvCurve", 0.1, [] (const PresetData& p) { return p.filterEnvCurve; }, 0.1f },
        { "filterVelocity", "filterEnvVelocity", 0.95, [] (const PresetData& p) { return p.filterEnvVelocity; }, 0.95f },
        { "unisonPhaseWidth", "unisonPhase", 0.8, [] (const PresetData& p) { return p.unisonPhase; }, 0.8f },
        { "harmonicTracking", "filterHarmonicTracking", 0.6, [] (const PresetData& p) { return p.filterHarmonicTracking; }, 0.6f },
        { "airDamping", "filterAirDamping", 0.05, [] (const PresetData& p) { return p.filterAirDamping; }, 0.05f },
        { "lowFocus", "filterLowFocus", 0.75, [] (const PresetData& p) { return p.filterLowFocus; }, 0.75f },
        { "env2Amount", "airEnvAmount", 0.66, [] (const PresetData& p) { return p.airEnvAmount; }, 0.66f },
        { "env2Rate", "airEnvRate", 0.55, [] (const PresetData& p) { return p.airEnvRate; }, 0.55f },
        { "env3Amount", "auraEnvAmount", 0.44, [] (const PresetData& p) { return p.auraEnvAmount; }, 0.44f },
        { "env3Rate", "auraEnvRate", 0.33, [] (const PresetData& p) { return p.auraEnvRate; }, 0.33f },
    };

    auto processor = makePreparedProcessor();
    const PresetData defaults;

    for (const auto& c : cases)
    {
        // Taken unchanged, through XML as from a file.
        auto onlyOld = throughXmlText (document ({ { c.oldKey, c.value } }));
        EXPECT_NEAR (c.read (processor->valueTreeToPresetData (onlyOld)), c.expected, 1.0e-6f) << c.oldKey;

        // The current key wins over the older one.
        auto both = processor->presetDataToValueTree (defaults);
        both.setProperty (c.oldKey, c.value, nullptr);
        EXPECT_NEAR (c.read (processor->valueTreeToPresetData (both)), c.read (defaults), 1.0e-6f) << c.newKey;
    }
}

TEST (PresetDocument, OlderFilterBypassIsTheInverseOfFilterOneEnabled)
{
    auto processor = makePreparedProcessor();
    // The older switch has the opposite sense, so "1" means the filter is off.
    EXPECT_FALSE (processor->valueTreeToPresetData (document ({ { "filterBypass", "1" } })).filter1Enabled);
    EXPECT_TRUE (processor->valueTreeToPresetData (document ({ { "filterBypass", "0" } })).filter1Enabled);
    // When both keys are present the current one is taken as it stands, without inversion. Here
    // the two contradict each other, so the result shows which one was used.
    EXPECT_TRUE (processor->valueTreeToPresetData (document ({ { "filterBypass", "1" }, { "filter1Enabled", "1" } })).filter1Enabled);
    EXPECT_FALSE (processor->valueTreeToPresetData (document ({ { "filterBypass", "0" }, { "filter1Enabled", "0" } })).filter1Enabled);
    EXPECT_TRUE (processor->valueTreeToPresetData (document ({})).filter1Enabled);
}

TEST (PresetDocument, ChoicesAndMatrixSlotsAreClampedOnReading)
{
    struct Case
    {
        const char* key;
        // Values are given as text because that is how they arrive from a file.
        const char* text;
        int (*read) (const PresetData&);
        int expected;
    };

    // Choices and matrix indices are limited while reading: delayType 7 becomes 2, matrix source
    // 99 becomes 11 and target 500 becomes 187. The wave and the voice count pass through
    // unchanged. A whole number too long for 64 bits ends at the largest int and does not wrap
    // round.
    const Case cases[] = {
        { "delayType", "7", [] (const PresetData& p) { return p.delayType; }, 2 },
        { "reverbType", "-3", [] (const PresetData& p) { return p.reverbType; }, 0 },
        { "lfo2Shape", "-1", [] (const PresetData& p) { return p.lfo2Shape; }, 0 },
        { "lfo3Shape", "12", [] (const PresetData& p) { return p.lfo3Shape; }, 3 },
        { "osc1Wave", "9", [] (const PresetData& p) { return p.osc1Wave; }, 9 }, // left to the parameter write
        { "unisonVoices", "40", [] (const PresetData& p) { return p.unisonVoices; }, 40 },
        { "matrix2Source", "99", [] (const PresetData& p) { return p.matrixSource[1]; }, 11 },
        { "matrix2Target", "-4", [] (const PresetData& p) { return p.matrixTarget[1]; }, 0 },
        { "matrix3Target", "500", [] (const PresetData& p) { return p.matrixTarget[2]; }, 187 },
        { "osc1Coarse", "99999999999999999999", [] (const PresetData& p) { return p.osc1Coarse; }, std::numeric_limits<int>::max() },
    };

    auto processor = makePreparedProcessor();

    for (const auto& c : cases)
        EXPECT_EQ (c.read (processor->valueTreeToPresetData (document ({ { c.key, c.text } }))), c.expected) << c.key << " = " << c.text;

    // The texts of one matrix slot, and the amount it must end up with once all four have been
    // read together.
    struct Slot
    {
        const char* enabled;
        const char* source;
        const char* target;
        const char* amount;
        float expectedAmount;
    };

    // An amount survives only if the slot is on, has a source and a target other than 0, and is
    // large enough to matter: 0.0004 is dropped while -0.25 stays. Larger amounts are limited, so
    // 1.7 becomes 1.
    const Slot slots[] = {
        { "1", "3", "0", "0.5", 0.0f },                                       // no target
        { "1", "3", "12", "0.0004", 0.0f },                                   // too small
        { "1", "3", "12", "1.7", 1.0f },                                      // clamped
        { "1", "3", "12", "-0.25", -0.25f }, { "0", "3", "12", "0.5", 0.0f }, // switched off
        { "1", "0", "12", "0.5", 0.0f },                                      // from "Off"
    };

    for (const auto& s : slots)
    {
        const auto read = processor->valueTreeToPresetData (throughXmlText (document ({ { "matrix6Enabled", s.enabled },
                                                                                        { "matrix6Source", s.source },
                                                                                        { "matrix6Target", s.target },
                                                                                        { "matrix6Amount", s.amount } })));

        EXPECT_FLOAT_EQ (read.matrixAmount[5], s.expectedAmount) << s.enabled << ' ' << s.source << ' ' << s.target << ' ' << s.amount;
        // Only the amount is cleared. The switch and the target keep what was stored, so a slot
        // without effect still shows its settings.
        EXPECT_EQ (read.matrixEnabled[5], juce::String (s.enabled) == "1") << "the switch keeps its read value";
        EXPECT_EQ (read.matrixTarget[5], juce::String (s.target).getIntValue());
    }
}

TEST (PresetDocument, SeedIsTheDecimalTextOfASixtyFourBitInteger)
{
    auto processor = makePreparedProcessor();

    // 4294967296 + 17 needs more than 32 bits; a seed cut down to 32 bits would come back as 17.
    // The two limits check the full width, sign included.
    for (const auto seed : { (juce::int64) -5, (juce::int64) 0, (juce::int64) 4294967296LL + 17, std::numeric_limits<juce::int64>::min(),
                             std::numeric_limits<juce::int64>::max() })
    {
        PresetData record;
        record.seed = seed;
        const auto tree = processor->presetDataToValueTree (record);
        EXPECT_EQ (tree["seed"].toString(), juce::String (seed));
        EXPECT_EQ (processor->valueTreeToPresetData (throughXmlText (tree)).seed, seed);
    }

    // Leading spaces are skipped and reading stops at the first character that is no digit, so "
    // 42xyz" gives 42 and "abc" gives 0. Numbers beyond 64 bits stop at the limit on their own
    // side.
    const std::pair<const char*, juce::int64> texts[] = {
        { "-5", -5 },
        { "  42xyz", 42 },
        { "abc", 0 },
        { "", 0 },
        { "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999999", std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& [text, expected] : texts)
        EXPECT_EQ (processor->valueTreeToPresetData (document ({ { "seed", text } })).seed, expected) << text;

    // A missing seed gives 1, while a seed that is present but unreadable gives 0, as "abc" does
    // above.
    EXPECT_EQ (processor->valueTreeToPresetData (document ({})).seed, 1);
}

TEST (PresetDocument, NonFiniteNumbersTakeTheFieldsDefault)
{
    auto processor = makePreparedProcessor();
    const PresetData defaults;

    // The bad values come both as text and as real doubles, since a tree built in memory skips the
    // text form. "1e999" looks like an ordinary number but is too large for a double and turns
    // into infinity.
    for (const auto& bad : { juce::var ("nan"), juce::var ("-NaN"), juce::var ("inf"), juce::var ("-inf"), juce::var ("1e999"),
                             juce::var (std::numeric_limits<double>::quiet_NaN()), juce::var (std::numeric_limits<double>::infinity()) })
    {
        // Every numeric and switch key of the document holds the bad value at once.
        auto tree = processor->presetDataToValueTree (defaults);
        // Text and seed fields are left out: a text field may hold the word "nan", and the seed
        // has conversion rules of its own.
        for (const auto& field : presetFieldTable())
            if (field.textRef == nullptr && field.seedRef == nullptr)
                tree.setProperty (field.key, bad, nullptr);

        const auto read = processor->valueTreeToPresetData (tree);
        expectSameStoredFields (defaults, read, 0.0f, bad.toString().toStdString());
    }

    // Finite values out of range are left to the parameter write, which clamps them.
    const auto wide =
        processor->valueTreeToPresetData (document ({ { "filter1Cutoff", "1e9" }, { "attack", "-3" }, { "halvane", "1e300" } }));
    EXPECT_FLOAT_EQ (wide.filter1Cutoff, 1.0e9f);
    EXPECT_FLOAT_EQ (wide.attack, -3.0f);
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38. The conversion
    // must still give a finite number.
    EXPECT_TRUE (std::isfinite (wide.halvane));

    // Applying the record sends it through the parameters, whose ranges cut 1e9 to 18000, -3 to
    // 0.005 and the huge macro value to 1.
    processor->applyPresetData (wide);
    const auto& pad = Access::currentPad (*processor);
    EXPECT_FLOAT_EQ (pad.filter1Cutoff, 18000.0f);
    EXPECT_FLOAT_EQ (pad.attack, 0.005f);
    EXPECT_FLOAT_EQ (pad.halvane, 1.0f);
}

TEST (PresetDocument, ValuesOfAnotherKindConvertAsTheFrameworkDoes)
{
    auto processor = makePreparedProcessor();
    const auto read = processor->valueTreeToPresetData (document ({ { "tone", "not a number" },
                                                                    { "chorus", "0" },
                                                                    { "ensemble", "true" },
                                                                    { "dimension", "yes" },
                                                                    { "reverb", " 2 " },
                                                                    { "osc1Coarse", "7.9" },
                                                                    { "osc2Coarse", -3.7 },
                                                                    { "drift", true },
                                                                    { "name", 12 } }));

    // Text that is no number reads as 0, not as the field's default. That sets it apart from
    // "nan", which is a number but not a finite one.
    EXPECT_EQ (read.tone, 0.0f);
    EXPECT_FALSE (read.chorus);
    EXPECT_TRUE (read.ensemble);
    EXPECT_TRUE (read.dimension);
    EXPECT_TRUE (read.reverb);
    // Both ways to a whole number drop the fraction: the text "7.9" gives 7, and the double -3.7
    // moves towards zero and gives -3.
    EXPECT_EQ (read.osc1Coarse, 7);
    EXPECT_EQ (read.osc2Coarse, -3);
    EXPECT_EQ (read.drift, 1.0f);
    EXPECT_EQ (read.name, "12");
}

TEST (PresetDocument, BoundedParserRejectsWhatOurDocumentsNeverHold)
{
    EXPECT_NE (parseBoundedXml ("<HALVANE_STRELL_PRESET name=\"a\"/>"), nullptr);

    // The "/>" inside the quoted value is bait: a depth count that ignored quotes would take each
    // element for a closed one and never see 5,000 levels.
    const auto deep = juce::String::repeatedString ("<a x=\"/>\">", 5000);
    EXPECT_EQ (parseBoundedXml (deep), nullptr) << "deep nesting would exhaust the parser's stack";

    // The comment and the CDATA section each hold something that looks like an opening tag.
    // Counting them would add two levels per round and get this flat document refused.
    juce::String shallow ("<r>");
    for (int i = 0; i < 2000; ++i)
        shallow << "<a x=\"1\"/><!-- <b> --><![CDATA[<c>]]>";
    shallow << "</r>";
    EXPECT_NE (parseBoundedXml (shallow), nullptr) << "siblings, comments and CDATA do not nest";

    // The entity contains itself, so expanding it would never end. A document type declaration is
    // refused as a whole, before any entity is looked at.
    EXPECT_EQ (parseBoundedXml ("<!DOCTYPE r [<!ENTITY e \"<a>&e;</a>\">]><r>&e;</r>"), nullptr);
    EXPECT_NE (parseBoundedXml ("<r a=\"<!DOCTYP\"/>"), nullptr) << "only the whole word";

    // A processing instruction inside an element followed by text sends the framework's parser into
    // an endless loop; the one declaration in front of the root is fine.
    EXPECT_EQ (parseBoundedXml ("<r>a<?pi x?>b</r>"), nullptr);
    // A processing instruction is refused after the root as well, so only the place in front of it
    // is allowed.
    EXPECT_EQ (parseBoundedXml ("<r/><?pi?>"), nullptr);
    EXPECT_NE (parseBoundedXml ("  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\"/>"), nullptr);

    // An unterminated hexadecimal character reference makes the framework's parser read past the text.
    for (const auto* bad : { "<r a=\"&#x\"/>", "<r>&#xA", "<r>&#x41</r>", "<r a=\"&#;\"/>", "<r a=\"&#x110000;\"/>", "<r a=\"&#xD800;\"/>",
                             "<r a=\"&#0;\"/>", "<r a=\"&#123456789;\"/>", "<r a=\"&#xq;\"/>" })
        EXPECT_EQ (parseBoundedXml (bad), nullptr) << bad;

    // 65 is "A" and hexadecimal 42 is "B". The third reference uses a capital X and names the
    // highest code point of Unicode, so it tests the upper limit from the allowed side, next to
    // 110000 above, which is refused.
    const auto references = parseBoundedXml ("<r a=\"&#65;&#x42;&#X10FFFF;&amp;\"/>");
    ASSERT_NE (references, nullptr);
    EXPECT_TRUE (references->getStringAttribute ("a").startsWith ("AB"));

    // Raw bytes must be well-formed UTF-8: overlong forms, surrogates, stray and truncated sequences
    // would make the framework's string functions copy past their buffers.
    for (const auto* bytes : { "<r a=\"\xc0\x8d\"/>", "<r a=\"\xed\xa0\x80\"/>", "<r a=\"\xf4\x90\x80\x80\"/>", "<r a=\"\x80\"/>",
                               "<r a=\"\xe2\x82\"/>", "<r a=\"x\"/>\xf0\x9f\x98" })
        EXPECT_EQ (parseBoundedXml (bytes, std::strlen (bytes)), nullptr) << bytes;

    const char* good = "<r a=\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb9\"/>\0<ignored";
    const auto parsed = parseBoundedXml (good, 40);
    ASSERT_NE (parsed, nullptr);
    // The three characters take two, three and four bytes in UTF-8, so each longer form is shown
    // to pass beside the malformed ones refused above.
    EXPECT_EQ (parsed->getStringAttribute ("a"), juce::String::fromUTF8 ("\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb9"));

    // A repeated attribute would be read from its first copy and saved from its last.
    EXPECT_EQ (parseBoundedXml ("<r><PARAM id=\"tone\" value=\"x\" value=\"0.5\"/></r>"), nullptr);
    // The two copies of "a" have another attribute between them, so comparing neighbours only
    // would not be enough.
    EXPECT_EQ (parseBoundedXml ("<r a=\"1\" b=\"2\" a=\"3\"/>"), nullptr);

    // Reading attributes costs the square of their count per element, and every new name stays in the
    // framework's sorted pool: a document with far more than ours ever carry is refused unread, while
    // many small elements stay fine.
    const auto elements = [] (int count, int attributes, bool distinct)
    {
        juce::MemoryOutputStream text;
        text << "<r>";
        for (int e = 0; e < count; ++e)
        {
            text << "<a";
            // With distinct set, the number runs on through the whole document: element 1 with 2
            // attributes each gets n2 and n3. Otherwise every element starts again at n0. Within
            // one element names never repeat, so the rule on repeated attributes plays no part.
            for (int i = 0; i < attributes; ++i)
                text << " n" << (distinct ? e * attributes + i : i) << "=\"1\"";
            text << "/>";
        }
        text << "</r>";
        return text.toString();
    };
    // This and the next call mark what is allowed: 1,000 attributes in one element, or 200,000
    // spread over small elements that share two names.
    EXPECT_NE (parseBoundedXml (elements (1, 1000, true)), nullptr);
    EXPECT_NE (parseBoundedXml (elements (100000, 2, false)), nullptr);
    EXPECT_EQ (parseBoundedXml (elements (1, 100000, true)), nullptr);
    // Each of these eight elements is no larger than the single one accepted above, yet together
    // they are refused, so the cost is added up over the document. The next call has one attribute
    // per element and fails on its 5,000 different names.
    EXPECT_EQ (parseBoundedXml (elements (8, 1000, false)), nullptr);
    EXPECT_EQ (parseBoundedXml (elements (5000, 1, true)), nullptr);
    EXPECT_NE (parseBoundedXml ("<r a=\"x=y\" b='=='>c=d</r>"), nullptr) << "an equals sign in a value or in text is no attribute";

    const auto withText = parseBoundedXml ("<r>text<a>more</a></r>");
    ASSERT_NE (withText, nullptr);
    // Text is dropped from the result. JUCE stores a run of text as a child element of its own, so
    // with the text kept the root would count 2 children and the inner element 1.
    EXPECT_EQ (withText->getNumChildElements(), 1);
    EXPECT_EQ (withText->getChildElement (0)->getNumChildElements(), 0);
}

// Texts shaped so that a scan walking back over the whole run before every '=', or comparing long names
// whole, takes time growing with the square of the text: at these sizes such a scan runs for many minutes in
// a Debug build (past the test's time limit), while one pass takes a second or two. The verdicts are those of
// the limits: too many attributes in one element, too many names, or none of that and the parser decides.
TEST (PresetDocument, TextsShapedForASlowScanAreJudgedInOnePass)
{
    // Reserves the full length first, so building a text of many megabytes does not copy it again
    // and again while it grows.
    const auto repeat = [] (const std::string& part, size_t times)
    {
        std::string text;
        text.reserve (part.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += part;
        return text;
    };

    const auto tag = std::string ("<") + presetDocumentTypeName + " ";
    // Shifting by 20 multiplies by 1,048,576, so run (64) is one name of 67,108,864 letters.
    const auto run = [] (size_t mebibytes) { return std::string (mebibytes << 20, 'n'); };

    struct Shape
    {
        const char* what;
        std::function<std::string()> text; // made when its turn comes: the largest are 64 MiB
        // Whether a parsed document is expected, which covers both the scan before parsing and the
        // framework's parser after it.
        bool read;
    };

    // The pairs sit on either side of a limit of 4,096. A long name counts again each time it
    // appears, so 4,096 elements carrying the same 200 letters pass and one more is refused, while
    // a short name is counted once and may fill 100,000 elements.
    const Shape shapes[] = {
        { "a name run, then 4,097 '='", [&] { return tag + run (64) + std::string (4097, '=') + "/>"; }, false },
        { "a name run, then '=x' 4,097 times", [&] { return tag + run (64) + repeat ("=x", 4097) + "/>"; }, false },
        // Within the attribute budget: the scan lets it through, and the framework's parser keeps the tag
        // without its unquoted attributes.
        { "a name run, then '=x' 2,048 times", [&] { return tag + run (8) + repeat ("=x", 2048) + "/>"; }, true },
        { "a name longer than ours in each of 4,097 elements",
          [&] { return "<r>" + repeat ("<a " + std::string (200, 'n') + "=\"1\"/>", 4097) + "</r>"; }, false },
        { "a name longer than ours in each of 4,096 elements",
          [&] { return "<r>" + repeat ("<a " + std::string (200, 'n') + "=\"1\"/>", 4096) + "</r>"; }, true },
        { "one short name in 100,000 elements", [&] { return "<r>" + repeat ("<a n=\"1\"/>", 100000) + "</r>"; }, true },
    };

    for (const auto& shape : shapes)
    {
        // The text lives for one round only, so no two of the large ones are in memory together.
        const auto text = shape.text();
        EXPECT_EQ (parseBoundedXml (text.data(), text.size()) != nullptr, shape.read) << shape.what;
    }
}

// The checks before parsing refuse nothing of ours: every factory preset's document, and the host state that
// carries it, with every matrix slot in use.
TEST (PresetDocument, EveryDocumentAndStateOfOursIsRead)
{
    auto processor = makePreparedProcessor();

    for (int i = 0; i < processor->getBuiltInFactoryPresetCount(); ++i)
    {
        processor->loadFactoryPreset (i);
        auto pad = processor->captureCurrentPresetData();

        for (size_t slot = 0; slot < 12; ++slot)
        {
            pad.matrixEnabled[slot] = true;
            // Sources run from 1 to 11 and start again, so slot 10 gets 11 and slot 11 gets 1.
            // Zero is left out because it means "Off" and would clear the amount.
            pad.matrixSource[slot] = 1 + (int) slot % 11;
            // Targets move on from preset to preset: the first uses 1 to 12, the second 13 to 24.
            // After 187 they start again at 1, so they stay in range and never hit 0, which stands
            // for no target.
            pad.matrixTarget[slot] = 1 + (i * 12 + (int) slot) % 187;
            pad.matrixAmount[slot] = 0.5f;
        }

        // Has to come before the state is taken, because getStateInformation saves what the
        // processor holds and would otherwise miss the filled slots.
        processor->applyPresetData (pad);

        juce::MemoryOutputStream document;
        // The document is written from the local record, the state further down from the
        // processor, so both ways out are put through the checks.
        processor->presetDataToValueTree (pad).createXml()->writeTo (document, {});
        EXPECT_NE (parseBoundedXml (document.getData(), document.getDataSize()), nullptr) << i;

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        EXPECT_NE (readStateXml (state.getData(), (int) state.getSize()), nullptr) << i;
    }
}
