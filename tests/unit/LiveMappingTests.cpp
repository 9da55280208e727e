// Live parameters into a preset record: the forward mappings, their fallbacks and the tied rules.

#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/PresetSmoothing.h"
#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace halvane;
using namespace halvane::test;
using Access = HalvaneProcessorTestAccess;

namespace
{
// Stands for two things in these tests: a live or stored value that cannot be used and, in the
// performance mode cases, a source that is left out. NaN does not compare equal to itself, so
// looking for it takes std::isnan rather than ==.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Raw parameter values for the kernel, with no host: every parameter starts missing.
struct LiveValues
{
    // The zeros stored here do not make a parameter present. The kernel reads through the pointers
    // in sources, and set is what points one at its slot in this array. Those pointers refer to
    // this same object; the atomics make the struct non-copyable, so no copy can carry pointers
    // into another object.
    std::array<std::atomic<float>, numPresetFields> raw {};
    std::atomic<float> performanceMode { 1.0f }, cpuSaver { 0.0f };
    LiveParameterSources sources;

    void set (const char* parameterId, float value)
    {
        const auto index = findPresetFieldByParameter (parameterId);
        // A fatal assertion returns from set, not from the calling test. An unknown ID is
        // therefore reported and the test goes on with that parameter missing, instead of writing
        // to the array at a negative index.
        ASSERT_GE (index, 0) << parameterId;
        raw[(size_t) index] = value;
        sources.fields[(size_t) index] = &raw[(size_t) index];
    }

    PresetData apply (PresetData pad = {}) const
    {
        applyLiveParameterValues (pad, sources);
        return pad;
    }
};

using Read = float (*) (const PresetData&);

// One raw value and the engine value it must give. The reader turns stepped integer fields into
// float so that one table can hold both kinds, and a tolerance of 0 asks EXPECT_NEAR for an exact
// match.
struct ForwardCase
{
    const char* parameterId;
    float raw;
    Read field;
    float expected;
    float tolerance;
};

// Positions 0, 0.5 and 1 and the rounding of stepped fields, from the documented mapping of each kind.
const ForwardCase forwardCases[] = {
    { "filter1Cutoff", 0.0f, [] (const PresetData& p) { return p.filter1Cutoff; }, 80.0f, 0.01f },
    { "filter1Cutoff", 0.5f, [] (const PresetData& p) { return p.filter1Cutoff; }, 1200.0f, 0.1f },
    { "filter1Cutoff", 1.0f, [] (const PresetData& p) { return p.filter1Cutoff; }, 18000.0f, 1.0f },
    { "filter2Cutoff", -0.3f, [] (const PresetData& p) { return p.filter2Cutoff; }, 80.0f, 0.01f },
    { "noiseFilterCutoff", 0.0f, [] (const PresetData& p) { return p.noiseFilterCutoff; }, 300.0f, 0.01f },
    { "noiseFilterCutoff", 1.0f, [] (const PresetData& p) { return p.noiseFilterCutoff; }, 18000.0f, 1.0f },
    { "lfo1Rate", 0.0f, [] (const PresetData& p) { return p.lfo1Rate; }, 0.005f, 1.0e-6f },
    { "lfo1Rate", 0.5f, [] (const PresetData& p) { return p.lfo1Rate; }, 0.2449f, 1.0e-4f },
    { "lfo1Rate", 1.0f, [] (const PresetData& p) { return p.lfo1Rate; }, 12.0f, 1.0e-3f },
    { "rnd2Rate", 1.7f, [] (const PresetData& p) { return p.rnd2Rate; }, 12.0f, 1.0e-3f },
    { "auraRate", 0.5f, [] (const PresetData& p) { return p.auraRate; }, 0.1224745f, 1.0e-5f },
    { "auraRate", 1.0f, [] (const PresetData& p) { return p.auraRate; }, 3.0f, 1.0e-4f },
    { "attack", 0.0f, [] (const PresetData& p) { return p.attack; }, 0.005f, 1.0e-6f },
    { "attack", 0.5f, [] (const PresetData& p) { return p.attack; }, 1.37875f, 1.0e-5f },
    { "attack", 1.0f, [] (const PresetData& p) { return p.attack; }, 5.5f, 1.0e-5f },
    { "decay", 0.0f, [] (const PresetData& p) { return p.decay; }, 0.035f, 1.0e-6f },
    { "decay", 0.5f, [] (const PresetData& p) { return p.decay; }, 1.4123f, 1.0e-4f },
    { "decay", 1.0f, [] (const PresetData& p) { return p.decay; }, 5.0f, 1.0e-5f },
    { "sustain", 0.0f, [] (const PresetData& p) { return p.sustain; }, 0.02f, 1.0e-6f },
    { "sustain", 0.5f, [] (const PresetData& p) { return p.sustain; }, 0.51f, 1.0e-6f },
    { "sustain", 1.0f, [] (const PresetData& p) { return p.sustain; }, 1.0f, 0.0f },
    { "release", 0.0f, [] (const PresetData& p) { return p.release; }, 0.08f, 1.0e-6f },
    { "release", 0.5f, [] (const PresetData& p) { return p.release; }, 2.31f, 1.0e-5f },
    { "release", 1.0f, [] (const PresetData& p) { return p.release; }, 9.0f, 1.0e-5f },
    { "modEnv2Decay", 1.0f, [] (const PresetData& p) { return p.motionEnvDecay[1]; }, 5.0f, 1.0e-5f },
    { "modEnv4Attack", 0.5f, [] (const PresetData& p) { return p.motionEnvAttack[3]; }, 1.37875f, 1.0e-5f },
    { "envSpectralSustain", 0.5f, [] (const PresetData& p) { return p.envSpectralSustain; }, 0.51f, 1.0e-6f },
    { "filterEnvRelease", 0.5f, [] (const PresetData& p) { return p.filterEnvRelease; }, 2.31f, 1.0e-5f },
    { "osc1Coarse", 0.0f, [] (const PresetData& p) { return (float) p.osc1Coarse; }, -24.0f, 0.0f },
    { "osc1Coarse", 0.5f, [] (const PresetData& p) { return (float) p.osc1Coarse; }, 0.0f, 0.0f },
    { "osc1Coarse", 0.51f, [] (const PresetData& p) { return (float) p.osc1Coarse; }, 0.0f, 0.0f },
    { "osc1Coarse", 0.52f, [] (const PresetData& p) { return (float) p.osc1Coarse; }, 1.0f, 0.0f },
    { "osc2Coarse", 1.0f, [] (const PresetData& p) { return (float) p.osc2Coarse; }, 24.0f, 0.0f },
    { "osc1Wave", 0.125f, [] (const PresetData& p) { return (float) p.osc1Wave; }, 0.0f, 0.0f }, // 0.5: tie to even
    { "osc1Wave", 0.375f, [] (const PresetData& p) { return (float) p.osc1Wave; }, 2.0f, 0.0f }, // 1.5: tie to even
    { "osc2Wave", 1.0f, [] (const PresetData& p) { return (float) p.osc2Wave; }, 4.0f, 0.0f },
    { "unisonVoices", 0.0f, [] (const PresetData& p) { return (float) p.unisonVoices; }, 1.0f, 0.0f },
    { "unisonVoices", 1.0f, [] (const PresetData& p) { return (float) p.unisonVoices; }, 16.0f, 0.0f },
    { "delayType", 0.25f, [] (const PresetData& p) { return (float) p.delayType; }, 0.0f, 0.0f },
    { "reverbType", 0.75f, [] (const PresetData& p) { return (float) p.reverbType; }, 2.0f, 0.0f },
    { "auraCharacter", 1.0f, [] (const PresetData& p) { return (float) p.auraCharacter; }, 3.0f, 0.0f },
    { "osc1Fine", 0.25f, [] (const PresetData& p) { return p.osc1Fine; }, -50.0f, 1.0e-4f },
    { "osc2PulseWidth", 1.0f, [] (const PresetData& p) { return p.osc2PulseWidth; }, 0.95f, 1.0e-6f },
    { "engineGain", 0.39f, [] (const PresetData& p) { return p.engineGain; }, 0.78f, 1.0e-6f },
    { "glideTime", 1.0f, [] (const PresetData& p) { return p.glideTime; }, 2.0f, 0.0f },
    { "unisonSpread", 0.5f, [] (const PresetData& p) { return p.unisonSpread; }, 24.0f, 0.0f },
    { "envBodyAmount", 0.0f, [] (const PresetData& p) { return p.envBodyAmount; }, -1.0f, 0.0f },
    { "filter1Resonance", 1.0f, [] (const PresetData& p) { return p.filter1Resonance; }, 2.35f, 1.0e-6f },
    { "filter2EnvAmount", 0.0f, [] (const PresetData& p) { return p.filter2EnvAmount; }, -0.85f, 1.0e-6f },
    { "filter2EnvAmount", 1.0f, [] (const PresetData& p) { return p.filter2EnvAmount; }, 1.65f, 1.0e-6f },
    { "filter1Drive", 0.5f, [] (const PresetData& p) { return p.filter1Drive; }, 2.5f, 0.0f },
    { "pinkNoiseMix", 1.0f, [] (const PresetData& p) { return p.pinkNoiseMix; }, 0.4f, 1.0e-7f },
    { "dimensionRate", 1.0f, [] (const PresetData& p) { return p.dimensionRate; }, 0.95f, 1.0e-6f },
    { "chorusDepth", 0.0f, [] (const PresetData& p) { return p.chorusDepth; }, 0.05f, 1.0e-7f },
    { "chorusMix", 1.0f, [] (const PresetData& p) { return p.chorusMix; }, 0.88f, 1.0e-6f },
    { "delayTime", 1.0f, [] (const PresetData& p) { return p.delayTime; }, 1.2f, 1.0e-6f },
    { "delayFeedback", 0.0f, [] (const PresetData& p) { return p.delayFeedback; }, 0.02f, 1.0e-7f },
    { "delayMix", 1.0f, [] (const PresetData& p) { return p.delayMix; }, 0.55f, 1.0e-6f },
    { "reverbSize", 1.0f, [] (const PresetData& p) { return p.reverbSize; }, 0.98f, 1.0e-6f },
    { "reverbDamp", 0.0f, [] (const PresetData& p) { return p.reverbDamp; }, 0.12f, 1.0e-7f },
    { "reverbMix", 1.0f, [] (const PresetData& p) { return p.reverbMix; }, 0.82f, 1.0e-6f },
    { "halvane", 1.7f, [] (const PresetData& p) { return p.halvane; }, 1.0f, 0.0f },
    { "voiceVariation", -0.3f, [] (const PresetData& p) { return p.voiceVariation; }, 0.0f, 0.0f },
    { "modEnv3Curve", 0.25f, [] (const PresetData& p) { return p.motionEnvCurve[2]; }, 0.25f, 0.0f },
    { "filter1Velocity", 0.75f, [] (const PresetData& p) { return p.filter1Velocity; }, 0.75f, 0.0f },
    { "filter1Mode", 2.5f, [] (const PresetData& p) { return (float) p.filter1Mode; }, 2.0f, 0.0f }, // tie to even
    { "filter2Model", 7.0f, [] (const PresetData& p) { return (float) p.filter2Model; }, 2.0f, 0.0f },
    { "lfo3Shape", -4.0f, [] (const PresetData& p) { return (float) p.lfo3Shape; }, 0.0f, 0.0f },
    { "filterRouting", 1.0f, [] (const PresetData& p) { return (float) p.filterRouting; }, 1.0f, 0.0f },
};
} // namespace

// Cutoff and rate midpoints are geometric means: sqrt(80 * 18000) = 1200 and sqrt(0.005 * 12) =
// 0.2449. Attack and release square the position, so attack at 0.5 is 0.005 + 5.495 * 0.25 =
// 1.37875. Coarse tuning scales first and rounds after: 0.51 gives 0.48 and so 0, while 0.52 gives
// 0.96 and so 1. A position outside 0 to 1, such as 1.7 for rnd2Rate, is held at the nearer end.
TEST (LiveMapping, PositionsMapToEngineUnits)
{
    for (const auto& c : forwardCases)
    {
        LiveValues live;
        live.set (c.parameterId, c.raw);
        // Choice fields such as filter1Mode, filter2Model and lfo3Shape take an index, not a
        // position: 2.5 for filter1Mode rounds to 2, 7 for filter2Model is held at 2 and -4 for
        // lfo3Shape at 0.
        EXPECT_NEAR (c.field (live.apply()), c.expected, c.tolerance) << c.parameterId << " at " << c.raw;
    }
}

TEST (LiveMapping, UnusableParameterKeepsTheFieldClampedAndRounded)
{
    struct Case
    {
        const char* parameterId;
        void (*prepare) (PresetData&);
        Read field;
        float expected;
    };

    const Case cases[] = {
        { "halvane", [] (PresetData& p) { p.halvane = 1.4f; }, [] (const PresetData& p) { return p.halvane; }, 1.0f },
        { "osc1Coarse", [] (PresetData& p) { p.osc1Coarse = 30; }, [] (const PresetData& p) { return (float) p.osc1Coarse; }, 24.0f },
        { "unisonVoices", [] (PresetData& p) { p.unisonVoices = 0; }, [] (const PresetData& p) { return (float) p.unisonVoices; }, 1.0f },
        { "attack", [] (PresetData& p) { p.attack = notANumber; }, [] (const PresetData& p) { return p.attack; }, 0.005f },
        { "filter1Cutoff", [] (PresetData& p) { p.filter1Cutoff = 50.0f; }, [] (const PresetData& p) { return p.filter1Cutoff; }, 80.0f },
        { "filter2Cutoff", [] (PresetData& p) { p.filter2Cutoff = notANumber; }, [] (const PresetData& p) { return p.filter2Cutoff; },
          80.0f },
        { "lfo1Rate", [] (PresetData& p) { p.lfo1Rate = 100.0f; }, [] (const PresetData& p) { return p.lfo1Rate; }, 12.0f },
        { "osc1Fine", [] (PresetData& p) { p.osc1Fine = 12.5f; }, [] (const PresetData& p) { return p.osc1Fine; }, 12.5f },
        { "decay", [] (PresetData& p) { p.decay = 2.0f; }, [] (const PresetData& p) { return p.decay; }, 2.0f },
        { "chorus", [] (PresetData& p) { p.chorus = false; }, [] (const PresetData& p) { return p.chorus ? 1.0f : 0.0f; }, 0.0f },
        { "filter1Mode", [] (PresetData& p) { p.filter1Mode = 3; }, [] (const PresetData& p) { return (float) p.filter1Mode; }, 3.0f },
        { "lfo2Shape", [] (PresetData& p) { p.lfo2Shape = 9; }, [] (const PresetData& p) { return (float) p.lfo2Shape; }, 3.0f },
    };

    for (const auto& c : cases)
    {
        for (const bool present : { false, true }) // missing from the tree, or present with a NaN value
        {
            LiveValues live;
            // Setting NaN connects the pointer, so the kernel has to reject the value itself;
            // without the call there is no pointer to read. Both ways must reach the same
            // fallback.
            if (present)
                live.set (c.parameterId, notANumber);

            PresetData pad;
            c.prepare (pad);
            EXPECT_NEAR (c.field (live.apply (pad)), c.expected, 1.0e-4f) << c.parameterId << (present ? " NaN" : " missing");
        }
    }
}

// A usable mode wins over the switch: mode 0 with the switch on gives 0. Mode values are rounded
// with ties to even and held within 0 to 3, so 2.5 gives 2 and 7 gives 3. Without a mode, a switch
// at 1 gives 2 and one at 0.4 gives 1, the same as when both are missing.
TEST (LiveMapping, PerformanceModeFromItsParameterOrTheOlderSwitch)
{
    struct Case
    {
        float mode;     // NaN: parameter missing
        float cpuSaver; // NaN: switch missing
        int expected;
    };

    const Case cases[] = {
        { 2.4f, notANumber, 2 }, { 7.0f, notANumber, 3 }, { -2.0f, 1.0f, 0 },      { 2.5f, notANumber, 2 },
        { 0.0f, 1.0f, 0 },       { notANumber, 1.0f, 2 }, { notANumber, 0.4f, 1 }, { notANumber, notANumber, 1 },
    };

    for (const auto& c : cases)
    {
        LiveValues live;
        live.performanceMode = c.mode;
        live.cpuSaver = c.cpuSaver;
        // A missing source is a null pointer, not a NaN behind a valid one, so the NaN in the case
        // table is turned into null here and the kernel does not get to read it.
        live.sources.performanceMode = std::isnan (c.mode) ? nullptr : &live.performanceMode;
        live.sources.cpuSaver = std::isnan (c.cpuSaver) ? nullptr : &live.cpuSaver;

        PresetData pad;
        pad.performanceMode = 3; // never used as a fallback
        EXPECT_EQ (live.apply (pad).performanceMode, c.expected) << c.mode << ", " << c.cpuSaver;
    }
}

// The switch gates the depth during mapping. At position 0.5 the resulting depth is 0 while the
// switch is off and 0.85 * 0.5 = 0.425 once it is on, for all five sources.
TEST (LiveMapping, DepthsFollowTheirSourceSwitch)
{
    for (const auto* source : { "lfo1", "lfo2", "lfo3", "rnd1", "rnd2" })
    {
        const juce::String prefix (source);
        LiveValues live;
        // The joined string is a temporary whose characters live until the end of this statement.
        // That is long enough because set uses the ID for its lookup and failure message and keeps
        // no pointer to it.
        live.set ((prefix + "Depth").toRawUTF8(), 0.5f);
        live.set ((prefix + "Enabled").toRawUTF8(), 0.0f);

        auto depthOf = [&] (const PresetData& p)
        {
            return prefix == "lfo1"   ? p.lfo1Depth
                   : prefix == "lfo2" ? p.lfo2Depth
                   : prefix == "lfo3" ? p.lfo3Depth
                   : prefix == "rnd1" ? p.rnd1Depth
                                      : p.rnd2Depth;
        };

        EXPECT_EQ (depthOf (live.apply()), 0.0f) << source;

        live.set ((prefix + "Enabled").toRawUTF8(), 1.0f);
        EXPECT_NEAR (depthOf (live.apply()), 0.425f, 1.0e-6f) << source;
    }
}

TEST (LiveMapping, MatrixSlotIsStoredActiveOnlyWithSourceTargetAndAmount)
{
    // Amount positions from 0 to 1 map to -1 to 1 as 2 * position - 1: 0.8 gives 0.6, 0.5 gives 0
    // and 0.0 gives -1. A slot that fails any condition is stored off with amount 0, but its
    // source and target are still stored after clamping.
    struct Case
    {
        float enabled, source, target, amountPosition;
        bool expectedEnabled;
        int expectedSource, expectedTarget;
        float expectedAmount;
    };

    // A negative source differs from one that is too large: -1 clamps to 0 and turns the slot off,
    // while 15 clamps to 11 and leaves it on.
    const Case cases[] = {
        { 1.0f, 3.0f, 12.0f, 0.8f, true, 3, 12, 0.6f },
        { 1.0f, 0.0f, 12.0f, 0.8f, false, 0, 12, 0.0f }, // from "Off": the target is still stored
        { 1.0f, 3.0f, 0.0f, 0.8f, false, 3, 0, 0.0f },
        { 1.0f, 3.0f, 12.0f, 0.5f, false, 3, 12, 0.0f },    // no amount
        { 1.0f, 3.0f, 12.0f, 0.5002f, false, 3, 12, 0.0f }, // 0.0004 is too little
        { 0.0f, 3.0f, 12.0f, 0.8f, false, 3, 12, 0.0f },
        { 1.0f, 11.0f, 187.0f, 0.0f, true, 11, 187, -1.0f },
        { 1.0f, 15.0f, 250.0f, 1.0f, true, 11, 187, 1.0f }, // out-of-range indexes count as routed, then clamp
        { 1.0f, -1.0f, 5.0f, 1.0f, false, 0, 5, 0.0f },
    };

    // Steps of 11 visit slots 0 and 11, the first and the twelfth, whose parameters are named
    // matrix1 and matrix12. The names count from one and the arrays from zero.
    for (int slot = 0; slot < 12; slot += 11)
    {
        const auto prefix = "matrix" + juce::String (slot + 1);

        for (const auto& c : cases)
        {
            LiveValues live;
            live.set ((prefix + "Enabled").toRawUTF8(), c.enabled);
            live.set ((prefix + "Source").toRawUTF8(), c.source);
            live.set ((prefix + "Target").toRawUTF8(), c.target);
            live.set ((prefix + "Amount").toRawUTF8(), c.amountPosition);

            const auto pad = live.apply();
            const auto i = (size_t) slot;
            EXPECT_EQ (pad.matrixEnabled[i], c.expectedEnabled) << prefix << " case " << (&c - cases);
            EXPECT_EQ (pad.matrixSource[i], c.expectedSource) << prefix << " case " << (&c - cases);
            EXPECT_EQ (pad.matrixTarget[i], c.expectedTarget) << prefix << " case " << (&c - cases);
            EXPECT_NEAR (pad.matrixAmount[i], c.expectedAmount, 1.0e-6f) << prefix << " case " << (&c - cases);
        }
    }
}

TEST (LiveMapping, MissingMatrixParametersFallBackToTheSlot)
{
    // No parameter is set, so slot index 4 has to come from the record alone. Its amount of -0.3
    // is already in engine units and passes through; taken as a position it would be clamped to 0
    // and give -1.
    LiveValues live;
    PresetData pad;
    pad.matrixEnabled[4] = true;
    pad.matrixSource[4] = 2;
    pad.matrixTarget[4] = 40;
    pad.matrixAmount[4] = -0.3f;

    auto out = live.apply (pad);
    EXPECT_TRUE (out.matrixEnabled[4]);
    EXPECT_EQ (out.matrixSource[4], 2);
    EXPECT_EQ (out.matrixTarget[4], 40);
    EXPECT_NEAR (out.matrixAmount[4], -0.3f, 1.0e-6f);

    pad.matrixSource[4] = 0; // an inactive slot is stored off and silent, even with no parameters
    out = live.apply (pad);
    EXPECT_FALSE (out.matrixEnabled[4]);
    EXPECT_EQ (out.matrixAmount[4], 0.0f);
}

TEST (LiveMapping, LogRangeToNormalised)
{
    // The inverse of the log mapping, ln(value / min) / ln(max / min), held within 0 to 1. Both
    // ends are compared with EXPECT_EQ, so they must come out exactly, with no rounding residue.
    EXPECT_EQ (logRangeToNormalised (0.005f, 0.005f, 12.0f), 0.0f);
    EXPECT_EQ (logRangeToNormalised (12.0f, 0.005f, 12.0f), 1.0f);
    EXPECT_EQ (logRangeToNormalised (100.0f, 0.005f, 12.0f), 1.0f);
    EXPECT_EQ (logRangeToNormalised (0.0f, 0.005f, 12.0f), 0.0f);
    // NaN fails ordered comparisons, so an ordinary clamp could let it through; the result is
    // required to be 0.
    EXPECT_EQ (logRangeToNormalised (notANumber, 0.005f, 12.0f), 0.0f);
    EXPECT_EQ (logRangeToNormalised (-std::numeric_limits<float>::infinity(), 0.005f, 12.0f), 0.0f);
    // 0.3 / 0.005 = 60 and 3 / 0.005 = 600, so the result is 4.094 / 6.397, about 0.640. The check
    // after it pins the same number without repeating the formula.
    EXPECT_NEAR (logRangeToNormalised (0.3f, 0.005f, 3.0f), std::log (60.0f) / std::log (600.0f), 1.0e-6f);
    EXPECT_NEAR (logRangeToNormalised (0.3f, 0.005f, 3.0f), 0.64f, 0.001f);
    // A top not above the minimum is lifted just above it.
    EXPECT_EQ (logRangeToNormalised (1.0f, 0.005f, 0.001f), 1.0f);
}

TEST (LiveMapping, ProcessorReadsEveryParameterOfTheRealTree)
{
    auto processor = makePreparedProcessor();
    const auto& sources = Access::liveParameterSources (*processor);
    const auto& fields = presetFieldTable();

    int resolved = 0;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ (sources.fields[i] != nullptr, fields[i].parameterId != nullptr) << fields[i].key;
        resolved += sources.fields[i] != nullptr ? 1 : 0;
    }

    // The loop above walks the table itself, so a row dropped from the table would go unseen
    // there. The fixed count catches that, and it has to change when a field with a parameter is
    // added or removed.
    EXPECT_EQ (resolved, 279);
    EXPECT_NE (sources.performanceMode, nullptr);
    EXPECT_NE (sources.cpuSaver, nullptr);

    setParameter (*processor, "modEnv3Enabled", 1.0f);
    setParameter (*processor, "modEnv3Sustain", 0.5f);
    setParameter (*processor, "matrix9Enabled", 1.0f);
    // Values go in as normalised positions, which is why an index such as source 4 or target 150
    // is first converted through the parameter's own range.
    setParameter (*processor, "matrix9Source", processor->getParameterTree().getParameter ("matrix9Source")->convertTo0to1 (4.0f));
    setParameter (*processor, "matrix9Target", processor->getParameterTree().getParameter ("matrix9Target")->convertTo0to1 (150.0f));
    setParameter (*processor, "matrix9Amount", 0.25f);
    setParameter (*processor, "performanceMode", 0.0f);

    PresetData pad;
    halvane::applyLiveParameterValues (pad, Access::liveParameterSources (*processor));
    // Parameter names count from one, so modEnv3 lands in index 2 and matrix9 in index 8. The
    // amount position 0.25 gives 2 * 0.25 - 1 = -0.5.
    EXPECT_TRUE (pad.motionEnvEnabled[2]);
    EXPECT_NEAR (pad.motionEnvSustain[2], 0.51f, 1.0e-6f);
    EXPECT_TRUE (pad.matrixEnabled[8]);
    EXPECT_EQ (pad.matrixSource[8], 4);
    EXPECT_EQ (pad.matrixTarget[8], 150);
    EXPECT_NEAR (pad.matrixAmount[8], -0.5f, 1.0e-6f);
    EXPECT_EQ (pad.performanceMode, 0);
}

TEST (LiveMapping, MappedAdsrFollowsTheLiveEnvelopeParameters)
{
    auto processor = makePreparedProcessor();
    setParameter (*processor, "attack", 0.5f);
    setParameter (*processor, "decay", 1.0f);
    setParameter (*processor, "sustain", 0.5f);
    setParameter (*processor, "release", 0.0f);

    PresetData pad;
    pad.attack = 3.0f; // the record is only a fallback
    // The sources are resolved straight from the tree here, not taken from the processor. The
    // results must equal what the record mapping gives for the same positions, and the stored
    // attack of 3.0 must not show through.
    const auto adsr = getMappedAdsrParameters (pad, resolveLiveParameterSources (processor->getParameterTree()));
    EXPECT_NEAR (adsr.attack, 1.37875f, 1.0e-5f);
    EXPECT_NEAR (adsr.decay, 5.0f, 1.0e-5f);
    EXPECT_NEAR (adsr.sustain, 0.51f, 1.0e-6f);
    EXPECT_NEAR (adsr.release, 0.08f, 1.0e-6f);
}
