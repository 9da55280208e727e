// Applying a preset record to the parameters and engine, and capturing the current preset.

#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/PresetSmoothing.h"
#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/PresetRecordCompare.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace halvane;
using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Reads the parameter in its own units, which need not be 0 to 1: filter1Cutoff gives a position,
// but matrix6Source gives the choice index, 11 in a case below.
float raw (HalvaneStrellAudioProcessor& p, const char* id) { return p.getParameterTree().getRawParameterValue (id)->load(); }

// Maps a host index back to its ID. A parameter without an ID gives an empty string, which then
// shows up as a mismatch in the comparison.
juce::String parameterId (juce::AudioProcessor& processor, int index)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
        return withId->paramID;

    return {};
}

// The order in which the host is told about the written parameters, transcribed group by group.
std::vector<juce::String> expectedWriteOrder()
{
    std::vector<juce::String> ids;
    auto add = [&ids] (std::initializer_list<const char*> list)
    {
        for (auto* id : list)
            ids.emplace_back (id);
    };
    auto addEach = [&ids] (const juce::String& prefix, std::initializer_list<const char*> suffixes)
    {
        for (auto* suffix : suffixes)
            ids.push_back (prefix + suffix);
    };

    add ({ "halvane", "drift", "tone", "motion", "depth", "width", "space", "air", "warmth" });
    add ({ "attack", "decay", "sustain", "release" });
    add ({ "chorusAmount", "ensembleAmount", "dimensionAmount", "reverbAmount", "sparkleAmount", "glowAmount" });
    // Goes through the six osc1 entries before osc2. The pulse-width entries form a second pass
    // after oscMix, so the two loops can't be merged.
    for (auto* osc : { "osc1", "osc2" })
        addEach (osc, { "Wave", "Coarse", "Fine", "Level", "Shape", "Drift" });
    add ({ "oscMix" });
    for (auto* osc : { "osc1", "osc2" })
        addEach (osc, { "PulseWidth", "PwmDepth", "PwmEnabled" });
    add ({ "engineGain", "glideEnabled", "glideTime", "unisonVoices", "unisonSpread", "unisonPhase", "unisonRandomPhaseEnabled",
           "voiceVariation", "envAmpCurve", "envAmpVelocity" });
    for (auto* env : { "envGesture", "envBody", "envSpectral" })
        addEach (env, { "Attack", "Decay", "Sustain", "Release", "Amount", "Velocity" });
    add ({ "softClipEnabled" });
    add ({ "filter1Enabled", "filterEnvEnabled", "filter1Cutoff", "filter1Resonance", "filter1Drive", "filter1KeyTrack", "filter1EnvAmount",
           "filter1Velocity", "filter1Mode", "filter1Model", "filter1Slope" });
    add ({ "filter2Enabled", "filter2Cutoff", "filter2Resonance", "filter2Drive", "filter2KeyTrack", "filter2EnvAmount", "filterBalance",
           "filter2Mode", "filter2Model", "filter2Slope", "filterRouting" });
    addEach ("filterEnv", { "Attack", "Decay", "Sustain", "Release", "Curve", "Velocity" });
    add ({ "filterFormantShift", "filterAirDamping", "filterLowFocus", "filterHarmonicTracking", "filterStereo", "filterMotion" });
    add ({ "whiteNoiseMix", "pinkNoiseMix", "noiseColor", "noiseFilterCutoff" });
    addEach ("wind", { "Amount", "Color", "Motion", "Width" });
    addEach ("sub", { "Amount", "Shape", "Focus", "Follow" });
    addEach ("shimmer", { "Amount", "Tune", "Color", "Motion" });
    addEach ("texture", { "Amount", "Color", "Motion", "Stereo" });
    add ({ "auraCharacter", "auraAmount", "auraMorph", "auraRate" });
    add ({ "harmonicGlowAmount", "harmonicTilt", "glowWarmth", "glowBloom", "glowMix", "sparkleColor", "sparkleMotion", "sparkleMix" });
    add ({ "airTextureAmount", "airTextureColor", "airEnvAmount", "airEnvRate", "auraEnvAmount", "auraEnvRate" });
    for (int n = 1; n <= 4; ++n)
        addEach ("modEnv" + juce::String (n), { "Enabled", "Attack", "Decay", "Sustain", "Release", "Curve", "Velocity" });
    // IDs count from 1 while the record's arrays count from 0, so matrix1 to matrix12 stand for
    // indexes 0 to 11. This loop alone adds 12 x 4 = 48 entries.
    for (int n = 1; n <= 12; ++n)
        addEach ("matrix" + juce::String (n), { "Enabled", "Source", "Target", "Amount" });
    add ({ "internalMotion1", "internalMotion2", "internalMotion3", "slowDriftAmount" });
    for (int n = 1; n <= 3; ++n)
        addEach ("lfo" + juce::String (n), { "Enabled", "Rate", "Depth", "Shape", "Phase", "Smooth", "Bend", "Bias" });
    for (int n = 1; n <= 2; ++n)
        addEach ("rnd" + juce::String (n), { "Enabled", "Rate", "Depth", "Smooth", "Bias" });
    add ({ "delayEnabled" });
    add ({ "chorusRate", "chorusDepth", "chorusMix", "ensembleRate", "ensembleDepth", "ensembleSpread", "ensembleMix", "dimensionRate",
           "dimensionDepth", "dimensionSpread", "dimensionTone", "dimensionMix" });
    add ({ "delayType", "delayTime", "delayFeedback", "delayMix", "reverbType", "reverbSize", "reverbDamp", "reverbMix" });
    add ({ "chorus", "ensemble", "dimension", "reverb", "sparkleGlowEnabled" });
    return ids;
}

// Keeps indexes in the order of notification, repeats included, so a parameter written twice makes
// the list too long instead of going unnoticed.
struct ParameterChangeLog final : juce::AudioProcessorListener
{
    std::vector<int> indexes;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indexes.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Sets every parameter to a different position, as a session would leave them.
void scrambleParameters (HalvaneStrellAudioProcessor& processor, juce::Random& random)
{
    // Switches get exactly 0 or 1 and the rest a value from 0 up to 1. The caller owns the
    // generator, so a fixed seed replays the same positions.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->isBoolean() ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());
}
} // namespace

TEST (ApplyPreset, WritesTheStoredParametersOnceEachInTheirOrder)
{
    auto processor = makePreparedProcessor();
    ParameterChangeLog log;
    // Attached after preparation, so setup is not logged. It must be removed before the test ends,
    // because log is destroyed before the processor that holds a pointer to it.
    processor->addListener (&log);

    PresetData record;
    record.filter1Cutoff = 900.0f;
    processor->applyPresetData (record);
    processor->removeListener (&log);

    std::vector<juce::String> written;
    for (auto index : log.indexes)
        written.push_back (parameterId (*processor, index));

    const auto expected = expectedWriteOrder();
    // Stops here if the transcribed list itself has lost or gained an entry. output,
    // performanceMode and cpuSaver are not in it, so the comparison below also fails if applying a
    // preset writes one of them.
    ASSERT_EQ (expected.size(), 279u);
    EXPECT_EQ (written, expected);
}

namespace
{
// One round trip: set fills a record, applying it moves the parameter to expectedRaw, and
// engineValue then reads what the engine's pad got from that position. The result can differ from
// the input because the position is clamped and snapped first: a noiseFilterCutoff of 9000 lands
// on 0.831, which plays as 9010.83. Plain function pointers accept the tables' lambdas because
// those capture nothing.
struct InverseMappingCase
{
    void (*set) (PresetData&);
    const char* parameterId;
    float expectedRaw;
    float (*engineValue) (const PresetData&);
    float expectedEngine;
};

// Applies each case's record to one processor and reads the parameter and the engine's value back.
template <size_t N>
void expectWrittenThroughTheInverseMappings (const InverseMappingCase (&cases)[N])
{
    // Shared by the whole table, so a case runs on top of the one before it; starting from a fresh
    // PresetData keeps earlier fields out of the record.
    auto processor = makePreparedProcessor();

    for (const auto& c : cases)
    {
        PresetData record;
        c.set (record);
        processor->applyPresetData (record);

        EXPECT_NEAR (raw (*processor, c.parameterId), c.expectedRaw, 1.0e-4f) << c.parameterId;
        // The tolerance is relative with a small floor: about 1.8 for an expected 18000, and
        // 0.00001 where the expected value is 0.
        EXPECT_NEAR (c.engineValue (Access::currentPad (*processor)), c.expectedEngine, std::abs (c.expectedEngine) * 1.0e-4f + 1.0e-5f)
            << c.parameterId;
    }
}
} // namespace

TEST (ApplyPreset, WritesContinuousPositionsThroughTheInverseMappings)
{
    // Out-of-range values stop at the end of the parameter's range: a cutoff of 50 gives 80 and
    // 20000 gives 18000. What happens to a value that is not finite depends on the field. NaN puts
    // attack at its default and halvane at 0.35, but sends filter2Cutoff and osc1Fine to the
    // bottom (80 and -100), as infinity does for lfo3Rate (0.005).
    const InverseMappingCase cases[] = {
        { [] (PresetData& p) { p.filter1Cutoff = 50.0f; }, "filter1Cutoff", 0.0f, [] (const PresetData& p) { return p.filter1Cutoff; },
          80.0f },
        { [] (PresetData& p) { p.filter1Cutoff = 20000.0f; }, "filter1Cutoff", 1.0f, [] (const PresetData& p) { return p.filter1Cutoff; },
          18000.0f },
        { [] (PresetData& p) { p.filter2Cutoff = notANumber; }, "filter2Cutoff", 0.0f, [] (const PresetData& p) { return p.filter2Cutoff; },
          80.0f },
        { [] (PresetData& p) { p.noiseFilterCutoff = 9000.0f; }, "noiseFilterCutoff", 0.831f,
          [] (const PresetData& p) { return p.noiseFilterCutoff; }, 9010.83f },
        { [] (PresetData& p) { p.attack = 1.35f; }, "attack", 0.495f, [] (const PresetData& p) { return p.attack; }, 1.35141f },
        { [] (PresetData& p) { p.attack = notANumber; }, "attack", 0.495f, [] (const PresetData& p) { return p.attack; },
          1.35141f }, // the default position, snapped
        { [] (PresetData& p) { p.decay = 1.2f; }, "decay", 0.457f, [] (const PresetData& p) { return p.decay; }, 1.20118f },
        { [] (PresetData& p) { p.sustain = 0.0f; }, "sustain", 0.0f, [] (const PresetData& p) { return p.sustain; }, 0.02f },
        { [] (PresetData& p) { p.release = 12.0f; }, "release", 1.0f, [] (const PresetData& p) { return p.release; }, 9.0f },
        { [] (PresetData& p) { p.halvane = notANumber; }, "halvane", 0.35f, [] (const PresetData& p) { return p.halvane; }, 0.35f },
        { [] (PresetData& p) { p.warmth = 1.5f; }, "warmth", 1.0f, [] (const PresetData& p) { return p.warmth; }, 1.0f },
        { [] (PresetData& p) { p.osc1Fine = notANumber; }, "osc1Fine", 0.0f, [] (const PresetData& p) { return p.osc1Fine; }, -100.0f },
        { [] (PresetData& p) { p.engineGain = 3.0f; }, "engineGain", 1.0f, [] (const PresetData& p) { return p.engineGain; }, 2.0f },
        { [] (PresetData& p) { p.delayTime = 1.2f; }, "delayTime", 1.0f, [] (const PresetData& p) { return p.delayTime; }, 1.2f },
        { [] (PresetData& p) { p.filter1EnvAmount = 0.4f; }, "filter1EnvAmount", 0.5f,
          [] (const PresetData& p) { return p.filter1EnvAmount; }, 0.4f },
        { [] (PresetData& p) { p.lfo2Rate = 0.2449f; }, "lfo2Rate", 0.5f, [] (const PresetData& p) { return p.lfo2Rate; }, 0.24495f },
        { [] (PresetData& p) { p.lfo3Rate = std::numeric_limits<float>::infinity(); }, "lfo3Rate", 0.0f,
          [] (const PresetData& p) { return p.lfo3Rate; }, 0.005f },
        { [] (PresetData& p) { p.auraRate = 0.3f; }, "auraRate", 0.64f, [] (const PresetData& p) { return p.auraRate; }, 0.29991f },
        { [] (PresetData& p) { p.motionEnvRelease[2] = 2.31f; }, "modEnv3Release", 0.5f,
          [] (const PresetData& p) { return p.motionEnvRelease[2]; }, 2.31f },
    };

    expectWrittenThroughTheInverseMappings (cases);
}

TEST (ApplyPreset, WritesStepsSwitchesAndRoutesThroughTheInverseMappings)
{
    // Stepped fields become evenly spaced positions: unisonVoices maps 1 to 16 onto 0 to 1,
    // osc1Coarse puts 0 at (0 + 24) / 48 = 0.5, and osc2Wave puts 3 at 3 / 4. matrix6Source and
    // lfo2Shape read back the index itself. Indexes beyond the range are clamped: auraCharacter 9
    // becomes 3, matrix6Source 15 becomes 11 and filter1Mode -2 becomes 0.
    const InverseMappingCase cases[] = {
        { [] (PresetData& p) { p.unisonVoices = 16; }, "unisonVoices", 1.0f, [] (const PresetData& p) { return (float) p.unisonVoices; },
          16.0f },
        { [] (PresetData& p) { p.unisonVoices = 1; }, "unisonVoices", 0.0f, [] (const PresetData& p) { return (float) p.unisonVoices; },
          1.0f },
        { [] (PresetData& p) { p.osc1Coarse = -24; }, "osc1Coarse", 0.0f, [] (const PresetData& p) { return (float) p.osc1Coarse; },
          -24.0f },
        { [] (PresetData& p) { p.osc1Coarse = 0; }, "osc1Coarse", 0.5f, [] (const PresetData& p) { return (float) p.osc1Coarse; }, 0.0f },
        { [] (PresetData& p) { p.osc2Coarse = 24; }, "osc2Coarse", 1.0f, [] (const PresetData& p) { return (float) p.osc2Coarse; }, 24.0f },
        { [] (PresetData& p) { p.osc2Wave = 3; }, "osc2Wave", 0.75f, [] (const PresetData& p) { return (float) p.osc2Wave; }, 3.0f },
        { [] (PresetData& p) { p.auraCharacter = 9; }, "auraCharacter", 1.0f, [] (const PresetData& p) { return (float) p.auraCharacter; },
          3.0f },
        { [] (PresetData& p)
          {
              // An enabled source passes its depth on to the engine, the counterpart to the lfo2
              // case that follows.
              p.lfo1Enabled = true;
              p.lfo1Depth = 0.425f;
          },
          "lfo1Depth", 0.5f, [] (const PresetData& p) { return p.lfo1Depth; }, 0.425f },
        { [] (PresetData& p)
          {
              // The depth is still written to its parameter, at 0.5, but the engine's pad reads 0
              // because the LFO is off.
              p.lfo2Enabled = false;
              p.lfo2Depth = 0.425f;
          },
          "lfo2Depth", 0.5f, [] (const PresetData& p) { return p.lfo2Depth; }, 0.0f },
        { [] (PresetData& p)
          {
              // Array index 2 is slot 3. The amount is signed, so 0.6 sits at (0.6 + 1) / 2 = 0.8.
              p.matrixEnabled[2] = true;
              p.matrixSource[2] = 1;
              p.matrixTarget[2] = 7;
              p.matrixAmount[2] = 0.6f;
          },
          "matrix3Amount", 0.8f, [] (const PresetData& p) { return p.matrixAmount[2]; }, 0.6f },
        { [] (PresetData& p)
          {
              // The same route as slot 3 but with source 0, which routes nothing: the switch
              // parameter is written as on, yet the engine's pad sees the slot as off.
              p.matrixEnabled[3] = true;
              p.matrixSource[3] = 0;
              p.matrixTarget[3] = 7;
              p.matrixAmount[3] = 0.6f;
          },
          "matrix4Enabled", 1.0f, [] (const PresetData& p) { return p.matrixEnabled[3] ? 1.0f : 0.0f; }, 0.0f },
        { [] (PresetData& p) { p.matrixSource[5] = 15; }, "matrix6Source", 11.0f,
          [] (const PresetData& p) { return (float) p.matrixSource[5]; }, 11.0f },
        { [] (PresetData& p) { p.filter1Mode = -2; }, "filter1Mode", 0.0f, [] (const PresetData& p) { return (float) p.filter1Mode; },
          0.0f },
        { [] (PresetData& p) { p.lfo2Shape = 3; }, "lfo2Shape", 3.0f, [] (const PresetData& p) { return (float) p.lfo2Shape; }, 3.0f },
        { [] (PresetData& p) { p.glideEnabled = false; }, "glideEnabled", 0.0f,
          [] (const PresetData& p) { return p.glideEnabled ? 1.0f : 0.0f; }, 0.0f },
    };

    expectWrittenThroughTheInverseMappings (cases);
}

TEST (ApplyPreset, MakesTheRecordTheSoundAndResetsTheBookkeeping)
{
    auto processor = makePreparedProcessor();
    // These three settings must survive the preset change. Position 1.0 is mode 3 and the record
    // below asks for mode 1, so a mode taken from the record would show.
    setParameter (*processor, "performanceMode", 1.0f); // "Ultra Saver"
    setParameter (*processor, "output", 0.3f);
    setParameter (*processor, "cpuSaver", 1.0f);
    // Identity left by an earlier factory preset; applying a bare record must reset it to index -1
    // and not factory.
    Access::library (*processor).current().index = 5;
    Access::library (*processor).current().isFactory = true;
    // Raised here so that the later check proves applyPresetData lowers it.
    Access::engine (*processor).voices().setAudioSidePresetInitialised (true);
    {
        // Voice 7 is sounding and voice 9 is waiting to start, so the reset has to deal with both
        // flags, not active alone.
        auto& busy = Access::engine (*processor).voices().voice (7);
        busy.active = true;
        busy.pendingStart = false;
    }
    {
        auto& busy = Access::engine (*processor).voices().voice (9);
        busy.active = false;
        busy.pendingStart = true;
    }

    PresetData record;
    // An empty name must be taken over as it is, not replaced by the previous one.
    record.name = "";
    record.category = "Pads";
    // Needs more than 32 bits, so a seed narrowed on its way would fail the checks below.
    record.seed = 987654321987LL;
    record.engineGain = 1.5f;
    record.performanceMode = 1;
    processor->applyPresetData (record);

    const auto& pad = Access::currentPad (*processor);
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), -1);
    EXPECT_FALSE (processor->isCurrentPresetFactory());
    EXPECT_EQ (processor->getCurrentPresetName(), "");
    EXPECT_EQ (processor->getCurrentPresetCategory(), "Pads");
    EXPECT_EQ (pad.seed, 987654321987LL);
    EXPECT_EQ (pad.performanceMode, 3) << "the performance mode stays the user's";
    EXPECT_NEAR (raw (*processor, "output"), 0.3f, 1.0e-6f);
    EXPECT_EQ (raw (*processor, "cpuSaver"), 1.0f);
    // Compared with the pad rather than with 1.5, because the gain passes through its parameter
    // and may be snapped; the next line ties the pad to 1.5 within a tolerance.
    EXPECT_FLOAT_EQ (Access::engine (*processor).voices().renderer().engineGainInUse, pad.engineGain);
    EXPECT_NEAR (pad.engineGain, 1.5f, 1.0e-4f);
    EXPECT_FALSE (Access::engine (*processor).voices().isAudioSidePresetInitialised());
    EXPECT_FLOAT_EQ (Access::engine (*processor).voices().audioSidePreset().engineGain, pad.engineGain);
    EXPECT_EQ (Access::engine (*processor).voices().audioSidePreset().category, "Pads");

    // Voices were silenced, and the voice random generator restarted from the preset's seed.
    juce::Random expected (987654321987LL);
    // Matching the first draw takes both the right seed and no draw since the restart, so this has
    // to come before the block below is processed.
    EXPECT_EQ (Access::engine (*processor).voices().getVoiceRandom().nextInt64(), expected.nextInt64());

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // The top position selects wave index 4. It has to take effect in the very next block; with
    // voice 7 or 9 still busy, the old wave would be held.
    setParameter (*processor, "osc1Wave", 1.0f);
    processLocked (*processor, block, midi);
    EXPECT_EQ (Access::currentPad (*processor).osc1Wave, 4) << "no voice holds the structure after a preset change";
}

TEST (ApplyPreset, CaptureThenApplyThenCaptureGivesTheSameRecord)
{
    auto processor = makePreparedProcessor();
    // The fixed seed makes the eight rounds repeatable. One processor goes through all of them, so
    // a round starts from what the last one left.
    juce::Random random (42);

    for (int round = 0; round < 8; ++round)
    {
        scrambleParameters (*processor, random);
        // The record and the positions are both kept, because the positions also cover parameters
        // that applying a record does not write, such as output.
        auto before = processor->captureCurrentPresetData();
        std::vector<float> positions;
        for (auto* parameter : processor->getParameters())
            positions.push_back (parameter->getValue());

        processor->applyPresetData (before);
        auto after = processor->captureCurrentPresetData();

        expectSameStoredFields (before, after, 1.0e-4f, "round " + std::to_string (round));

        // Every parameter keeps its position, except where the record ties values together: a switched-off
        // source's depth and a slot that routes nothing.
        for (int i = 0; i < processor->getParameters().size(); ++i)
        {
            const auto id = parameterId (*processor, i);
            auto expected = positions[(size_t) i];

            // A source that is off is captured with depth 0, and the apply writes that 0 back. For
            // example, lfo2 switched off with its depth at 0.7 returns with the depth at 0.
            for (const auto* source : { "lfo1", "lfo2", "lfo3", "rnd1", "rnd2" })
                if (id == juce::String (source) + "Depth" && raw (*processor, (juce::String (source) + "Enabled").toRawUTF8()) < 0.5f)
                    expected = 0.0f;

            // Only the switch and the amount of an unrouted slot are reset; its source and target
            // must keep their positions.
            if (id.startsWith ("matrix") && (id.endsWith ("Enabled") || id.endsWith ("Amount")))
            {
                // For matrix12Amount the text after the prefix is 12Amount, which parses to 12 and
                // gives index 11.
                const auto slot = id.fromFirstOccurrenceOf ("matrix", false, false).getIntValue() - 1;
                // Tests the captured record and not the switch, since a slot that was on but had
                // source 0 is captured as off too. Its amount returns to 0.5, the centre, which
                // stands for zero.
                if (! before.matrixEnabled[(size_t) slot])
                    expected = id.endsWith ("Enabled") ? 0.0f : 0.5f;
            }

            EXPECT_NEAR (processor->getParameters()[i]->getValue(), expected, 1.0e-6f) << id << " round " << round;
        }
    }
}

TEST (CapturePreset, NameCategorySeedAndLiveValues)
{
    auto processor = makePreparedProcessor();
    auto& pad = Access::currentPad (*processor);
    // The pad and the library entry get different names, so the result shows which of them the
    // capture used.
    pad.name = "Record Name";
    pad.category = "Record Category";
    pad.seed = -77;
    Access::library (*processor).current().name = "Current Name";
    // Empty in the library, so the capture has to fall back to the pad's category.
    Access::library (*processor).current().category = "";

    // Moved since the last block: the capture reads the parameters itself.
    setParameter (*processor, "filter1Cutoff", 0.5f);
    setParameter (*processor, "tone", 0.9f);
    setParameter (*processor, "performanceMode", 1.0f);

    auto capture = processor->captureCurrentPresetData();
    EXPECT_EQ (capture.name, "Current Name");
    EXPECT_EQ (capture.category, "Record Category");
    EXPECT_EQ (capture.seed, -77);
    // The cutoff range is logarithmic, so position 0.5 is the geometric mean of its ends: sqrt(80
    // x 18000) = 1200.
    EXPECT_NEAR (capture.filter1Cutoff, 1200.0f, 0.1f);
    EXPECT_NEAR (capture.tone, 0.9f, 1.0e-6f);
    EXPECT_EQ (capture.performanceMode, 3);
    // pad refers to the live record, so this would catch a capture that writes the new cutoff into
    // it.
    EXPECT_NE (pad.filter1Cutoff, capture.filter1Cutoff) << "capturing changes nothing";

    // The name has the same fallback as the category. It is emptied only now, so that the first
    // capture could show the library's name winning.
    Access::library (*processor).current().name = "";
    EXPECT_EQ (processor->captureCurrentPresetData().name, "Record Name");
}

TEST (CapturePreset, DisplayCaptureShowsWhatEachModePlays)
{
    auto processor = makePreparedProcessor();
    // A count of n voices sits at (n - 1) / 15, so 8 voices are at 7 / 15.
    setParameter (*processor, "unisonVoices", 7.0f / 15.0f); // 8 voices
    setParameter (*processor, "reverbMix", 0.5f);
    setParameter (*processor, "chorus", 1.0f);
    setParameter (*processor, "reverb", 1.0f);
    setParameter (*processor, "delayEnabled", 1.0f);

    // Indexed by performance mode. The display shows the reduced voice count while the plain
    // capture keeps 8 in all four modes, so a preset captured in a saver mode does not lose the
    // user's setting.
    const int expectedUnison[] = { 8, 5, 3, 1 };

    for (int mode = 0; mode < 4; ++mode)
    {
        setParameter (*processor, "performanceMode", (float) mode / 3.0f);
        const auto capture = processor->captureCurrentPresetData();
        const auto display = processor->captureEffectivePresetDataForDisplay();

        EXPECT_EQ (capture.unisonVoices, 8) << mode;
        EXPECT_EQ (display.unisonVoices, expectedUnison[mode]) << mode;
        EXPECT_EQ (display.performanceMode, mode);

        // Mode 3 displays the effects as off with no reverb mix, though the capture taken in the
        // same mode still has them. Mode 2 enters neither branch and gets just the unison and mode
        // checks above.
        if (mode == 3)
        {
            EXPECT_FALSE (display.chorus || display.ensemble || display.dimension || display.reverb || display.delayEnabled
                          || display.sparkleGlowEnabled);
            EXPECT_EQ (display.reverbMix, 0.0f);
            EXPECT_TRUE (capture.chorus && capture.reverb && capture.delayEnabled);
            // Position 0.5 maps to a mix of 0.41; the record holds the mapped value, not the
            // position set above.
            EXPECT_NEAR (capture.reverbMix, 0.41f, 1.0e-6f);
        }
        else if (mode < 2)
        {
            // A tolerance of 0 demands equality: modes 0 and 1 may differ in unison but must leave
            // the reverb mix untouched.
            EXPECT_NEAR (display.reverbMix, capture.reverbMix, 0.0f);
            EXPECT_TRUE (display.delayEnabled);
        }
    }
}
