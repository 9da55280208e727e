#include "host/HostHarness.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace halvane::host;

using HostPresetState = HostTest;

namespace
{
// The plug-in's own state inside what the VST3 host saved: the component's stream holds it.
std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& hostState)
{
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr)
        return {};

    const auto* component = wrapper->getChildByName ("IComponent");
    if (component == nullptr)
        return {};

    juce::MemoryBlock stream;
    if (! stream.fromBase64Encoding (component->getAllSubText()))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) stream.getSize());
}
} // namespace

TEST_F (HostPresetState, AFreshInstanceSavesFactoryPresetZero)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto state = pluginState (saveState (*instance));
    ASSERT_NE (state, nullptr);

    EXPECT_EQ (state->getIntAttribute ("factoryPresetIndex", -1), 0);
    EXPECT_TRUE (state->getBoolAttribute ("currentPresetIsFactory"));

    const auto* document = state->getChildByName ("HALVANE_STRELL_PRESET");
    ASSERT_NE (document, nullptr);

    // "Amber Memory": the first preset of the Pads bank, with values worked out by hand in the
    // factory bank's unit tests. The document holds the live sound, so continuous values carry
    // the parameters' resolution.
    EXPECT_EQ (document->getStringAttribute ("name"), "Amber Memory");
    EXPECT_EQ (document->getStringAttribute ("category"), "Pads");
    EXPECT_EQ (document->getStringAttribute ("seed"), "10736896");
    EXPECT_NEAR (document->getDoubleAttribute ("halvane"), 0.402105, 0.01 * 0.402105);
    EXPECT_NEAR (document->getDoubleAttribute ("attack"), 0.891111, 0.01 * 0.891111);
    EXPECT_NEAR (document->getDoubleAttribute ("filter1Cutoff"), 3950.72, 0.01 * 3950.72);
    EXPECT_NEAR (document->getDoubleAttribute ("engineGain"), 0.86, 0.01 * 0.86);
    EXPECT_EQ (document->getIntAttribute ("osc1Wave", -1), 2);
    EXPECT_EQ (document->getIntAttribute ("unisonVoices", -1), 4);

    // The parameters the host sees carry the same sound.
    auto* halvane = findParameter (*instance, "halvane");
    ASSERT_NE (halvane, nullptr);
    EXPECT_NEAR (halvane->getValue(), 0.402105f, 1.0e-3f);
}

// A preset folder holding entries no preset reader should touch: a device, a FIFO and a document far
// larger in attributes than any preset. The host still gets a working instance on the first preset.
TEST_F (HostPresetState, AnInstanceComesUpBesideEntriesThatAreNotPresets)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Pellory Modular/Halvane Strell X/Presets");
    ASSERT_TRUE (folder.createDirectory());

    juce::MemoryOutputStream attributes;
    for (int i = 0; i < 60000; ++i)
        attributes << " a" << i << "=\"0.5\"";

    const auto many = folder.getChildFile ("Many.hspreset");
    const auto equals = folder.getChildFile ("Equals.hspreset");
    const auto zero = folder.getChildFile ("Zero.hspreset");
    const auto fifo = folder.getChildFile ("Fifo.hspreset");
    ASSERT_TRUE (many.replaceWithText ("<HALVANE_STRELL_PRESET name=\"Many\"" + attributes.toString() + "/>"));
    // Just under the size cap: a run of name bytes, then '=' after '=' (judged in one pass).
    ASSERT_TRUE (equals.replaceWithText ("<HALVANE_STRELL_PRESET " + juce::String::repeatedString ("n", 1000000)
                                         + juce::String::repeatedString ("=", 4097) + "/>"));
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto state = pluginState (saveState (*instance));
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("factoryPresetIndex", -1), 0);
    }

    for (const auto& file : { many, equals, zero, fifo })
        file.deleteFile();
}
