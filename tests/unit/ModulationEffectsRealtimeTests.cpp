/*
 * Drives the modulation matrix and the effects with a dense patch in four performance modes and
 * counts the allocations made while audio is processed. One test calls the matrix, preset
 * smoothing and effects directly; the other sends MIDI through a whole processor. Both start from
 * busyPatch, open a ScopedRealtimeCheck just before the processing calls and add its counts to a
 * total for the mode. Finite output is asserted block by block, but the totals are judged only
 * after every mode has run.
 */
#include "processor/engine/EffectsChain.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PresetSmoothing.h"
#include "support/ProcessorTestAccess.h"
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"

#include <cmath>

using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
// Every matrix source on a slot, targets of every kind, every source and effect stage switched on.
halvane::PresetData busyPatch (int mode)
{
    halvane::PresetData pad;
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
    const int targets[halvane::numMatrixSlots] = { 1, 4, 10, 11, 12, 63, 112, 114, 137, 107, 177, 129 };

    for (int i = 0; i < halvane::numMatrixSlots; ++i)
    {
        pad.matrixEnabled[(size_t) i] = true;
        // Sources start at 1 and wrap before the count is reached, so no slot gets source 0, which
        // is "off" and would leave the slot idle.
        pad.matrixSource[(size_t) i] = 1 + i % (halvane::numModulationSources - 1);
        pad.matrixTarget[(size_t) i] = targets[i];
        pad.matrixAmount[(size_t) i] = (i % 2 == 0 ? 0.7f : -0.6f);
    }

    return pad;
}

void fillSignal (juce::AudioBuffer<float>& buffer, int block)
{
    // The sine's index is block * length + i, so neighbouring blocks of one length join smoothly,
    // while a change of length makes a jump.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (block * buffer.getNumSamples() + i)));
}

} // namespace

TEST (RealtimeSafety, MatrixAndEffectsAllocateNothingInAnyPerformanceMode)
{
    // Kept until the loop ends, because the skip below leaves the test at once and would otherwise
    // cut the later modes short.
    std::vector<RealtimeCounts> totals;

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);

        // Prepared for 256 samples, then fed longer blocks too, as some hosts do. A voice sounds.
        const auto currentPad = busyPatch (mode);
        auto audioPad = currentPad; // as applying a preset leaves it
        halvane::ModulationMatrix matrix;
        halvane::EffectsChain effects;
        effects.prepare (48000.0, 256, 2, currentPad);
        effects.syncFromPreset (currentPad);
        const auto modWheel = 0.8f, aftertouch = 0.4f;

        juce::AudioBuffer<float> stereo (2, 1024), mono (1, 1024);
        RealtimeCounts total;
        float ledSum = 0.0f;
        // Built before counting starts, since making a juce::String can allocate.
        const juce::String ledId ("filter2Cutoff");

        for (int block = 0; block < 300; ++block)
        {
            // Lengths repeat every three blocks and mono every seven, so both layouts meet both
            // lengths: block 6 is mono with 1024 samples, block 13 mono with 256.
            const auto length = block % 3 == 0 ? 1024 : 256;
            auto& buffer = block % 7 == 6 ? mono : stereo;
            // The last argument keeps the storage reserved for 1024 samples, so a resize only
            // changes the visible length.
            buffer.setSize (buffer.getNumChannels(), length, false, false, true);
            fillSignal (buffer, block);

            ScopedRealtimeCheck check;

            // Three segments, as MIDI events would split the block.
            for (const auto segment : { length / 4, length / 2, length - length / 4 - length / 2 })
            {
                matrix.updateModulationTelemetry (currentPad, modWheel, aftertouch, true, segment, 48000.0);

                // Built from the unmodulated preset in each segment, so offsets do not pile up;
                // audioPad is what carries over.
                const auto target = halvane::makeModulatedCopy (currentPad, matrix.getVoiceSums());
                halvane::smoothPresetDataForAudio (audioPad, target, 0.04f, 0.03f, 0.035f, 0.03f);
            }

            // Runs once for the whole block, with the effect sums left by its last segment.
            effects.processPadEffects (buffer, currentPad, matrix.getEffectSums());
            ledSum += matrix.getModulationLedAmountForParameter (ledId);

            total += check.counts();
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        }

        EXPECT_TRUE (std::isfinite (ledSum));
        EXPECT_GT (matrix.state().numActiveTargets, 0) << "the matrix was busy";
        totals.push_back (total);
    }

    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds; every path ran for memory errors";

    for (size_t mode = 0; mode < totals.size(); ++mode)
        EXPECT_TRUE (totals[mode].isClean()) << "mode " << mode << ": " << totals[mode].describe();
}

TEST (RealtimeSafety, FullBlocksWithABusyMatrixAndEveryEffectAllocateNothing)
{
    std::vector<RealtimeCounts> totals;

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

            // Values are normalised to 0..1. Mode 2 becomes 0.667. A source or target lands
            // between 0.1 and 0.9: an id of 13 characters ending in "Source" gives 13 % 9 + 1 = 5,
            // so 0.5. The choice test comes last, so the ids named above it keep their own values.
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

        Access::currentPad (*processor) = busyPatch (mode);
        // The audio-side copy starts equal to the edited preset, as audioPad does in the test
        // above.
        Access::engine (*processor).voices().audioSidePreset() = Access::currentPad (*processor);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        RealtimeCounts total;

        for (int block = 0; block < 200; ++block)
        {
            midi.clear();
            // Five notes start in every tenth block and are released eight blocks later. Their
            // offsets differ (336, 385, 420, 448 and 469 for the starts), so events split one
            // block in many places.
            if (block % 10 == 0)
                for (const auto note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (note * 7) % 512);
            if (block % 10 == 8)
                for (const auto note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), (note * 3) % 512);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 100);
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 3) % 128), 300);

            // Taken before counting starts, and held around processBlock as a plugin host's
            // wrapper does.
            const juce::ScopedLock lock (processor->getCallbackLock());
            ScopedRealtimeCheck check;
            processor->processBlock (buffer, midi);
            total += check.counts();
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        }

        totals.push_back (total);
    }

    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds; every path ran for memory errors";

    for (size_t mode = 0; mode < totals.size(); ++mode)
        EXPECT_TRUE (totals[mode].isClean()) << "mode " << mode << ": " << totals[mode].describe();
}
