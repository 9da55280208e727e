// Speed of the preset record mapping: the per-block sync on the audio thread, and the message-thread
// conversions that presets and host states go through.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/ProcessorTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
using Access = HalvaneProcessorTestAccess;

std::unique_ptr<HalvaneStrellAudioProcessor> makeProcessor()
{
    auto processor = std::make_unique<HalvaneStrellAudioProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

// One block's read of all parameters into the edited preset, with a few parameters moving as under
// automation.
void perBlockSync (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    int block = 0;

    for (auto _ : state)
    {
        parameters[(block * 7) % parameters.size()]->setValue ((float) (block % 10) / 10.0f);
        Access::syncCurrentPadFromLiveParameters (*processor);
        benchmark::DoNotOptimize (Access::currentPad (*processor).filter1Cutoff);
        ++block;
    }
}

void presetDocumentWriteAndRead (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto record = processor->captureCurrentPresetData();

    for (auto _ : state)
    {
        const auto text = processor->presetDataToValueTree (record).toXmlString();
        const auto xml = halvane::parseBoundedXml (text);
        auto read = processor->valueTreeToPresetData (juce::ValueTree::fromXml (*xml));
        benchmark::DoNotOptimize (read.seed);
    }
}

void hostStateSaveAndRestore (benchmark::State& state)
{
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
}

void applyPreset (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto record = processor->captureCurrentPresetData();

    for (auto _ : state)
        processor->applyPresetData (record);
}
} // namespace

BENCHMARK (perBlockSync);
BENCHMARK (presetDocumentWriteAndRead)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostStateSaveAndRestore)->Unit (benchmark::kMicrosecond);
BENCHMARK (applyPreset)->Unit (benchmark::kMicrosecond);
