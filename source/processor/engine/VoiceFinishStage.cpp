/*
 * Moves per-voice filter, guard and DC blocker state between voice objects and arrays indexed by
 * lane, and prepares the other inputs of the finish computation. beginSegment loads the state and
 * endSegment stores it back; in between the lanes hold the current state and the voices' own
 * copies are stale. For each sample the inputs are filled first, and finishLives reads the results
 * afterwards, counts fades down and ends voices. Per-sample functions take a packed list of live
 * voices, and lanesOf translates a position in it to the voice's lane, which stays fixed for the
 * segment.
 */
#include "processor/engine/VoiceFinishStage.h"

#include <cstring>

// The finish stage's lanes taken from the voices and given back to them.

namespace halvane::finishStage
{
namespace k = kernels;

namespace
{
// A true mask has all 32 bits set, which read as a float is a NaN. It therefore works only as a
// bit pattern, never in arithmetic or a float comparison.
float maskOf (bool b) noexcept
{
    const std::uint32_t bits = b ? 0xFFFFFFFFu : 0u;
    float m;
    std::memcpy (&m, &bits, sizeof m);
    return m;
}

// Tests the bits rather than the float value, so any nonzero pattern counts as set, including
// negative zero.
bool isSet (float mask) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &mask, sizeof bits);
    return bits != 0;
}

// Calls f on every per-lane array of the lanes.
template <typename Lanes, typename F>
void forEachArray (Lanes& v, F&& f) noexcept
{
    // clearLane and the tail clearing in beginSegment both rely on this list: an array left out of
    // it would keep stale values in a cleared lane.
    for (auto* a : { v.motion1,
                     v.motion2,
                     v.motion3,
                     v.motion4,
                     v.gesture,
                     v.body,
                     v.spectral,
                     v.ampShaped,
                     v.oscOut,
                     v.trem,
                     v.sub,
                     v.shimmer,
                     v.texture,
                     v.aura,
                     v.glow,
                     v.air,
                     v.lastSource,
                     v.hasLastSource,
                     v.lastFiltered,
                     v.hasLastFiltered,
                     v.filter1Mix,
                     v.filter2Mix,
                     v.gain,
                     v.fade,
                     v.dcInput,
                     v.dcOutput,
                     v.out,
                     v.sourceSubstituted,
                     v.filteredSubstituted })
        f (a);

    for (auto* s : { &v.filter1A, &v.filter1B, &v.filter2A, &v.filter2B })
        for (auto* a : { s->g, s->h, s->r2, s->s1, s->s2, s->band, s->high })
            f (a);

    for (auto* l : { &v.ladder1, &v.ladder2 })
        for (auto* a : { l->stage[0], l->stage[1], l->stage[2], l->stage[3], l->coefficient, l->feedback })
            f (a);
}

// Leaves s1 and s2 alone so that it can run in the middle of a segment without disturbing the
// filter's memory. For a type that is neither bandpass nor highpass both masks are zero.
void takeStageCoefficients (const StateVariableFilter& stage, k::FinishStateVariableLanes& lanes, int n) noexcept
{
    lanes.g[n] = stage.coefficientG();
    lanes.h[n] = stage.coefficientH();
    lanes.r2[n] = stage.coefficientR2();
    lanes.band[n] = maskOf (stage.getType() == StateVariableFilterType::bandpass);
    lanes.high[n] = maskOf (stage.getType() == StateVariableFilterType::highpass);
}

void takeStage (const StateVariableFilter& stage, k::FinishStateVariableLanes& lanes, int n) noexcept
{
    takeStageCoefficients (stage, lanes, n);
    lanes.s1[n] = stage.state1();
    lanes.s2[n] = stage.state2();
}

void takeLadder (const float (&stages)[4], k::FinishLadderLanes& lanes, int n) noexcept
{
    for (int s = 0; s < 4; ++s)
        lanes.stage[s][n] = stages[s];
}

// Reads only what a control tick may move. The ladder stages and integrator states stay as they
// are in the lane, because the voice's copies date from when the lane was last taken.
void takeVoiceCoefficients (const PadVoice& v, k::FinishVoices& lanes, int n) noexcept
{
    takeStageCoefficients (v.filter1StageA, lanes.filter1A, n);
    takeStageCoefficients (v.filter1StageB, lanes.filter1B, n);
    takeStageCoefficients (v.filter2StageA, lanes.filter2A, n);
    takeStageCoefficients (v.filter2StageB, lanes.filter2B, n);
    lanes.ladder1.coefficient[n] = v.ladder1Coefficient;
    lanes.ladder1.feedback[n] = v.ladder1Feedback;
    lanes.ladder2.coefficient[n] = v.ladder2Coefficient;
    lanes.ladder2.feedback[n] = v.ladder2Feedback;
}

// Turns the preset's integers into flags shared by all voices. Model 1 is a ladder only in mode 0;
// in another mode neither ladder nor ripple is set. The slope is read in two ways: slope 2 gives
// the ladder its fourth stage but leaves secondStage false, while slope 1 sets both.
k::FinishFilterSettings filterSettings (bool enabled, int model, int mode, int slope, bool anyMixRunning) noexcept
{
    k::FinishFilterSettings t;
    t.enabled = enabled;
    t.live = enabled || anyMixRunning;
    t.ladder = model == 1 && mode == 0;
    t.ladderFourthStage = slope != 0;
    t.ripple = model != 0 && model != 1;
    t.notch = mode >= 3;
    t.secondStage = slope == 1;
    return t;
}
} // namespace

// Overwrites the lane's running state with the voice's, so it belongs at the segment's start or
// after the voice itself was started or reset. For a voice already running in its lane it would
// turn the filters back to older state.
void takeVoice (const PadVoice& v, k::FinishVoices& lanes, int n) noexcept
{
    takeStage (v.filter1StageA, lanes.filter1A, n);
    takeStage (v.filter1StageB, lanes.filter1B, n);
    takeStage (v.filter2StageA, lanes.filter2A, n);
    takeStage (v.filter2StageB, lanes.filter2B, n);
    takeLadder (v.ladder1Stages, lanes.ladder1, n);
    takeLadder (v.ladder2Stages, lanes.ladder2, n);
    lanes.ladder1.coefficient[n] = v.ladder1Coefficient;
    lanes.ladder1.feedback[n] = v.ladder1Feedback;
    lanes.ladder2.coefficient[n] = v.ladder2Coefficient;
    lanes.ladder2.feedback[n] = v.ladder2Feedback;
    lanes.lastSource[n] = v.lastSourceSample;
    lanes.hasLastSource[n] = maskOf (v.hasLastSourceSample);
    lanes.lastFiltered[n] = v.lastFilteredSample;
    lanes.hasLastFiltered[n] = maskOf (v.hasLastFilteredSample);
    lanes.filter1Mix[n] = v.filter1Mix;
    lanes.filter2Mix[n] = v.filter2Mix;
    lanes.dcInput[n] = v.dcInput;
    lanes.dcOutput[n] = v.dcOutput;
}

// Returns only what the lanes change while running. Coefficients are not written back, as the
// voice remains their source.
void giveBackVoice (PadVoice& v, const k::FinishVoices& lanes, int n) noexcept
{
    v.filter1StageA.setState (lanes.filter1A.s1[n], lanes.filter1A.s2[n]);
    v.filter1StageB.setState (lanes.filter1B.s1[n], lanes.filter1B.s2[n]);
    v.filter2StageA.setState (lanes.filter2A.s1[n], lanes.filter2A.s2[n]);
    v.filter2StageB.setState (lanes.filter2B.s1[n], lanes.filter2B.s2[n]);

    for (int s = 0; s < 4; ++s)
    {
        v.ladder1Stages[s] = lanes.ladder1.stage[s][n];
        v.ladder2Stages[s] = lanes.ladder2.stage[s][n];
    }

    v.lastSourceSample = lanes.lastSource[n];
    v.hasLastSourceSample = isSet (lanes.hasLastSource[n]);
    v.lastFilteredSample = lanes.lastFiltered[n];
    v.hasLastFilteredSample = isSet (lanes.hasLastFiltered[n]);
    v.filter1Mix = lanes.filter1Mix[n];
    v.filter2Mix = lanes.filter2Mix[n];
    v.dcInput = lanes.dcInput[n];
    v.dcOutput = lanes.dcOutput[n];
}

// Zero also means unset for the guard masks and not running for the filter mixes, so a cleared
// lane cannot keep a disabled filter live in takeFilterMixes.
void clearLane (k::FinishVoices& lanes, int n) noexcept
{
    forEachArray (lanes, [n] (float* a) { a[n] = 0.0f; });
}

void beginSegment (PadVoice* const* list, int listed, k::FinishVoices& lanes) noexcept
{
    static_assert (numVoices <= k::FinishVoices::capacity && numVoices % 8 == 0, "every voice has a lane in whole groups");
    lanes.count = listed;

    // Lanes are cleared in groups of eight. With 13 voices, start is 8 and lanes 8 to 15 are
    // zeroed; the loop below then fills 0 to 12, leaving 13 to 15 silent. The clearing has to come
    // first or it would wipe voices 8 to 12. Since numVoices is a multiple of eight, the last
    // group stays within capacity.
    if (listed % 8 != 0)
    {
        const auto start = listed & ~7;
        forEachArray (lanes, [start] (float* a) { std::memset (a + start, 0, 8 * sizeof (float)); });
    }

    for (int n = 0; n < listed; ++n)
        takeVoice (*list[n], lanes, n);
}

// A voice that is no longer active was reset during the segment, and its reset state must not be
// overwritten from the lane.
void endSegment (PadVoice* const* list, int listed, const k::FinishVoices& lanes) noexcept
{
    for (int n = 0; n < listed; ++n)
        if (list[n]->active)
            giveBackVoice (*list[n], lanes, n);
}

void takeCoefficients (PadVoice* const* live, const int* lanesOf, int count, k::FinishVoices& lanes) noexcept
{
    for (int n = 0; n < count; ++n)
        takeVoiceCoefficients (*live[n], lanes, lanesOf[n]);
}

k::FinishSettings segmentFinishSettings (const RenderSegment& g, const PresetData& a) noexcept
{
    // The weights and widths repeat the expressions in sourceSample and filterSample, so a change
    // to either side has to be made in both.
    k::FinishSettings t;
    t.auraOn = g.auraOn;
    t.glowOn = g.glowOn;
    t.airOn = g.airTextureOn;
    t.auraWeight = 0.45f * a.auraEnvAmount + 0.65f;
    t.glowWidth = k::clamp (0.72f * g.ht + 0.78f - 0.18f * g.ad + 0.18f * g.halvane + 0.1f * g.air, 0.55f, 1.65f);
    t.airWidth = k::clamp (0.5f * g.airBody + 0.7f + 0.22f * g.air + 0.1f * g.space, 0.55f, 1.65f);
    t.layerNormaliser = g.layerNormaliser;
    t.pluckTrim = g.pluckTrim;
    // No mix is known here, so live starts equal to enabled; takeFilterMixes then adds the filters
    // that are still fading out.
    t.filter1 = filterSettings (a.filter1Enabled, a.filter1Model, a.filter1Mode, a.filter1Slope, false);
    t.filter2 = filterSettings (a.filter2Enabled, a.filter2Model, a.filter2Mode, a.filter2Slope, false);
    t.serialRouting = a.filterRouting == 0;
    t.balance = k::clamp01 (a.filterBalance);
    // Taken from the clamped balance, so the two shares sum to one.
    t.balanceRest = 1.0f - t.balance;
    t.filterDriveGain = g.filterDriveGain;
    t.filterDriveBlend = g.filterDriveBlend;
    t.filter2DriveGain = g.filter2DriveGain;
    t.filter2DriveNorm = g.filter2DriveNorm;
    // Ranges from 0.78 at a drive blend of 0 to 1 at a blend of 1.
    t.filter2WetShare = 0.78f + 0.22f * g.filter2DriveBlend;
    return t;
}

void takeFilterMixes (k::FinishSettings& t, const k::FinishVoices& lanes) noexcept
{
    // A disabled filter's mix only falls, so it can run this sample only for a voice whose mix runs now.
    // A cleared lane's mix is zero.
    if (t.filter1.enabled && t.filter2.enabled)
        return;

    // One flag serves all lanes, so a single voice above the threshold keeps the filter live for
    // everyone. By filterSample's rule a mix falls by 0.18 percent a sample, so from 1 it takes
    // roughly 4200 samples to reach 0.0005.
    auto mix1 = false, mix2 = false;

    for (int n = 0; n < lanes.count; ++n)
    {
        mix1 = mix1 || lanes.filter1Mix[n] > 0.0005f;
        mix2 = mix2 || lanes.filter2Mix[n] > 0.0005f;
    }

    // Assigned afresh instead of accumulated, so settings reused over several samples drop the
    // filter once the last mix has died away.
    t.filter1.live = t.filter1.enabled || mix1;
    t.filter2.live = t.filter2.enabled || mix2;
}

k::FinishSettings finishSettings (const k::FinishVoices& lanes, const RenderSegment& g, const PresetData& a) noexcept
{
    auto t = segmentFinishSettings (g, a);
    takeFilterMixes (t, lanes);
    return t;
}

// Must run before finishLives in each sample, since gain and fade are read from the voice's age
// and fade counter before those advance. controls, aura, glow and air are indexed by place in the
// live list, the lanes by lanesOf.
void fillControlInputs (PadVoice* const* live, const int* lanesOf, int count, const k::FinishSettings& t,
                        const VoiceControlOutputs* controls, const float* aura, const float* glow, const float* air,
                        k::FinishVoices& v) noexcept
{
    // Recomputed for every sample; the loop only ever raises it.
    v.anyFading = false;

    for (int n = 0; n < count; ++n)
    {
        const auto& voice = *live[n];
        const auto& c = controls[n];
        const auto i = lanesOf[n];
        v.motion1[i] = c.motionLevel[0];
        v.motion2[i] = c.motionLevel[1];
        v.motion3[i] = c.motionLevel[2];
        v.motion4[i] = c.motionLevel[3];
        v.gesture[i] = c.gestureOut;
        v.body[i] = c.bodyOut;
        v.spectral[i] = c.spectralOut;
        v.ampShaped[i] = c.ampShaped;

        // The lane of a layer that is off keeps its old values, and its pointer is not read.
        if (t.auraOn)
            v.aura[i] = aura[n];
        if (t.glowOn)
            v.glow[i] = glow[n];
        if (t.airOn)
            v.air[i] = air[n];

        v.gain[i] = voiceGain (voice);
        const auto fading = voice.fadeSamplesRemaining > 0;
        v.anyFading = v.anyFading || fading;
        // A voice that is not fading needs an explicit 1, because fadeFactor with no samples
        // remaining would give 0 and mute it. With 3 of 4 samples remaining the factor is 0.75.
        v.fade[i] = fading ? fadeFactor (voice) : 1.0f;
    }
}

void fillInputs (PadVoice* const* live, const int* lanesOf, int count, const k::FinishSettings& t, const VoiceControlOutputs* controls,
                 const VoiceSources* sources, const float* aura, const float* glow, const float* air, k::FinishVoices& v) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const auto& s = sources[n];
        const auto i = lanesOf[n];
        v.oscOut[i] = s.oscOut;
        v.trem[i] = s.trem;
        v.sub[i] = s.sub;
        v.shimmer[i] = s.shimmer;
        v.texture[i] = s.texture;
    }

    fillControlInputs (live, lanesOf, count, t, controls, aura, glow, air, v);
}

void finishLives (PadVoice* const* live, const int* lanesOf, int count, const RenderSegment& g, k::FinishVoices& lanes, float& mixSum,
                  std::uint32_t& substitutions) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        auto& voice = *live[n];
        const auto i = lanesOf[n];
        // Read before finishLife, because clearing the lane also zeroes its output; a voice's last
        // sample still reaches the mix.
        mixSum += lanes.out[i];
        // Adds up to two per voice, one for each guard.
        substitutions += (isSet (lanes.sourceSubstituted[i]) ? 1u : 0u) + (isSet (lanes.filteredSubstituted[i]) ? 1u : 0u);

        // Counted down only after the sample has used the old value, the same order as in
        // finishSignal.
        if (voice.fadeSamplesRemaining > 0)
            --voice.fadeSamplesRemaining;

        // The reset voice's lane still lies within lanes.count until the segment ends, so it is
        // zeroed to stop its filters and mixes from carrying on.
        if (! finishLife (voice, g))
            clearLane (lanes, i);
    }
}
} // namespace halvane::finishStage
