#include "support/ProcessorTestAccess.h"
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"
#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/PresetSmoothing.h"

#include <cmath>

using namespace halvane::test;
using A = HalvaneProcessorTestAccess;
using P = HalvaneStrellAudioProcessor;

namespace
{
// Every matrix source on a slot, targets of every kind, every source and effect stage switched on.
P::PresetData busyPatch (int mode)
{
    P::PresetData pad;
    pad.performanceMode = mode;
    pad.lfo1Enabled = pad.lfo2Enabled = pad.lfo3Enabled = true;
    pad.rnd1Enabled = pad.rnd2Enabled = true;
    pad.lfo1Depth = pad.lfo2Depth = pad.lfo3Depth = pad.rnd1Depth = pad.rnd2Depth = 0.8f;
    pad.lfo1Rate = 7.0f;
    pad.lfo2Rate = 3.0f;
    pad.lfo3Rate = 11.0f;
    pad.rnd1Rate = 12.0f;
    pad.rnd2Rate = 9.0f;
    pad.lfo2Shape = 3;
    pad.lfo3Shape = 1;
    pad.chorus = pad.ensemble = pad.dimension = pad.reverb = pad.delayEnabled = true;
    pad.chorusAmount = pad.ensembleAmount = pad.dimensionAmount = 0.9f;
    pad.delayFeedback = 0.78f;
    pad.delayTime = 0.07f;
    pad.delayType = 2;
    pad.reverbType = 1;

    // Core targets, linear, logarithmic, coarse, envelope and motion-envelope targets.
    const int targets[P::numMatrixSlots] = { 1, 4, 10, 11, 12, 63, 112, 114, 137, 107, 177, 129 };

    for (int i = 0; i < P::numMatrixSlots; ++i)
    {
        pad.matrixEnabled[(size_t) i] = true;
        pad.matrixSource[(size_t) i] = 1 + i % (P::numModulationSources - 1);
        pad.matrixTarget[(size_t) i] = targets[i];
        pad.matrixAmount[(size_t) i] = (i % 2 == 0 ? 0.7f : -0.6f);
    }

    return pad;
}

void fillSignal (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (block * buffer.getNumSamples() + i)));
}

void addCounts (RealtimeCounts& total, const RealtimeCounts& counts)
{
    total.allocations += counts.allocations;
    total.deallocations += counts.deallocations;
    total.mutexLocks += counts.mutexLocks;
    total.fileOpens += counts.fileOpens;
}
} // namespace

TEST (RealtimeSafety, MatrixAndEffectsAllocateNothingInAnyPerformanceMode)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);

        // Prepared for 256 samples, then fed longer blocks too, as some hosts do.
        auto processor = makePreparedProcessor (48000.0, 256);
        A::currentPad (*processor) = busyPatch (mode);
        A::audioPad (*processor) = A::currentPad (*processor);   // as applying a preset leaves them
        A::setVoiceActive (*processor, 3, true);
        A::setModWheel (*processor, 0.8f);
        A::setAftertouch (*processor, 0.4f);

        juce::AudioBuffer<float> stereo (2, 1024), mono (1, 1024);
        auto& audioPad = A::audioPad (*processor);
        RealtimeCounts total;
        float ledSum = 0.0f;
        const juce::String ledId ("filter2Cutoff");

        for (int block = 0; block < 300; ++block)
        {
            const auto length = block % 3 == 0 ? 1024 : 256;
            auto& buffer = block % 7 == 6 ? mono : stereo;
            buffer.setSize (buffer.getNumChannels(), length, false, false, true);
            fillSignal (buffer, block);

            ScopedRealtimeCheck check;

            // Three segments, as MIDI events would split the block.
            for (const auto segment : { length / 4, length / 2, length - length / 4 - length / 2 })
            {
                A::updateModulationTelemetry (*processor, segment);

                auto target = A::currentPad (*processor);
                halvane::applyExpandedMatrixTargetModulation (target, A::sumsForVoices (*processor));
                halvane::applyPerformanceCpuPolicyToPad (target);
                halvane::smoothPresetDataForAudio (audioPad, target, 0.04f, 0.03f, 0.035f, 0.03f);
            }

            A::processPadEffects (*processor, buffer);
            ledSum += processor->getModulationLedAmountForParameter (ledId);

            addCounts (total, check.counts());
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        }

        // Sanitizer builds count nothing, but still run every path for memory errors.
        if (realtimeCountingAvailable())
        {
            EXPECT_TRUE (total.isClean()) << total.describe();
        }
        EXPECT_TRUE (std::isfinite (ledSum));
        EXPECT_FALSE (A::activeModulationTargets (*processor).empty()) << "the matrix was busy";
    }
}

TEST (RealtimeSafety, FullBlocksWithABusyMatrixAndEveryEffectAllocateNothing)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        auto processor = makePreparedProcessor (48000.0, 512);

        // Through the parameters, as a host sets them, and straight into the edited record too.
        for (auto* parameter : processor->getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            if (withId == nullptr)
                continue;

            const auto id = withId->paramID;
            auto value = 0.8f;

            if (id == "performanceMode")
                value = (float) mode / 3.0f;
            else if (id == "cpuSaver")
                value = mode >= 2 ? 1.0f : 0.0f;
            else if (id == "output")
                value = 0.7f;
            else if (id.endsWith ("Source") || id.endsWith ("Target"))
                value = (float) ((id.getTrailingIntValue() + id.length()) % 9 + 1) / 10.0f;
            else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                value = choice->convertTo0to1 (0.0f);

            parameter->setValueNotifyingHost (value);
        }

        A::currentPad (*processor) = busyPatch (mode);
        A::audioPad (*processor) = A::currentPad (*processor);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        RealtimeCounts total;

        for (int block = 0; block < 200; ++block)
        {
            midi.clear();
            if (block % 10 == 0)
                for (const auto note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (note * 7) % 512);
            if (block % 10 == 8)
                for (const auto note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), (note * 3) % 512);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 100);
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 3) % 128), 300);

            const juce::ScopedLock lock (processor->getCallbackLock());
            ScopedRealtimeCheck check;
            processor->processBlock (buffer, midi);
            addCounts (total, check.counts());
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        }

        // Sanitizer builds count nothing, but still run every path for memory errors.
        if (realtimeCountingAvailable())
        {
            EXPECT_TRUE (total.isClean()) << total.describe();
        }
    }
}
