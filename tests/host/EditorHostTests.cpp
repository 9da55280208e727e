#include "host/HostHarness.h"

using namespace halvane::host;

namespace
{
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& instance)
{
    const auto hostState = saveState (instance);
    juce::MemoryBlock blob;

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());

    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}
} // namespace

class EditorHostTest : public HostTest
{};

// The plug-in's window as a DAW shows it: the host asks for its view, embeds it in a window of its own,
// resizes it to the smallest and largest sizes the view accepts, and closes it; ten times, while the
// audio thread plays a chord.
TEST_F (EditorHostTest, OpensResizesAndClosesTenTimesWhileAudioRuns)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    // Before anything creates a view: JUCE's hasEditor() creates one and releases it.
    const auto stateBefore = pluginStateOf (*instance);
    ASSERT_NE (stateBefore, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    {
        ChordAudioThread audio (*instance);

        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getWidth(), 1180);
            EXPECT_EQ (window->getHeight(), 772);

            window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window->setVisible (true);
            runMessageLoop (30);

            // The view's own limits decide, through the host's size check.
            window->setSize (300, 200);
            runMessageLoop (30);
            EXPECT_EQ (window->getWidth(), 885);
            EXPECT_EQ (window->getHeight(), 579);

            window->setSize (5000, 5000);
            runMessageLoop (30);
            EXPECT_EQ (window->getWidth(), 2360);
            EXPECT_EQ (window->getHeight(), 1544);

            // JUCE 7.0.5's host side posts calls to its embedding component that outlive it: let them run
            // before the window goes.
            window->setVisible (false);
            runMessageLoop (30);
            window.reset();
            runMessageLoop (20);
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
        }

        EXPECT_GT (audio.blocksRendered(), 10);
        EXPECT_TRUE (audio.allFinite());
    }

    // Opening and closing the window changed nothing that the host saves.
    const auto stateAfter = pluginStateOf (*instance);
    ASSERT_NE (stateAfter, nullptr);
    EXPECT_TRUE (stateAfter->isEquivalentTo (stateBefore.get(), false));
}
