// Writes the state a host would save for an instance playing one factory preset:
//   halvane_factory_preset_state <preset index> <output file>
// The host tests restore it as a session saved on that preset.

#include "processor/PluginProcessor.h"
#include "support/TestSupport.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <preset index> <output file>\n", argv[0]);
        return 2;
    }

    const auto home = halvane::test::makeTemporaryHome();
    auto ok = false;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        HalvaneStrellAudioProcessor processor;
        const auto index = juce::String (argv[1]).getIntValue();

        if (index > 0 && index < processor.getBuiltInFactoryPresetCount())
        {
            processor.loadFactoryPreset (index);
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            ok = juce::File (juce::String (argv[2])).replaceWithData (state.getData(), state.getSize());
        }
    }

    halvane::test::removeTemporaryHome (home);
    return ok ? 0 : 1;
}
