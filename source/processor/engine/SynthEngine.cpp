/*
 * Joins the voice engine, the effects chain and the modulation matrix into one instrument. A block
 * is cut at its MIDI events; each piece first updates the matrix and then renders voices with the
 * result, and the effects run once over the finished block. The sample rate is kept here because
 * the matrix receives it with each update.
 */
#include "processor/engine/SynthEngine.h"
#include "processor/engine/BlockSplitter.h"

namespace halvane
{
void SynthEngine::prepare (double newSampleRate, int maxBlock, int numOutputChannels, const PresetData& currentPad)
{
    sampleRate = newSampleRate;
    voiceEngine.prepare (newSampleRate, maxBlock, currentPad);
    effectsChain.prepare (newSampleRate, maxBlock, numOutputChannels, currentPad);
    modulationMatrix.reset();
}

void SynthEngine::releaseResources() noexcept
{
    voiceEngine.releaseResources();
    effectsChain.releaseResources();
    modulationMatrix.reset();
}

void SynthEngine::takePreset (const PresetData& record) noexcept { voiceEngine.takePreset (record); }

void SynthEngine::syncHalvaneEngineFromPad (const PresetData& currentPad, const kernels::EnvelopeSettings& ampSettings,
                                            const kernels::EnvelopeSettings& filterSettings) noexcept
{
    effectsChain.syncFromPreset (currentPad);
    voiceEngine.syncHalvaneEngineFromPad (currentPad, ampSettings, filterSettings);
}

// Unlike prepare, this leaves the matrix's state alone.
void SynthEngine::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    voiceEngine.setSampleRate (newSampleRate);
    effectsChain.setSampleRate (newSampleRate);
}

//==============================================================================
void SynthEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const PresetData& currentPad) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    splitBlockAtEvents (
        midi, buffer.getNumSamples(), numChannels,
        [&] (int start, int end)
        {
            // The view refers to the block's own samples from start onward, so voices write
            // straight into buffer and nothing is copied back.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, start, end - start);
            renderSegment (view, currentPad);
        },
        [&] (const juce::MidiMessageMetadata& event)
        { handleMidiMessage (juce::MidiMessage (event.data, event.numBytes, (double) event.samplePosition), currentPad); });

    // The effects come after the last segment and use the effect sums as they stand at that point,
    // one set for the whole block.
    effectsChain.processPadEffects (buffer, currentPad, modulationMatrix.getEffectSums());
}

void SynthEngine::renderSegment (juce::AudioBuffer<float>& segment, const PresetData& currentPad) noexcept
{
    const auto& controllers = voiceEngine.controllers();
    // The matrix has to be updated before the voices render, or they would play this segment with
    // the previous one's modulation. The segment's length and the sample rate tell it how much
    // time passes.
    modulationMatrix.updateModulationTelemetry (currentPad, controllers.modWheel, controllers.aftertouch, voiceEngine.anyVoiceBusy(),
                                                segment.getNumSamples(), sampleRate);
    voiceEngine.renderPadVoices (segment, currentPad, modulationMatrix);
}

void SynthEngine::handleMidiMessage (const juce::MidiMessage& message, const PresetData& currentPad) noexcept
{
    // All sound off reaches beyond the voices.
    if (message.isController() && message.getControllerNumber() == 120)
    {
        panicPadVoices (currentPad);
        return;
    }

    // The event sees the voice sums last computed, since the next update comes with the next
    // segment.
    voiceEngine.handleMidiMessage (message, currentPad, modulationMatrix.getVoiceSums());
}

// Clearing the voices alone would leave the effects chain and the modulation holding what they had
// built up, so all three are reset together.
void SynthEngine::panicPadVoices (const PresetData& currentPad) noexcept
{
    voiceEngine.panicPadVoices (currentPad);
    modulationMatrix.resetSources();
    effectsChain.reset();
    modulationMatrix.reset();
}
} // namespace halvane
