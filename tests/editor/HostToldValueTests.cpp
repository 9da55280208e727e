// What the host is told on the user's behalf is what the parameter then holds. A parameter snaps what it
// is given to its step, while the host keeps the value it was told: a factory preset's computed shades
// and a pointer's fractions are off the step, and the host would show and store them.

#include "editor/support/EditorFixture.h"
#include "editor/support/EditorHarness.h"
#include "processor/plugin/ParameterLayout.h"

#include <functional>
#include <map>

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
