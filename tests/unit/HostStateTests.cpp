// Host state: saving, restoring, migrating older states, and surviving blobs that are not ours.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/PresetRecordCompare.h"
#include "support/ProcessorTestAccess.h"
#include "support/MessagePumpStep.h"
#include "support/TestSupport.h"

#include <array>
#include <atomic>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <thread>

using namespace halvane;
using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
juce::MemoryBlock saveState (HalvaneStrellAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Unpacks the saved blob into a separate XML tree, so a test can edit it without touching the
// processor. The result is null when the blob doesn't hold the header and XML that JUCE expects.
std::unique_ptr<juce::XmlElement> stateXml (HalvaneStrellAudioProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Packs the XML the way stateXml unpacks it, so an edited state enters through the same
// setStateInformation call that a host uses.
void restore (HalvaneStrellAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Searches direct children only and returns null when no child has the id. The pointer still
// belongs to the state, so it is valid only as long as that tree is and the child stays in it.
juce::XmlElement* parameterChild (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;

    return nullptr;
}

void setStoredValue (juce::XmlElement& state, const juce::String& id, const juce::String& value)
{
    auto* child = parameterChild (state, id);
    // A failed ASSERT leaves this helper only. The calling test is marked as failed but carries on
    // with the value unchanged.
    ASSERT_NE (child, nullptr) << id;
    child->setAttribute ("value", value);
}

juce::XmlElement* documentOf (juce::XmlElement& state) { return state.getChildByName ("HALVANE_STRELL_PRESET"); }

// Gives the value in the parameter's own range, not the 0 to 1 value a host sees. The id must
// exist, because the pointer is used unchecked.
float raw (HalvaneStrellAudioProcessor& p, const juce::String& id) { return p.getParameterTree().getRawParameterValue (id)->load(); }

// Collects the 0 to 1 values in the processor's parameter order, so the vectors of two instances
// can be compared item by item.
std::vector<float> parameterValues (HalvaneStrellAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Gives the bank two factory records of our own when the library has built none, and two user presets.
int prepareBank (HalvaneStrellAudioProcessor& processor)
{
    // Bank indices run through the factory list first and the user list after it. With the
    // returned count n, "User A" is index n and "User B" is n + 1. Instances that exchange states
    // in a test are prepared alike, so that an index means the same preset in each.
    auto& factory = Access::library (processor).factoryPresetList();

    if (factory.empty())
    {
        for (const auto* name : { "Factory Zero", "Factory One" })
        {
            PresetData record;
            record.name = name;
            record.category = "Test Bank";
            // The size is read before the push, so the two records get seeds 500 and 501.
            record.seed = (juce::int64) factory.size() + 500;
            factory.push_back (record);
        }
    }

    auto& user = Access::library (processor).userPresetList();
    // Starting from an empty user list fixes the two user indices, whatever the library had loaded
    // before.
    user.clear();

    for (const auto* name : { "User A", "User B" })
    {
        PresetData record;
        record.name = name;
        record.category = "User";
        record.seed = 900;
        user.push_back (record);
    }

    return (int) factory.size();
}
} // namespace

TEST (HostState, SavedStateCarriesParametersBookkeepingAndTheCurrentPreset)
{
    auto processor = makePreparedProcessor();
    PresetData record;
    record.name = "Saved";
    record.category = "Cat";
    record.seed = 1234567890123LL;
    processor->applyPresetData (record);
    // Set after applyPresetData, so the index written to the state is known whatever applying did
    // to it.
    Access::library (*processor).current().index = -1;
    setParameter (*processor, "halvane", 0.8f); // moved since the last block

    const auto xml = stateXml (*processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    // The fallback 99 tells a missing attribute apart from a stored -1.
    EXPECT_EQ (xml->getIntAttribute ("factoryPresetIndex", 99), -1);
    EXPECT_EQ (xml->getStringAttribute ("currentPresetIsFactory"), "0");
    EXPECT_EQ (xml->getIntAttribute ("presetStateVersion"), 4);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "HALVANE_STRELL_PRESET") << "the document comes last";

    auto* doc = documentOf (*xml);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getStringAttribute ("name"), "Saved");
    EXPECT_EQ (doc->getStringAttribute ("category"), "Cat");
    // The seed is compared as text because it doesn't fit a 32-bit int.
    EXPECT_EQ (doc->getStringAttribute ("seed"), "1234567890123");
    // The 0.8 was set after the record was applied, with no block processed in between, so the
    // document has to be filled from the parameters and not from the applied record.
    EXPECT_NEAR (doc->getDoubleAttribute ("halvane"), 0.8, 1.0e-6);

    int parameterChildren = 0;
    for (auto* child : xml->getChildIterator())
        parameterChildren += child->hasAttribute ("id") ? 1 : 0;
    // A fixed number on purpose: adding or removing a stored parameter has to be matched here.
    EXPECT_EQ (parameterChildren, 282);
}

TEST (HostState, RoundTripIntoAFreshInstance)
{
    auto original = makePreparedProcessor();
    const auto factoryCount = prepareBank (*original);
    juce::Random random (3);

    // The three indices stand for a sound outside the bank, a factory preset and the second user
    // preset.
    for (const auto index : { -1, 1, factoryCount + 1 })
    {
        PresetData record;
        // A user index survives a restore only when the stored name matches the bank entry there,
        // so this case has to be called "User B". Factory index 1 keeps its place under the
        // foreign name "Round Trip".
        record.name = index == factoryCount + 1 ? "User B" : "Round Trip";
        record.category = "Trips";
        record.seed = -987654321LL;
        original->applyPresetData (record);
        // These follow applyPresetData so that the bookkeeping under test is what gets saved.
        Access::library (*original).current().index = index;
        Access::library (*original).current().isFactory = index >= 0 && index < factoryCount;

        // Moves every parameter off the applied record, so the comparison below can't pass on
        // defaults alone. Switches get exactly 0 or 1, as a value between them would not be held
        // as given.
        for (auto* parameter : original->getParameters())
            parameter->setValueNotifyingHost (parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());

        const auto saved = saveState (*original);

        auto restored = makePreparedProcessor();
        // The bank has to be in place before the restore, which looks the stored index up in it.
        prepareBank (*restored);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_EQ (parameterValues (*restored), parameterValues (*original)) << "index " << index;
        EXPECT_EQ (restored->getCurrentPresetName(), record.name);
        EXPECT_EQ (restored->getCurrentPresetCategory(), "Trips");
        EXPECT_EQ (restored->getCurrentFactoryPresetIndex(), index);
        // Index 1 is the one factory case in this loop; -1 and the user index must both report
        // false.
        EXPECT_EQ (restored->isCurrentPresetFactory(), index == 1);
        EXPECT_EQ (Access::currentPad (*restored).seed, -987654321LL);
        expectSameStoredFields (original->captureCurrentPresetData(), restored->captureCurrentPresetData(), 1.0e-6f);
        EXPECT_FALSE (restored->getParameterTree().state.getChildWithName ("HALVANE_STRELL_PRESET").isValid())
            << "the document is not left in the parameter tree";
        // Compares whole blobs, so a change in attribute order or number formatting on the second
        // save fails too.
        EXPECT_EQ (saveState (*restored), saved) << "saving the restored instance gives the same blob";
    }
}

TEST (HostState, RestoreSetsTheEngineStateOutright)
{
    auto source = makePreparedProcessor();
    PresetData record;
    record.seed = 777;
    source->applyPresetData (record);
    setParameter (*source, "engineGain", 0.9f);
    const auto saved = saveState (*source);

    auto processor = makePreparedProcessor();
    // Leaves the engine in a state the restore has to overwrite: a gain far from the saved one, a
    // preset marked as initialised, and a voice that is both sounding and waiting to start. A
    // restore that glided to the new gain or kept the voice would show below.
    Access::engine (*processor).voices().renderer().engineGainInUse = 0.1f;
    Access::engine (*processor).voices().setAudioSidePresetInitialised (true);
    {
        auto& busy = Access::engine (*processor).voices().voice (3);
        busy.active = true;
        busy.pendingStart = true;
    }
    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    // The engine's gain is twice the parameter's value, so 0.9 arrives as 1.8. It must be there at
    // once, before a block has been processed.
    EXPECT_FLOAT_EQ (Access::engine (*processor).voices().renderer().engineGainInUse, 1.8f);
    EXPECT_FALSE (Access::engine (*processor).voices().isAudioSidePresetInitialised());
    EXPECT_FLOAT_EQ (Access::engine (*processor).voices().audioSidePreset().engineGain, 1.8f);
    // The voice generator must have been seeded with the preset's 777 and not drawn from yet, so
    // its first number equals that of a fresh generator with the same seed.
    juce::Random expected (777);
    EXPECT_EQ (Access::engine (*processor).voices().getVoiceRandom().nextInt64(), expected.nextInt64());

    // The voices were silenced, so a structural change is taken in the next block.
    setParameter (*processor, "filterRouting", 1.0f);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    processLocked (*processor, block, midi);
    // A 0 to 1 value of 1.0 selects the last routing, index 2.
    EXPECT_EQ (Access::currentPad (*processor).filterRouting, 2);
}

TEST (HostState, OlderVersionsMigrateTheirRawValues)
{
    // The rows show two limits. The gain is converted for versions below 3, while glide and the
    // rates are converted for versions below 4. A missing version is treated like "0", and a later
    // one such as "7" is read like the current 4.
    struct Case
    {
        const char* version; // null: no version property
        // For a stored gain of 0 the conversion is (0 + 0.25) * 0.5 = 0.125. A stored glide of 1
        // becomes 0.2. The rates become ln 100 / ln 2400 = 0.592 and, for the aura, ln 90 / ln 600
        // = 0.703.
        float engineGain, glide, rate, aura;
    };

    // Old raw values: engineGain 0, glideTime 1, lfo1Rate and rnd2Rate 1, auraRate 1.
    const Case cases[] = {
        { nullptr, 0.125f, 0.2f, 0.592f, 0.703f }, { "0", 0.125f, 0.2f, 0.592f, 0.703f }, { "2", 0.125f, 0.2f, 0.592f, 0.703f },
        { "3", 0.0f, 0.2f, 0.592f, 0.703f },       { "4", 0.0f, 1.0f, 1.0f, 1.0f },       { "7", 0.0f, 1.0f, 1.0f, 1.0f },
    };

    auto source = makePreparedProcessor();

    for (const auto& c : cases)
    {
        // Each case starts from a fresh copy of the source's state, so edits made for one version
        // don't carry over to the next.
        auto xml = stateXml (*source);

        if (c.version == nullptr)
            xml->removeAttribute ("presetStateVersion");
        else
            xml->setAttribute ("presetStateVersion", c.version);

        setStoredValue (*xml, "engineGain", "0");
        setStoredValue (*xml, "glideTime", "1");
        setStoredValue (*xml, "lfo1Rate", "1");
        setStoredValue (*xml, "rnd2Rate", "1");
        setStoredValue (*xml, "auraRate", "1");

        auto processor = makePreparedProcessor();
        restore (*processor, *xml);

        const auto* v = c.version != nullptr ? c.version : "none";
        EXPECT_NEAR (raw (*processor, "engineGain"), c.engineGain, 1.0e-6f) << v;
        EXPECT_NEAR (raw (*processor, "glideTime"), c.glide, 1.0e-6f) << v;
        EXPECT_NEAR (raw (*processor, "lfo1Rate"), c.rate, 1.0e-6f) << v;
        EXPECT_NEAR (raw (*processor, "rnd2Rate"), c.rate, 1.0e-6f) << v;
        EXPECT_NEAR (raw (*processor, "auraRate"), c.aura, 1.0e-6f) << v;
    }
}

TEST (HostState, MigrationRulesAtTheirEnds)
{
    struct Case
    {
        const char* id;
        const char* storedValue; // null: the child has no value
        float expected;
    };

    const Case cases[] = {
        { "engineGain", "1", 0.625f },    // (1 + 0.25) * 0.5
        { "engineGain", "5", 0.625f },    // clamped first
        { "engineGain", nullptr, 0.39f }, // a missing value counts as 0.53
        { "engineGain", "nan", 0.125f },  { "glideTime", "0.5", 0.1f }, { "glideTime", "inf", 0.0f },
        { "lfo2Rate", "0", 0.0f },        { "lfo3Rate", "-2", 0.0f },   { "rnd1Rate", "nan", 0.0f },
        { "lfo1Rate", nullptr, 0.0f },    { "auraRate", "0", 0.0f },    { "auraRate", "nan", 0.0f },
    };

    auto source = makePreparedProcessor();

    for (const auto& c : cases)
    {
        auto xml = stateXml (*source);
        // Version 1 lies below both limits, so the gain rule and the glide and rate rules all
        // apply.
        xml->setAttribute ("presetStateVersion", 1);

        if (c.storedValue != nullptr)
            setStoredValue (*xml, c.id, c.storedValue);
        else
            parameterChild (*xml, c.id)->removeAttribute ("value");

        auto processor = makePreparedProcessor();
        restore (*processor, *xml);
        EXPECT_NEAR (raw (*processor, c.id), c.expected, 0.0006f)
            << c.id << " = " << (c.storedValue != nullptr ? c.storedValue : "missing");
    }

    // The rates of older states meant ln-scaled values: lfo rate 1 is ln 100 / ln 2400 now.
    EXPECT_NEAR (std::log (100.0f) / std::log (2400.0f), 0.5917f, 1.0e-4f);
    // The same sum for the aura rate. Both lines check only the arithmetic behind the expected
    // numbers in the version test, without running the processor.
    EXPECT_NEAR (std::log (90.0f) / std::log (600.0f), 0.7034f, 1.0e-4f);
}

TEST (HostState, OlderCpuSaverSwitchBecomesThePerformanceMode)
{
    struct Case
    {
        bool withMode;
        bool withSaver;
        const char* saverValue;
        int expectedMode;
    };

    // A saver value of 0.5 or more counts as on and gives mode 2. Lower values and "nan" count as
    // off and give mode 1.
    const Case cases[] = {
        { false, true, "1", 2 },   { false, true, "0", 1 }, { false, true, "0.5", 2 },
        { false, true, "nan", 1 }, { true, true, "1", 0 }, // a state with both keeps its own mode ("Full" here)
        { false, false, "", 1 },                           // neither: the parameter tree gives the mode its default
    };

    auto source = makePreparedProcessor();
    // The source saves mode 0, so the row with both entries can tell the stored mode (0) from the
    // one its saver switch would give (2).
    setParameter (*source, "performanceMode", 0.0f);

    for (const auto& c : cases)
    {
        auto xml = stateXml (*source);

        if (! c.withMode)
            xml->removeChildElement (parameterChild (*xml, "performanceMode"), true);
        if (! c.withSaver)
            xml->removeChildElement (parameterChild (*xml, "cpuSaver"), true);
        else
            setStoredValue (*xml, "cpuSaver", c.saverValue);

        auto processor = makePreparedProcessor();
        // Starting on the last mode means that an expected 0 or 1 can't simply be what the
        // processor held before.
        setParameter (*processor, "performanceMode", 1.0f); // "Ultra Saver" before the restore
        restore (*processor, *xml);

        EXPECT_EQ (raw (*processor, "performanceMode"), (float) c.expectedMode) << c.saverValue << (c.withMode ? " with mode" : "");
        // The processor's own copy of the sound has to follow the parameter, without waiting for a
        // block.
        EXPECT_EQ (Access::currentPad (*processor).performanceMode, c.expectedMode);
    }
}

TEST (HostState, DocumentGivesTheSoundsIdentityAndTheParametersItsValues)
{
    auto source = makePreparedProcessor();
    auto xml = stateXml (*source);
    auto* doc = documentOf (*xml);
    doc->setAttribute ("name", "From Document");
    doc->setAttribute ("category", "Arps & Sequences");
    doc->setAttribute ("seed", "31337");
    // The document says 0.9 and the parameter child 0.2, so the result shows which of the two was
    // used.
    doc->setAttribute ("halvane", 0.9); // the parameter child wins
    setStoredValue (*xml, "halvane", "0.2");

    // A second, stale document must not survive into the next save.
    xml->addChildElement (new juce::XmlElement (*doc));

    auto processor = makePreparedProcessor();
    restore (*processor, *xml);

    const auto& pad = Access::currentPad (*processor);
    EXPECT_EQ (processor->getCurrentPresetName(), "From Document");
    // The category was written as "Arps & Sequences"; a restore turns that name into "Motion".
    EXPECT_EQ (processor->getCurrentPresetCategory(), "Motion");
    EXPECT_EQ (pad.seed, 31337);
    EXPECT_NEAR (pad.halvane, 0.2f, 1.0e-6f);
    EXPECT_FALSE (processor->getParameterTree().state.getChildWithName ("HALVANE_STRELL_PRESET").isValid());

    // Counts the documents in a new save. The restored state held two, so one that stayed in the
    // parameter tree would be written again beside the new one.
    int documents = 0;
    const auto saved = stateXml (*processor);
    for (auto* child : saved->getChildIterator())
        documents += child->hasTagName ("HALVANE_STRELL_PRESET") ? 1 : 0;
    EXPECT_EQ (documents, 1);
}

TEST (HostState, RestoredIndexStandsOnlyWhereItStillNamesThePreset)
{
    auto source = makePreparedProcessor();
    // Serves only to learn the factory count that the table needs. Each case restores into a
    // processor of its own.
    auto probe = makePreparedProcessor();
    const auto factoryCount = prepareBank (*probe);

    struct Case
    {
        int index;
        const char* isFactory; // null: no property
        const char* documentName;
        int expectedIndex;
        bool expectedFactory;
    };

    // Below the factory count the index stands whatever the name, and the stored flag is kept.
    // From the count upwards the flag is forced to false and the name must match the user preset
    // at index minus count: count + 1 with "User A" finds "User B" there and falls back to -1.
    // Indices past the end or below -1 become -1 too.
    const Case cases[] = {
        { 1, "1", "Renamed By User", 1, true }, // factory presets are the same everywhere
        { 1, "0", "Renamed By User", 1, false },
        { factoryCount + 1, "1", "User B", factoryCount + 1, false },
        { factoryCount, "0", "User A", factoryCount, false },
        { factoryCount + 1, "0", "User A", -1, false }, // the user folder lists another preset there
        { factoryCount + 2, "1", "Deleted", -1, false },
        { -1, "1", "Loose", -1, false },
        { -7, nullptr, "Loose", -1, false },
    };

    for (const auto& c : cases)
    {
        auto xml = stateXml (*source);
        xml->setAttribute ("factoryPresetIndex", c.index);
        if (c.isFactory != nullptr)
            xml->setAttribute ("currentPresetIsFactory", c.isFactory);
        else
            xml->removeAttribute ("currentPresetIsFactory");
        documentOf (*xml)->setAttribute ("name", c.documentName);

        auto processor = makePreparedProcessor();
        prepareBank (*processor);
        restore (*processor, *xml);

        EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), c.expectedIndex) << "stored " << c.index << ' ' << c.documentName;
        EXPECT_EQ (processor->isCurrentPresetFactory(), c.expectedFactory) << "stored " << c.index << ' ' << c.documentName;
        // The name comes from the document, so the sound keeps it even when its index has been
        // dropped.
        EXPECT_EQ (processor->getCurrentPresetName(), c.documentName);
    }
}

TEST (HostState, StatesWithoutADocumentStartFromTheStoredPreset)
{
    auto source = makePreparedProcessor();
    setParameter (*source, "decay", 0.25f);
    auto probe = makePreparedProcessor();
    const auto factoryCount = prepareBank (*probe);
    // Expected names and seeds are read from the probe's bank, which works because each target
    // processor gets the same bank from prepareBank.
    const auto& factory = Access::library (*probe).factoryPresetList();

    struct Case
    {
        int index;
        const char* isFactory;
        juce::String expectedName, expectedCategory;
        juce::int64 expectedSeed;
        int expectedIndex;
        bool expectedFactory;
    };

    // With no document, the index alone has to give the sound its identity. An index inside the
    // bank supplies name, category and seed; otherwise "Restored Session", "User" and seed 1 stand
    // in. A missing flag is worked out from the index, a stored "0" is kept for a factory index,
    // and a stored "1" is overruled for a user index.
    const Case cases[] = {
        { -1, "1", "Restored Session", "User", 1, -1, false },
        { factoryCount + 5, nullptr, "Restored Session", "User", 1, -1, false },
        { 1, nullptr, factory[1].name, factory[1].category, factory[1].seed, 1, true },
        { 1, "0", factory[1].name, factory[1].category, factory[1].seed, 1, false },
        { 1, "1", factory[1].name, factory[1].category, factory[1].seed, 1, true },
        { factoryCount + 1, nullptr, "User B", "User", 900, factoryCount + 1, false },
        { factoryCount + 1, "1", "User B", "User", 900, factoryCount + 1, false },
    };

    for (const auto& c : cases)
    {
        auto xml = stateXml (*source);
        // Removes the document, so that name, category and seed can come from nowhere but the bank
        // or the fallback.
        xml->deleteAllChildElementsWithTagName ("HALVANE_STRELL_PRESET");
        xml->setAttribute ("factoryPresetIndex", c.index);
        if (c.isFactory != nullptr)
            xml->setAttribute ("currentPresetIsFactory", c.isFactory);
        else
            xml->removeAttribute ("currentPresetIsFactory");

        auto processor = makePreparedProcessor();
        prepareBank (*processor);
        restore (*processor, *xml);

        EXPECT_EQ (processor->getCurrentPresetName(), c.expectedName) << "index " << c.index;
        EXPECT_EQ (processor->getCurrentPresetCategory(), c.expectedCategory) << "index " << c.index;
        EXPECT_EQ (Access::currentPad (*processor).seed, c.expectedSeed) << "index " << c.index;
        EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), c.expectedIndex) << "index " << c.index;
        EXPECT_EQ (processor->isCurrentPresetFactory(), c.expectedFactory) << "index " << c.index;
        EXPECT_NEAR (raw (*processor, "decay"), 0.25f, 1.0e-6f) << "the parameters come from the state";
        // The parameter's 0.25 maps to 0.035 + 4.965 * 0.25^1.85, about 0.417. The bank record
        // could have had another decay, so this shows that the stored parameters were laid over
        // it.
        EXPECT_NEAR (Access::currentPad (*processor).decay, 0.035f + 4.965f * std::pow (0.25f, 1.85f), 1.0e-5f);
    }
}

namespace
{
// Text behind the header our saved states carry (magic number, then the text's length with its terminator).
juce::MemoryBlock wrapInStateHeader (const void* text, size_t bytes)
{
    juce::MemoryBlock block;
    {
        // The stream may hold the block larger than its contents and trims it when destroyed. The
        // inner scope ends the stream before the block is returned; otherwise the blob could carry
        // spare bytes at its end.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        // The length counts the closing zero byte: three bytes of text are stored as 4, and the
        // whole blob is 8 + 3 + 1 = 12 bytes.
        out.writeInt ((int) bytes + 1);
        out.write (text, bytes);
        out.writeByte (0);
    }
    return block;
}

// Measures the UTF-8 bytes and not the characters, as the two differ once text goes beyond ASCII.
juce::MemoryBlock wrapInStateHeader (const juce::String& text) { return wrapInStateHeader (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

// Random bytes, and our own blob cut short so its XML no longer parses.
std::vector<juce::MemoryBlock> junkAndCutShortBlobs (const juce::MemoryBlock& ours)
{
    std::vector<juce::MemoryBlock> blobs;
    // A fixed seed gives the same junk on each run, so the blob number in a failure message can be
    // looked up again.
    juce::Random random (11);

    // The sizes lie around the 8-byte header: too short for it, exactly the header, one byte more,
    // then plenty.
    for (int size : { 1, 7, 8, 9, 64, 4096 })
    {
        juce::MemoryBlock junk ((size_t) size);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);
        blobs.push_back (junk);
    }

    // The header is kept in each cut, so it promises more text than follows. The saved blob has to
    // be longer than 1000 bytes, because the copy reads that many from it.
    for (const auto cut : { 9, 20, 100, 1000, (int) ours.getSize() / 2, (int) ours.getSize() - 30 })
        blobs.emplace_back (ours.getData(), (size_t) cut);

    return blobs;
}

// A valid header over documents that are not a state of ours, or over damaged text, or a header that lies.
void addForeignAndDamagedDocuments (std::vector<juce::MemoryBlock>& blobs)
{
    const auto wrap = [] (const juce::String& text) { return wrapInStateHeader (text); };
    // The documents with a tone entry mostly ask for 0.9, while the test holds 0.123, so one that
    // was wrongly accepted would change the saved state.
    blobs.push_back (wrap ("<Other factoryPresetIndex=\"3\"><PARAM id=\"tone\" value=\"0.9\"/></Other>"));
    blobs.push_back (wrap ("<parameters><PARAM id=\"tone\" value=\"0.9\"/></parameters>")); // the tag is case-sensitive
    // The tag is one of ours, but it belongs inside a state and doesn't count as one on its own.
    blobs.push_back (wrap ("<HALVANE_STRELL_PRESET name=\"Not A State\"/>"));
    blobs.push_back (wrap ("not xml at all"));
    // Root and parameter are right here, but one tag carries the same attribute twice, which XML
    // forbids.
    blobs.push_back (wrap ("<Parameters><PARAM id=\"tone\" value=\"ount\" value=\"0.5\"/></Parameters>"));
    blobs.push_back (wrap ("<Parameters>text<?pi?>more<PARAM id=\"tone\" value=\"0.9\"/></Parameters>"));
    // Empty text still gets a header with length 1, for the closing zero byte alone.
    blobs.push_back (wrap (""));

    // A hundred thousand tags opened inside each other and never closed: a parser that calls
    // itself for each level could run out of stack before it noticed the missing ends.
    blobs.push_back (wrap ("<Parameters>" + juce::String::repeatedString ("<a>", 100000)));

    {
        // Attributes by the hundred thousand: reading them would take time growing with their square.
        juce::MemoryOutputStream many;
        many << "<Parameters";
        for (int i = 0; i < 100000; ++i)
            many << " x" << i << "=\"1\"";
        many << "><PARAM id=\"tone\" value=\"0.9\"/></Parameters>";
        blobs.push_back (wrap (many.toString()));
    }
    // The entity is defined by two uses of itself, so expanding it would never come to an end.
    blobs.push_back (wrap ("<!DOCTYPE Parameters [<!ENTITY a \"&a;&a;\">]><Parameters>&a;</Parameters>"));

    {
        // A preset document tag holding a long run of name bytes, then '=' after '=': judged in one pass.
        const auto crafted =
            "<Parameters><HALVANE_STRELL_PRESET " + std::string (8 << 20, 'n') + std::string (4097, '=') + "/></Parameters>";
        // Goes through the overload that takes bytes and a length, which spares a conversion of 8
        // MB to a juce::String.
        blobs.push_back (wrapInStateHeader (crafted.data(), crafted.size()));
    }

    {
        // A valid header over text whose bytes are an overlong form of a carriage return.
        auto overlong = wrap ("<Parameters a=\"xx\"><PARAM id=\"tone\" value=\"0.9\"/></Parameters>");
        // Offset 23 is 8 header bytes plus 15 characters of text, the first x of the attribute
        // value, and 24 is the second. Together 0xc0 0x8d would decode to 13, a carriage return,
        // which proper UTF-8 writes as one byte.
        static_cast<unsigned char*> (overlong.getData())[23] = 0xc0;
        static_cast<unsigned char*> (overlong.getData())[24] = 0x8d;
        blobs.push_back (overlong);
    }

    {
        // A valid header over text that is not UTF-8.
        auto bad = wrap ("<Parameters><PARAM id=\"tone\" value=\"0.9\"/></Parameters>");
        // Offset 20 is character 12 of the text, the opening bracket of the PARAM tag. The byte
        // 0xff can't occur anywhere in UTF-8.
        static_cast<char*> (bad.getData())[20] = (char) 0xff;
        blobs.push_back (bad);
    }

    {
        // A header that claims no text, or a negative length.
        auto empty = wrap ("<Parameters/>");
        // The second 32-bit word of the header is the length. The list takes a copy on each push,
        // so the same block can be changed again for the negative case.
        static_cast<juce::uint32*> (empty.getData())[1] = 0;
        blobs.push_back (empty);
        static_cast<juce::int32*> (empty.getData())[1] = -20;
        blobs.push_back (empty);
    }
}
} // namespace

TEST (HostState, BlobsThatAreNotOursChangeNothing)
{
    auto processor = makePreparedProcessor();
    PresetData record;
    record.name = "Keep Me";
    processor->applyPresetData (record);
    setParameter (*processor, "tone", 0.123f);
    const auto before = saveState (*processor);

    // The cut blobs come from this very state, so their readable part holds the values already in
    // place; the foreign documents bring different ones.
    auto blobs = junkAndCutShortBlobs (before);
    addForeignAndDamagedDocuments (blobs);

    for (size_t i = 0; i < blobs.size(); ++i)
    {
        processor->setStateInformation (blobs[i].getData(), (int) blobs[i].getSize());
        // Compared after each blob, so a failure names the blob that did the damage and not just
        // the end result.
        EXPECT_EQ (saveState (*processor), before) << "blob " << i;
    }

    // No data at all, then good data with a negative and a zero size. In the last two the size
    // alone has to stop the restore.
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (before.getData(), -5);
    processor->setStateInformation (before.getData(), 0);
    EXPECT_EQ (saveState (*processor), before);
    EXPECT_EQ (processor->getCurrentPresetName(), "Keep Me");
}

TEST (HostState, HostileValuesLandClampedAndFinite)
{
    auto source = makePreparedProcessor();
    auto xml = stateXml (*source);
    const char* bad[] = { "nan", "inf", "-inf", "-1e30", "1e30", "7", "-3", "abc", "1e999", "" };
    int i = 0;

    // The ten bad strings are dealt out in turn over the parameters, so neighbours get different
    // kinds of bad value.
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("id"))
            child->setAttribute ("value", bad[i++ % (int) std::size (bad)]);

    // Setting an attribute that already exists replaces its value, so the count stays the same
    // while the loop runs. Name and category are left out because they are free text.
    auto* doc = documentOf (*xml);
    for (int a = 0; a < doc->getNumAttributes(); ++a)
        if (doc->getAttributeName (a) != "name" && doc->getAttributeName (a) != "category")
            doc->setAttribute (doc->getAttributeName (a), bad[a % (int) std::size (bad)]);

    auto processor = makePreparedProcessor();
    restore (*processor, *xml);

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValue();
        // A NaN would fail each of these comparisons as well, so isfinite mainly makes the intent
        // plain.
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (64) << " = " << value;
    }

    // Checks two records: the one the restore left in the processor, and one captured anew from
    // the parameters. Looping by value gives floatRef a copy to work on.
    for (auto pad : { Access::currentPad (*processor), processor->captureCurrentPresetData() })
    {
        for (const auto& field : presetFieldTable())
        {
            // Fields that aren't floats have no such accessor and are passed over.
            if (field.floatRef != nullptr)
            {
                EXPECT_TRUE (std::isfinite (*field.floatRef (pad))) << field.key;
            }
        }
    }

    EXPECT_TRUE (std::isfinite (Access::engine (*processor).voices().renderer().engineGainInUse));
    EXPECT_TRUE (allFinite (renderBlocks (*processor, 8, 512)));
}

TEST (HostState, HugeStateIsRestoredWithoutTrouble)
{
    auto source = makePreparedProcessor();
    setParameter (*source, "space", 0.77f);
    auto xml = stateXml (*source);
    // 12 MB of name in a single attribute; the restore has to bring it through at full length.
    documentOf (*xml)->setAttribute ("name", juce::String::repeatedString ("x", 12 * 1024 * 1024));

    // Many foreign children besides: about 16 MB of text in all.
    juce::MemoryOutputStream text;
    // Cuts the closing root tag off the text, appends the extra children and closes it again,
    // which avoids building a hundred thousand elements first. The children have no id, so they
    // match no parameter.
    text << xml->toString (juce::XmlElement::TextFormat().singleLine()).upToLastOccurrenceOf ("</Parameters>", false, false);
    for (int i = 0; i < 100000; ++i)
        text << "<EXTRA data=\"" << i << "\"/>";
    text << "</Parameters>";

    const auto blob = wrapInStateHeader (text.getData(), text.getDataSize());

    auto processor = makePreparedProcessor();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    // The time is only printed. No limit is checked, so a slow machine can't fail the test.
    std::cout << "restoring " << blob.getSize() / 1024 << " KB took " << juce::Time::getMillisecondCounterHiRes() - start << " ms\n";

    EXPECT_NEAR (raw (*processor, "space"), 0.77f, 1.0e-6f);
    EXPECT_EQ (processor->getCurrentPresetName().length(), 12 * 1024 * 1024);
}

// What a restored state saves is what the parameters hold: out-of-range, off-step and unreadable values
// are written back as the parameters take them, so a second round trip changes nothing.
TEST (HostState, HostileValuesAreSavedAsTheyAreUsed)
{
    auto source = makePreparedProcessor();
    auto xml = stateXml (*source);
    struct Stored
    {
        const char* id;
        const char* value;
        bool notANumber; // restores the default (a width of 0.5, the reverb on), not the bottom of the range
    };

    // Readable numbers are brought into range or onto a step, and a leading blank as in " 0.5"
    // doesn't make one unreadable. The rows marked true fall back to the default, infinity among
    // them. This differs from the migration of older states, where a rate of "inf" counts as 0.
    const Stored stored[] = {
        { "tone", "1e30", false },
        { "space", "-1e30", false },
        { "air", "0.38549", false },
        { "chorus", "7", false },
        { "performanceMode", "-3", false },
        { "matrix1Target", "1e30", false },
        { "glideTime", " 0.5", false },
        { "width", "abc", true },
        { "depth", "nan", true },
        { "lfo1Rate", "inf", true },
        { "reverb", "", true },
        { "filter1Mode", "x1", true },
    };

    for (const auto& s : stored)
        setStoredValue (*xml, s.id, s.value);

    auto processor = makePreparedProcessor();
    restore (*processor, *xml);
    const auto saved = stateXml (*processor);

    for (const auto& s : stored)
    {
        auto* parameter = processor->getParameterTree().getParameter (s.id);
        ASSERT_NE (parameter, nullptr) << s.id;
        // Exact equality: the saved text has to read back as the very float the parameter holds,
        // not merely one close to it.
        EXPECT_EQ ((float) parameterChild (*saved, s.id)->getDoubleAttribute ("value"), parameter->convertFrom0to1 (parameter->getValue()))
            << s.id << " stored as " << s.value;

        if (s.notANumber)
        {
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << s.id << " stored as " << s.value;
        }
    }

    auto again = makePreparedProcessor();
    restore (*again, *saved);
    // With false, attributes must also come in the same order, so the second save has to match the
    // first in layout as well as in values.
    EXPECT_TRUE (stateXml (*again)->isEquivalentTo (saved.get(), false));
}

// A host can send a value that is not a number; it is taken as no value, for every kind of parameter.
TEST (HostState, AValueThatIsNotANumberLeavesTheParameterAsItWas)
{
    auto processor = makePreparedProcessor();
    setParameter (*processor, "tone", 0.25f);
    renderBlocks (*processor, 1, 512);
    const auto before = saveState (*processor);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // The list mixes continuous parameters with switches and choices, as each kind turns a 0 to 1
    // value into its own in a different way.
    for (const auto* id : { "tone", "lfo1Rate", "chorus", "performanceMode", "matrix3Target", "osc1Wave" })
    {
        auto* parameter = processor->getParameterTree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto held = parameter->getValue();

        {
            // JUCE's range checks assert on a NaN in debug builds. The guard lives only around the
            // two calls that provoke this, so an assertion anywhere else still counts.
            const ScopedFrameworkAssertionsExpected rangeChecks;
            parameter->setValueNotifyingHost (nan);
            // The first call also informs listeners; this one sets the value alone. Both have to
            // turn the NaN away.
            static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (nan);
        }

        EXPECT_EQ (parameter->getValue(), held) << id;
        // The raw value is what getRawParameterValue hands out, held apart from the parameter's
        // own, so it is checked separately.
        EXPECT_EQ (raw (*processor, id), parameter->convertFrom0to1 (held)) << id;
    }

    EXPECT_TRUE (allFinite (renderBlocks (*processor, 4, 512)));
    // Rendering first gives a NaN the chance to surface in the sound or the stored sound before
    // the state is compared.
    EXPECT_EQ (saveState (*processor), before);
}

namespace
{
// The last value told per parameter, as a host's edit controller and an open window hear it.
class ToldValues final : public juce::AudioProcessorListener
{
public:
    // Registers itself here and leaves in the destructor, so an instance has to be destroyed
    // before its processor. Declaring it after the processor ensures that.
    explicit ToldValues (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ToldValues() override { processor.removeListener (this); }

    // This may run on whichever thread set the parameter, which is why the values are atomics. The
    // index is used unchecked and must stay below numParameters.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[(size_t) index].store (value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Starts at zero, so a parameter nobody has reported reads as 0 and not as NaN in the closing
    // check.
    std::array<std::atomic<float>, numParameters> told {};

private:
    juce::AudioProcessor& processor;
};
} // namespace

// The framework hands a value that is not a number to every listener before the parameter can put its own
// value back: they are then told the value kept, from the message thread, whichever thread the NaN came on.
TEST (HostState, AfterANaNListenersAreToldTheValueKept)
{
    auto processor = makePreparedProcessor();
    setParameter (*processor, "tone", 0.25f);
    setParameter (*processor, "chorus", 1.0f);
    setParameter (*processor, "filter1Mode", 2.0f / 3.0f);
    ToldValues listener (*processor);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Runs the message loop by hand, because the correction arrives through it and would never
    // come if the test merely slept. It gives up after 5 seconds, leaving the checks that follow
    // to report the failure.
    const auto pumpMessagesUntil = [] (auto&& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            if (! dispatchNextSystemMessage (true))
                juce::Thread::sleep (5);
    };

    for (const auto* id : { "tone", "lfo1Rate", "chorus", "filter1Mode", "performanceMode", "matrix3Target" })
    {
        auto* parameter = processor->getParameterTree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto index = parameter->getParameterIndex();
        // Read before the NaN is sent, as the value the listener must be told afterwards.
        const auto kept = parameter->getValue();

        for (const auto fromAudioThread : { false, true })
        {
            SCOPED_TRACE (juce::String (id) + (fromAudioThread ? " from another thread" : " from the message thread"));

            {
                const ScopedFrameworkAssertionsExpected rangeChecks;

                if (fromAudioThread)
                    std::thread ([&] { parameter->setValueNotifyingHost (nan); }).join();
                else
                    parameter->setValueNotifyingHost (nan);
            }

            // What the framework passed on; the teller's timer puts it right.
            ASSERT_TRUE (std::isnan (listener.told[(size_t) index].load()));
            pumpMessagesUntil ([&] { return ! std::isnan (listener.told[(size_t) index].load()); });

            // Checked on top of the wait, which would be satisfied by any number that isn't NaN.
            EXPECT_EQ (listener.told[(size_t) index].load(), kept);
            EXPECT_EQ (parameter->getValue(), kept);
        }
    }

    // No listener is left holding a NaN, for any parameter.
    for (size_t i = 0; i < listener.told.size(); ++i)
        EXPECT_FALSE (std::isnan (listener.told[i].load())) << processor->getParameters()[(int) i]->getName (64);
}
