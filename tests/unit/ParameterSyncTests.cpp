// The per-block sync: parameters into the edited preset, the structure held under sounding voices,
// and the engine gain's step.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <cmath>

using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
// The sync alone, as the top of a block runs it. Rendering is left out so that the voices marked
// busy here stay busy, and the renderer's own engine-gain steps do not mix in.
void runBlock (HalvaneStrellAudioProcessor& processor)
{
    // Held for the whole sync, so code that takes the same lock cannot change the processor
    // halfway through.
    const juce::ScopedLock lock (processor.getCallbackLock());
    Access::syncCurrentPadFromLiveParameters (processor);
}

// Keeps a voice busy: a held note for the real engine, and the voice's flags set directly as well.
void makeVoiceBusy (HalvaneStrellAudioProcessor& processor, bool active, bool pendingStart)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processLocked (processor, buffer, midi);
    {
        // The flags are written after the block has been processed, so rendering that block cannot
        // alter them.
        auto& busy = Access::engine (processor).voices().voice (31);
        busy.active = active;
        busy.pendingStart = pendingStart;
    }
}

void silenceVoices (HalvaneStrellAudioProcessor& processor)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.panicPadVoices();
}

float choicePosition (HalvaneStrellAudioProcessor& processor, const char* id, int index)
{
    // Parameters are set by position, so the index is converted first; in a list of n choices,
    // index i sits at i / (n - 1).
    return processor.getParameterTree().getParameter (id)->convertTo0to1 ((float) index);
}

using PresetData = HalvaneStrellAudioProcessor::PresetData;

// One setting to move: both ends are 0 to 1 positions, not the values the preset stores. The
// reader is a plain function pointer, so the lambdas given to it must not capture anything. It
// returns every type as a float, so whole numbers and switches can share one comparison.
struct Change
{
    const char* id;
    float from, to;
    float (*read) (const PresetData&);
};
} // namespace

TEST (ParameterSync, StructureWaitsWhileAVoiceIsBusyAndEverythingElseFollows)
{
    // Exactly these eleven settings are held under a sounding voice.
    const Change held[] = {
        { "osc1Wave", 0.0f, 0.5f, [] (const PresetData& p) { return (float) p.osc1Wave; } },
        { "osc2Wave", 0.5f, 1.0f, [] (const PresetData& p) { return (float) p.osc2Wave; } },
        { "filter1Mode", 0.0f, 1.0f, [] (const PresetData& p) { return (float) p.filter1Mode; } },
        { "filter1Model", 0.0f, 1.0f, [] (const PresetData& p) { return (float) p.filter1Model; } },
        { "filter1Slope", 1.0f, 0.0f, [] (const PresetData& p) { return (float) p.filter1Slope; } },
        { "filterRouting", 0.0f, 1.0f, [] (const PresetData& p) { return (float) p.filterRouting; } },
        { "filter2Mode", 0.0f, 1.0f, [] (const PresetData& p) { return (float) p.filter2Mode; } },
        { "filter2Model", 0.0f, 0.5f, [] (const PresetData& p) { return (float) p.filter2Model; } },
        { "filter2Slope", 0.0f, 1.0f, [] (const PresetData& p) { return (float) p.filter2Slope; } },
        { "unisonVoices", 0.2f, 1.0f, [] (const PresetData& p) { return (float) p.unisonVoices; } },
        { "unisonRandomPhaseEnabled", 1.0f, 0.0f, [] (const PresetData& p) { return p.unisonRandomPhaseEnabled ? 1.0f : 0.0f; } },
    };

    // Neighbours of the held settings that change at once.
    const Change followed[] = {
        { "osc1Coarse", 0.5f, 1.0f, [] (const PresetData& p) { return (float) p.osc1Coarse; } },
        { "osc2Coarse", 0.5f, 0.0f, [] (const PresetData& p) { return (float) p.osc2Coarse; } },
        { "unisonSpread", 0.2f, 1.0f, [] (const PresetData& p) { return p.unisonSpread; } },
        { "filter1Enabled", 1.0f, 0.0f, [] (const PresetData& p) { return p.filter1Enabled ? 1.0f : 0.0f; } },
        { "filter2Enabled", 0.0f, 1.0f, [] (const PresetData& p) { return p.filter2Enabled ? 1.0f : 0.0f; } },
        { "filterEnvEnabled", 1.0f, 0.0f, [] (const PresetData& p) { return p.filterEnvEnabled ? 1.0f : 0.0f; } },
        { "filterBalance", 0.5f, 0.9f, [] (const PresetData& p) { return p.filterBalance; } },
        { "performanceMode", 1.0f / 3.0f, 0.0f, [] (const PresetData& p) { return (float) p.performanceMode; } },
        { "filter1Cutoff", 0.5f, 0.1f, [] (const PresetData& p) { return p.filter1Cutoff; } },
    };

    // Busy means active (sounding or fading out) or waiting to start a stolen note.
    const std::pair<bool, bool> busyStates[] = { { true, false }, { false, true }, { true, true } };

    for (const auto& [active, pending] : busyStates)
    {
        // A new processor for each state, so nothing held or pending carries over from the state
        // before.
        auto processor = makePreparedProcessor();
        auto setAll = [&] (bool moved)
        {
            for (const auto& c : held)
                setParameter (*processor, c.id, moved ? c.to : c.from);
            for (const auto& c : followed)
                setParameter (*processor, c.id, moved ? c.to : c.from);
        };

        // The starting values must be set before the voice is made busy: the block run there syncs
        // them while every voice is still free. Set afterwards, the held ones would not arrive.
        setAll (false);
        makeVoiceBusy (*processor, active, pending);
        // A copy, not a reference, because the syncs below change the pad in place.
        const auto before = Access::currentPad (*processor);
        setAll (true);

        // What the pad would become with nothing held: the starting pad with all the live
        // parameters applied on top.
        PresetData expected (before);
        halvane::applyLiveParameterValues (expected, Access::liveParameterSources (*processor));

        // Three blocks, to show that the hold lasts as long as the voice is busy and not just for
        // one sync.
        for (int block = 0; block < 3; ++block)
            runBlock (*processor);

        const auto& pad = Access::currentPad (*processor);

        for (const auto& c : held)
        {
            EXPECT_EQ (c.read (pad), c.read (before)) << c.id << " is held";
            // Guards the check above: if both positions gave the same stored value, an unchanged
            // field would prove nothing about the hold.
            EXPECT_NE (c.read (expected), c.read (before)) << c.id << ": the test moves it";
        }

        for (const auto& c : followed)
        {
            EXPECT_EQ (c.read (pad), c.read (expected)) << c.id << " follows";
            EXPECT_NE (c.read (expected), c.read (before)) << c.id << ": the test moves it";
        }

        // A capture already shows the new structure, since it reads the parameters itself.
        EXPECT_EQ (processor->captureCurrentPresetData().osc1Wave, 2);

        // The first block with no busy voice takes every pending change at once.
        silenceVoices (*processor);
        // Silencing the voices does not move the settings by itself; the sync that follows finds
        // no busy voice and applies them.
        runBlock (*processor);

        for (const auto& c : held)
            EXPECT_EQ (c.read (Access::currentPad (*processor)), c.read (expected)) << c.id << " lands";
    }
}

TEST (ParameterSync, ChoiceChangedUnderAVoiceLandsWithTheFirstFreeBlock)
{
    auto processor = makePreparedProcessor();
    setParameter (*processor, "filter2Mode", 0.0f);
    makeVoiceBusy (*processor, true, false);
    runBlock (*processor);
    EXPECT_EQ (Access::currentPad (*processor).filter2Mode, 0);

    // Index 3 is asked for while the voice sounds and must never reach the pad.
    setParameter (*processor, "filter2Mode", choicePosition (*processor, "filter2Mode", 3));
    for (int i = 0; i < 20; ++i)
        runBlock (*processor);
    EXPECT_EQ (Access::currentPad (*processor).filter2Mode, 0);

    // Changed again before the voice is freed. The sync reads the parameters as they are and keeps
    // no queue of changes, so the pad goes from 0 straight to 2.
    setParameter (*processor, "filter2Mode", choicePosition (*processor, "filter2Mode", 2));
    silenceVoices (*processor);
    runBlock (*processor);
    EXPECT_EQ (Access::currentPad (*processor).filter2Mode, 2) << "the latest value, not the first one";
}

TEST (ParameterSync, EngineGainInUseMovesASmallStepPerBlock)
{
    // The sync alone: the renderer moves the gain per sample besides, while voices sound.
    auto processor = makePreparedProcessor();
    setParameter (*processor, "engineGain", 1.0f); // engine gain 2
    Access::engine (*processor).voices().renderer().engineGainInUse = 0.78f;

    // Kept to the end of the test, since the sync is called directly here and not through
    // runBlock.
    const juce::ScopedLock lock (processor->getCallbackLock());
    Access::syncCurrentPadFromLiveParameters (*processor);
    // Each sync covers 0.0015 of the remaining distance: 0.78 + 0.0015 * (2 - 0.78) = 0.78183.
    EXPECT_NEAR (Access::engine (*processor).voices().renderer().engineGainInUse, 0.78183f, 1.0e-6f);

    // The step is per block, busy or not.
    {
        // A busy voice holds back structure only; the gain must keep moving at the same rate.
        auto& busy = Access::engine (*processor).voices().voice (12);
        busy.active = true;
        busy.pendingStart = false;
    }
    // Counts from 1 because one sync has already run above, which makes 200 steps in all.
    for (int n = 1; n < 200; ++n)
        Access::syncCurrentPadFromLiveParameters (*processor);

    // Every step leaves 0.9985 of the gap, so 200 steps leave about 0.74 of it. The gap shrinks
    // from 1.22 to about 0.90, which puts the gain near 1.10, still well short of 2.
    EXPECT_NEAR (2.0f - Access::engine (*processor).voices().renderer().engineGainInUse, (2.0f - 0.78f) * std::pow (1.0f - 0.0015f, 200.0f),
                 1.0e-4f);
}

TEST (ParameterSync, RecordFollowsTheParametersEveryBlock)
{
    auto processor = makePreparedProcessor();
    juce::Random random (5);

    for (int block = 0; block < 20; ++block)
    {
        // Around a tenth of the parameters move per block, so each sync meets a mix of changed and
        // unchanged ones. The fixed seed makes a failure repeatable.
        for (auto* parameter : processor->getParameters())
            if (random.nextInt (10) == 0)
                parameter->setValueNotifyingHost (parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());

        runBlock (*processor);

        // Applying the parameters again to the synced pad must change nothing, which shows that
        // the sync left none of these fields behind.
        PresetData expected (Access::currentPad (*processor));
        halvane::applyLiveParameterValues (expected, Access::liveParameterSources (*processor));
        const auto capture = processor->captureCurrentPresetData();
        EXPECT_EQ (Access::currentPad (*processor).filter1Cutoff, expected.filter1Cutoff);
        EXPECT_EQ (Access::currentPad (*processor).lfo2Depth, expected.lfo2Depth);
        EXPECT_EQ (Access::currentPad (*processor).matrixAmount, expected.matrixAmount);
        // No voice sounds in this test, so the unison count, one of the held settings, must follow
        // in the same block too.
        EXPECT_EQ (Access::currentPad (*processor).unisonVoices, capture.unisonVoices);
        EXPECT_EQ (Access::currentPad (*processor).performanceMode, capture.performanceMode);
    }
}

TEST (ParameterSync, OnlyTheElevenStructuralFieldsAreHeld)
{
    // These keys must match the keys of the preset field table exactly. A held field missing from
    // the list would be expected to follow and would fail.
    const juce::StringArray heldKeys { "osc1Wave",
                                       "osc2Wave",
                                       "filter1Mode",
                                       "filter1Model",
                                       "filter1Slope",
                                       "filterRouting",
                                       "filter2Mode",
                                       "filter2Model",
                                       "filter2Slope",
                                       "unisonVoices",
                                       "unisonRandomPhaseEnabled" };
    auto processor = makePreparedProcessor();
    juce::Random random (17);

    for (int round = 0; round < 5; ++round)
    {
        // All voices are free when this block begins, so its sync first brings in everything the
        // previous round left pending; the copy taken next is therefore complete.
        makeVoiceBusy (*processor, true, false);
        const auto before = Access::currentPad (*processor);

        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());

        auto expected = before;
        halvane::applyLiveParameterValues (expected, Access::liveParameterSources (*processor));
        runBlock (*processor);
        // Both are plain mutable copies, so the choice of source below can refer to either record
        // as the same type.
        auto pad = Access::currentPad (*processor);
        auto old = before;

        // Walks the whole table instead of a list of names, so a field added to it later is
        // expected to follow at once unless its key is put among the held ones.
        for (const auto& field : halvane::presetFieldTable())
        {
            auto& source = heldKeys.contains (field.key) ? old : expected;

            // The pointer that is set tells the field's type; an entry with none of the three is
            // passed over.
            if (field.floatRef != nullptr)
            {
                EXPECT_EQ (*field.floatRef (pad), *field.floatRef (source)) << field.key;
            }
            else if (field.intRef != nullptr)
            {
                EXPECT_EQ (*field.intRef (pad), *field.intRef (source)) << field.key;
            }
            else if (field.boolRef != nullptr)
            {
                EXPECT_EQ (*field.boolRef (pad), *field.boolRef (source)) << field.key;
            }
        }

        // Checked by name as well, so the check does not depend on the table having an entry for
        // it.
        EXPECT_EQ (pad.performanceMode, expected.performanceMode);
        // Frees the voices, so the first sync of the next round can take the held values.
        silenceVoices (*processor);
    }
}
