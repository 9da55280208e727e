#include "host/HostHarness.h"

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
