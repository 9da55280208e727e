#include "processor/PluginProcessor.h"
#include "processor/library/FactoryBank.h"
#include "processor/preset/PresetDocument.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole factory bank, as a new processor computes it.
void buildFactoryBank (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<halvane::PresetData> presets;
        halvane::factory::buildFactoryBank (presets);
        benchmark::DoNotOptimize (presets.data());
    }

    state.SetItemsProcessed (state.iterations() * halvane::factory::numFactoryPresets);
}
BENCHMARK (buildFactoryBank)->Unit (benchmark::kMicrosecond);

// One preset through every stage.
void makeOneFactoryPreset (benchmark::State& state)
{
    int i = 0;

    for (auto _ : state)
    {
        auto preset = halvane::factory::makeFactoryPreset (i / 20, i % 20);
        benchmark::DoNotOptimize (preset.engineGain);
        i = (i + 1) % halvane::factory::numFactoryPresets;
    }
}
BENCHMARK (makeOneFactoryPreset);

// What a host pays per instance: construction builds the bank, reads the user folder and the
// favourites and applies factory preset 0.
void constructProcessor (benchmark::State& state)
{
    for (auto _ : state)
    {
        HalvaneStrellAudioProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}
BENCHMARK (constructProcessor)->Unit (benchmark::kMillisecond);

// The same beside a crafted 1 MiB file in the user preset folder: a run of name bytes, then 4,097 '='.
void constructBesideCraftedPreset (benchmark::State& state)
{
    const auto file = halvane::PresetLibrary::getUserPresetDirectory().getChildFile ("Crafted.hspreset");
    const auto text = "<HALVANE_STRELL_PRESET " + std::string (1000000, 'n') + std::string (4097, '=') + "/>";
    file.replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        HalvaneStrellAudioProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }

    file.deleteFile();
}
BENCHMARK (constructBesideCraftedPreset)->Unit (benchmark::kMillisecond);

// A host state blob (the framework's binary wrapper) around XML text.
juce::MemoryBlock stateBlob (const std::string& text)
{
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356);
    blob.writeInt ((int) text.size());
    blob.write (text.data(), text.size());
    blob.writeByte (0);
    return blob.getMemoryBlock();
}

void readStateBlob (benchmark::State& state, const juce::MemoryBlock& blob, bool expectRead)
{
    for (auto _ : state)
    {
        const auto xml = halvane::readStateXml (blob.getData(), (int) blob.getSize());

        if ((xml != nullptr) != expectRead)
            state.SkipWithError ("unexpected verdict");

        benchmark::DoNotOptimize (xml.get());
    }

    state.SetBytesProcessed (state.iterations() * (juce::int64) blob.getSize());
}

// A state whose preset document tag holds a run of name bytes, then 4,097 '=': refused unread. Argument: MiB.
void refuseCraftedState (benchmark::State& state)
{
    const auto nameBytes = (size_t) state.range (0) << 20;
    const auto blob = stateBlob ("<STATE><HALVANE_STRELL_PRESET " + std::string (nameBytes, 'n') + std::string (4097, '=') + "/></STATE>");
    readStateBlob (state, blob, false);
}
BENCHMARK (refuseCraftedState)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond);

// Our own state, as a host saves it, for comparison.
void readOwnState (benchmark::State& state)
{
    HalvaneStrellAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    readStateBlob (state, blob, true);
}
BENCHMARK (readOwnState)->Unit (benchmark::kMillisecond);
} // namespace
