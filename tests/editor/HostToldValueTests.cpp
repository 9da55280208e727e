// What the host is told on the user's behalf is what the parameter then holds. A parameter snaps what it
// is given to its step, while the host keeps the value it was told: a factory preset's computed shades
// and a pointer's fractions are off the step, and the host would show and store them.

#include "editor/support/EditorFixture.h"
#include "editor/support/EditorHarness.h"
#include "processor/plugin/ParameterLayout.h"
#include "support/SharedChecks.h"

#include <functional>
#include <limits>
#include <map>
#include <thread>

using namespace halvane::test::editor;

namespace
{
// Records the last value told per parameter, as a host's edit controller hears it.
class ToldValues final : public juce::AudioProcessorListener
{
public:
    explicit ToldValues (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ToldValues() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> told;

private:
    juce::AudioProcessor& processor;
};

// Somewhere off the step of every continuous parameter.
constexpr float offStep = 0.38527f;
} // namespace

TEST (HostToldValues, EveryWriteOnTheUsersBehalfTellsTheValueTheParameterHolds)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    ToldValues listener (p);

    const auto dragGraph = [&]
    {
        auto& graph = e.envelopePage.getGraph (0);
        const auto g = graph.createGeometry();
        MouseDriver (graph).drag (g.peak, g.peak + juce::Point<float> (7.31f, 0.0f), 3);
    };

    const auto dragResponse = [&]
    {
        const auto plot = e.filterPage.getFilterResponseGraphBounds (0);
        const juce::Point<float> at { plot.getX() + offStep * plot.getWidth(), plot.getY() + (1.0f - offStep) * plot.getHeight() };
        MouseDriver (e.filterPage).drag (at, at + juce::Point<float> (0.37f, -0.21f), 2);
    };

    const auto restoreWithoutDocument = [&]
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        xml->deleteAllChildElementsWithTagName ("HALVANE_STRELL_PRESET");
        xml->setAttribute ("factoryPresetIndex", 17);

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id").startsWith ("filter"))
                child->setAttribute ("value", juce::jlimit (0.0, 1.0, child->getDoubleAttribute ("value") + 0.01237));

        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    };

    // The last category in the box that is not the current preset's: choosing it loads its first preset.
    const auto chooseAnotherCategory = [&]
    {
        for (int i = e.categoryBox.getNumItems(); --i >= 0;)
        {
            if (e.categoryBox.getItemText (i) != p.getCurrentPresetCategory())
            {
                chooseItem (e.categoryBox, e.categoryBox.getItemId (i));
                return;
            }
        }
    };

    const auto everyFactoryPreset = [&]
    {
        for (int i = 0; i < p.getBuiltInFactoryPresetCount(); ++i)
            p.loadFactoryPreset (i);
    };

    const std::pair<const char*, std::function<void()>> actions[] = {
        { "every factory preset", everyFactoryPreset },
        { "stepping in the bar", [&] { clickButton (e.nextPresetButton); } },
        { "a category in the bar", chooseAnotherCategory },
        { "a row of the Presets page", [&] { e.presetsPage.presetList.selectRow (5); } },
        { "RESET", [&] { clickButton (e.resetButton); } },
        { "INSPIRE", [&] { clickButton (e.inspireButton); } },
        { "EVOLVE", [&] { clickButton (e.evolveButton); } },
        { "CURATED VARIATION", [&] { clickButton (e.presetsPage.curatedButton); } },
        { "a random pad", [&] { p.applyPresetData (p.createRandomPadPreset()); } },
        { "a state without a document", restoreWithoutDocument },
        { "an envelope graph drag", dragGraph },
        { "a filter response drag", dragResponse },
        { "a performance mode button", [&] { e.selectPerformanceMode (2); } },
        { "a value off the step", [&] { halvane::setParameterNotifyingHost (*p.getParameterTree().getParameter ("tone"), offStep); } },
    };

    for (const auto& [name, action] : actions)
    {
        SCOPED_TRACE (name);
        listener.told.clear();
        action();
        EXPECT_FALSE (listener.told.empty());

        for (const auto& [index, value] : listener.told)
        {
            const auto* parameter = p.getParameters()[index];
            EXPECT_EQ (value, parameter->getValue()) << parameter->getName (64);
        }
    }
}

// A value that is not a number from the host is first handed on by the framework as it came: a slider would
// stand at NaN and a switch fall to off. The window and the host then see the value the parameter kept,
// whichever thread the NaN came on.
TEST (HostToldValues, AfterANaNTheWindowShowsTheValueKept)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    open.live.setParameter ("tone", 0.25f);
    open.live.setParameter ("reverb", 1.0f);
    pumpMessages();
    ToldValues listener (p);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const std::pair<const char*, std::function<bool()>> shown[] = {
        { "tone", [&] { return e.toneKnob.getSlider().getValue() == 0.25; } },
        { "reverb", [&] { return e.reverbToggle.getToggleState(); } },
    };

    for (const auto& [id, showsKeptValue] : shown)
    {
        auto* parameter = p.getParameterTree().getParameter (id);
        const auto kept = parameter->getValue();

        for (const auto fromAudioThread : { false, true })
        {
            SCOPED_TRACE (juce::String (id) + (fromAudioThread ? " from another thread" : " from the message thread"));
            listener.told.clear();

            {
                // The framework's range checks object to the NaN, here and in the attachments' updates.
                const halvane::test::ScopedFrameworkAssertionsExpected rangeChecks;

                if (fromAudioThread)
                    std::thread ([&] { parameter->setValueNotifyingHost (nan); }).join();
                else
                    parameter->setValueNotifyingHost (nan);

                const auto deadline = juce::Time::getMillisecondCounter() + 5000;
                while (! (listener.told.size() == 1 && listener.told.begin()->second == kept)
                       && juce::Time::getMillisecondCounter() < deadline)
                    if (pumpMessages() == 0)
                        juce::Thread::sleep (5);

                pumpMessages();
            }

            EXPECT_EQ (listener.told[parameter->getParameterIndex()], kept);
            EXPECT_EQ (listener.told.size(), 1u) << "only the parameter sent a NaN is told anything";
            EXPECT_EQ (parameter->getValue(), kept);
            EXPECT_TRUE (showsKeptValue());
        }
    }
}
