#include "processor/PluginProcessor.h"
#include "processor/library/FactoryBank.h"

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
} // namespace
