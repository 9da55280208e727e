/*
 * Tests how the plug-in saves and restores its state through a host. The host's state is XML in
 * JUCE's binary form, with the plug-in's own blob as base64 text in the IComponent child; the
 * helpers unwrap it to XML, and hostStateFor wraps edited XML or raw bytes again. A typical test
 * saves an instance, alters the XML or the bytes, restores the result and then compares parameter
 * values, a second save or rendered audio. This lets the tests build old, damaged or extreme
 * sessions without keeping files.
 */
#include "host/HostHarness.h"

#include <cmath>
#include <limits>
#include <map>

using namespace halvane::host;

namespace
{
// The plug-in's own blob inside the state that JUCE's VST3 host saves (its component state).
juce::MemoryBlock pluginBlobOf (const juce::MemoryBlock& hostState)
{
    // Stays empty when the host state does not parse or has no IComponent child, so pluginXmlOf
    // then has no bytes to parse and the callers' null checks stop the test.
    juce::MemoryBlock blob;

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());

    return blob;
}

std::unique_ptr<juce::XmlElement> pluginXmlOf (const juce::MemoryBlock& hostState)
{
    const auto blob = pluginBlobOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// A host state that hands the plug-in exactly these bytes as its component state.
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& pluginBlob)
{
    // Mirrors the layout that pluginBlobOf reads. The bytes need not be valid plug-in state, which
    // lets the garbage test send junk past the host's own parsing to the plug-in.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginBlob.toBase64Encoding());

    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (state, out);
    return out;
}

juce::MemoryBlock hostStateFor (const juce::XmlElement& pluginXml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (pluginXml, blob);
    return hostStateFor (blob);
}

// Gives the first child with this id, still owned by state, or null. Children without an id
// attribute read as an empty string, so they match no real id.
juce::XmlElement* parameterChild (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;

    return nullptr;
}

// Counts value changes by parameter index. Looking up an index that was never reported creates a
// zero entry, so a missing notification shows up as a failed count.
struct ChangeCounter final : juce::AudioProcessorParameter::Listener
{
    std::map<int, int> changes;

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

using HostProjectState = HostTest;

TEST_F (HostProjectState, StateRoundTripsIntoAFreshInstance)
{
    auto original = createInstance();
    ASSERT_NE (original, nullptr);

    // Give the original a known identity first, through a state of our own making.
    auto identity = pluginXmlOf (saveState (*original));
    ASSERT_NE (identity, nullptr);
    // Index -1 together with a false factory flag marks the session as being on no factory preset,
    // so the name, category and seed below must come back from the document itself.
    identity->setAttribute ("factoryPresetIndex", -1);
    identity->setAttribute ("currentPresetIsFactory", "0");
    auto* document = identity->getChildByName ("HALVANE_STRELL_PRESET");
    ASSERT_NE (document, nullptr);
    document->setAttribute ("name", "Host Trip");
    document->setAttribute ("category", "Sessions");
    // This seed lies below the smallest 32-bit integer, -2147483648, so a restore that narrowed it
    // would change the text compared at the end.
    document->setAttribute ("seed", "-4242424242");
    restoreState (*original, hostStateFor (*identity));

    // These are normalised values from 0 to 1. The fractions name a step on an even scale: 7.0f /
    // 15.0f is step 7 where the last step is 15.
    const std::pair<const char*, float> edits[] = {
        { "halvane", 0.8f },
        { "output", 0.5f },
        { "performanceMode", 1.0f },
        { "filter1Mode", 2.0f / 3.0f },
        { "matrix7Target", 100.0f / 187.0f },
        { "delayEnabled", 1.0f },
        { "unisonVoices", 7.0f / 15.0f },
        { "modEnv2Decay", 0.3f },
        { "lfo3Rate", 0.9f },
    };

    for (const auto& [id, value] : edits)
    {
        auto* p = findParameter (*original, id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (value);
    }

    const auto state = saveState (*original);
    ASSERT_GT (state.getSize(), 0u);

    // The second instance has seen none of the edits, so any edited value it shows must have come
    // through the saved state.
    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restoreState (*restored, state);

    // Both instances must expose at least 282 parameters, because juce::Array gives a null pointer
    // for an index past its end.
    for (int i = 0; i < 282; ++i)
    {
        auto* a = original->getParameters()[i];
        auto* b = restored->getParameters()[i];
        EXPECT_EQ (a->getText (a->getValue(), 64), b->getText (b->getValue(), 64)) << a->getName (64);
        EXPECT_NEAR (a->getValue(), b->getValue(), 1.0e-6f) << a->getName (64);
    }

    // Equality of two memory blocks covers their size and all their bytes, so this also catches a
    // field that is restored correctly but written differently.
    const auto resaved = saveState (*restored);
    EXPECT_EQ (resaved, state) << "saving the restored instance gives the same blob";

    const auto xml = pluginXmlOf (resaved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("factoryPresetIndex"), -1);
    EXPECT_EQ (xml->getStringAttribute ("currentPresetIsFactory"), "0");
    EXPECT_EQ (xml->getIntAttribute ("presetStateVersion"), 4);
    auto* restoredDocument = xml->getChildByName ("HALVANE_STRELL_PRESET");
    ASSERT_NE (restoredDocument, nullptr);
    EXPECT_EQ (restoredDocument->getStringAttribute ("name"), "Host Trip");
    EXPECT_EQ (restoredDocument->getStringAttribute ("category"), "Sessions");
    EXPECT_EQ (restoredDocument->getStringAttribute ("seed"), "-4242424242");
    EXPECT_NEAR (restoredDocument->getDoubleAttribute ("halvane"), 0.8, 1.0e-6);
}

// Turns a current save into an older session by lowering the version and removing what that
// version lacked, then checks both the converted values and the notifications.
TEST_F (HostProjectState, OlderStateMigratesAndTheHostSeesTheNewValues)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto xml = pluginXmlOf (saveState (*instance));
    ASSERT_NE (xml, nullptr);

    // A version-2 session from before the performance mode and the preset document, on no stored preset.
    xml->setAttribute ("presetStateVersion", 2);
    xml->setAttribute ("factoryPresetIndex", -1);
    xml->deleteAllChildElementsWithTagName ("HALVANE_STRELL_PRESET");
    xml->removeChildElement (parameterChild (*xml, "performanceMode"), true);
    // With performanceMode removed, this switch is what remains to choose the mode, and the test
    // expects it to come back as "CPU Saver".
    parameterChild (*xml, "cpuSaver")->setAttribute ("value", 1.0);
    parameterChild (*xml, "glideTime")->setAttribute ("value", 1.0);
    parameterChild (*xml, "engineGain")->setAttribute ("value", 0.0);
    parameterChild (*xml, "lfo1Rate")->setAttribute ("value", 1.0);
    parameterChild (*xml, "auraRate")->setAttribute ("value", 1.0);

    // The listener goes on after the first save and comes off right after the restore, so the
    // counts cover the restore alone and no parameter keeps a pointer to this local object.
    ChangeCounter counter;
    for (auto* parameter : instance->getParameters())
        parameter->addListener (&counter);

    restoreState (*instance, hostStateFor (*xml));

    for (auto* parameter : instance->getParameters())
        parameter->removeListener (&counter);

    // The stored numbers must be converted rather than copied: glideTime was written as 1.0 and
    // comes back as 0.2, engineGain as 0.0 and comes back as 0.125.
    EXPECT_NEAR (findParameter (*instance, "glideTime")->getValue(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*instance, "engineGain")->getValue(), 0.125f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*instance, "lfo1Rate")->getValue(), 0.592f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*instance, "auraRate")->getValue(), 0.703f, 1.0e-6f);
    auto* mode = findParameter (*instance, "performanceMode");
    EXPECT_EQ (mode->getText (mode->getValue(), 64), "CPU Saver");

    // The host was told about the values that changed.
    for (const auto* id : { "glideTime", "engineGain", "lfo1Rate", "auraRate", "performanceMode" })
        EXPECT_GE (counter.changes[findParameter (*instance, id)->getParameterIndex()], 1) << id;

    const auto resaved = pluginXmlOf (saveState (*instance));
    ASSERT_NE (resaved, nullptr);
    EXPECT_EQ (resaved->getIntAttribute ("presetStateVersion"), 4);
    // Without a preset document there is no stored name, so the restored session is expected to
    // carry this one.
    EXPECT_EQ (resaved->getChildByName ("HALVANE_STRELL_PRESET")->getStringAttribute ("name"), "Restored Session");
    EXPECT_TRUE (allFinite (render (*instance, 4096, 512, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } })));
}

TEST_F (HostProjectState, GarbageStateIsIgnored)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    // The reference for the whole test: after all the rejected states below, a new save must still
    // equal it byte for byte.
    const auto before = saveState (*instance);

    // A fixed seed gives the same junk on each run, so a failure can be repeated.
    juce::Random random (7);
    for (int size : { 0, 1, 8, 100, 5000 })
    {
        juce::MemoryBlock junk ((size_t) size);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);

        // The junk goes in twice: first in place of the whole host state, then inside a
        // well-formed wrapper so that it reaches the plug-in's own reader.
        restoreState (*instance, junk);
        restoreState (*instance, hostStateFor (junk));
    }

    // Our own blob cut short, a state of another plug-in, text that is not UTF-8.
    const auto ours = pluginBlobOf (before);
    for (const auto cut : { 12, 200, (int) ours.getSize() / 2 })
        restoreState (*instance, hostStateFor (juce::MemoryBlock (ours.getData(), (size_t) cut)));

    restoreState (*instance, hostStateFor (juce::XmlElement ("SomeOtherSynth")));

    auto invalidText = ours;
    // The byte 0xfe never occurs in valid UTF-8. JUCE puts eight header bytes before the XML text,
    // so index 40 falls inside the text and leaves the header intact.
    static_cast<char*> (invalidText.getData())[40] = (char) 0xfe;
    restoreState (*instance, hostStateFor (invalidText));

    EXPECT_EQ (saveState (*instance), before);
    EXPECT_TRUE (allFinite (render (*instance, 4096, 512, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } })));
}

TEST_F (HostProjectState, HostileNumbersLandClampedAndFinite)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto xml = pluginXmlOf (saveState (*instance));
    ASSERT_NE (xml, nullptr);
    // The list mixes non-finite, huge and ordinary numbers. The 7 is finite, so a check for
    // finiteness alone would let it through.
    const char* bad[] = { "nan", "inf", "-inf", "1e30", "-1e30", "7" };
    int i = 0;

    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("id"))
            child->setAttribute ("value", bad[i++ % 6]);

    auto* document = xml->getChildByName ("HALVANE_STRELL_PRESET");
    // Starting at index 2 leaves the document's first two attributes as saved. Attribute 2 gets
    // bad[2], "-inf", and attribute 6 wraps round to "nan".
    for (int a = 2; a < document->getNumAttributes(); ++a)
        document->setAttribute (document->getAttributeName (a), bad[a % 6]);

    restoreState (*instance, hostStateFor (*xml));

    for (int p = 0; p < 282; ++p)
    {
        const auto value = instance->getParameters()[p]->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << instance->getParameters()[p]->getName (64);
    }

    EXPECT_TRUE (allFinite (render (*instance, 8192, 512, { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127) } })));
}

// A host that sends a value that is not a number hears back the value the parameter kept, so its own display
// and the session it saves never hold the NaN. The NaN reaches the plug-in both ways a host sends values:
// through the edit controller and with the audio.
TEST_F (HostProjectState, AValueThatIsNotANumberIsToldBackAsTheValueKept)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    // Gives tone a known value and lets audio and messages run, so that the value has settled
    // before it is read as the one to keep.
    findParameter (*instance, "tone")->setValueNotifyingHost (0.25f);
    render (*instance, 1024, 512);
    runMessageLoop (200);

    for (const auto* id : { "tone", "reverb", "filter1Mode", "matrix3Target" })
    {
        auto* parameter = findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto kept = parameter->getValue();

        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        render (*instance, 1024, 512);

        // Waits up to 100 times 50 ms, about five seconds, and stops early once the kept value is
        // back. A NaN equals nothing, so the loop keeps waiting while the parameter still reports
        // one.
        for (int wait = 0; wait < 100 && ! (parameter->getValue() == kept); ++wait)
            runMessageLoop (50);

        EXPECT_EQ (parameter->getValue(), kept) << id;
    }

    // The plug-in's own range checks (a Debug build) object to the NaN; nothing else may.
    juce::StringArray lines;
    lines.addLines (StderrCapture::takeNewOutput());

    for (const auto& line : lines)
        if (line.contains ("JUCE Assertion failure"))
            EXPECT_TRUE (line.contains ("juce_NormalisableRange.h")) << line;

    const auto saved = pluginXmlOf (saveState (*instance));
    ASSERT_NE (saved, nullptr);
    // The saved session must still hold the 0.25 set at the start, not just the host-side
    // parameter.
    EXPECT_NEAR (parameterChild (*saved, "tone")->getDoubleAttribute ("value"), 0.25, 1.0e-6);
    EXPECT_TRUE (allFinite (render (*instance, 4096, 512, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } })));
}
