#pragma once

// The values the batched finish stage works on (VoiceFinishBatch.h), and the entry point of its AVX2 form.
// Plain data: no lane code, so the AVX2 source file can take it in its baseline part.

namespace halvane::kernels
{
// The Ripple filter model's shapers, normalised by their values at 1 so a full-scale signal keeps its level.
constexpr float rippleInputDrive = 1.1f, rippleInputGain = 1.0f / 0.800499f;     // 1 / tanh (1.1)
constexpr float rippleOutputDrive = 1.08f, rippleOutputGain = 1.0f / 0.7931991f; // 1 / tanh (1.08)
constexpr float rippleOutputShare = 0.16f;

// One filter's switches, as the scalar stage reads them from the record.
struct FinishFilterSettings
{
    // Off when the filter is disabled and no voice's mix is still above the point where it runs.
    bool live = false, enabled = false;
    bool ladder = false, ladderFourthStage = false;
    bool ripple = false, notch = false, secondStage = false;
};

// One sample's terms of the finish stage that every voice shares.
struct FinishSettings
{
    bool auraOn = false, glowOn = false, airOn = false;
    float auraWeight = 0.0f, glowWidth = 0.0f, airWidth = 0.0f, layerNormaliser = 1.0f, pluckTrim = 1.0f;

    FinishFilterSettings filter1, filter2;
    bool serialRouting = true;
    float balance = 0.0f, balanceRest = 1.0f;
    float filterDriveGain = 1.0f, filterDriveBlend = 0.0f, filter2DriveGain = 1.0f, filter2DriveNorm = 1.0f, filter2WetShare = 0.78f;
};

// One state-variable stage of every voice: its coefficients, its state and its response (all bits set in
// `band` or `high` for a band or high pass, else low pass).
struct FinishStateVariableLanes
{
    static constexpr int capacity = 32;
    float g[capacity], h[capacity], r2[capacity], s1[capacity], s2[capacity], band[capacity], high[capacity];
};

// One filter's ladder of every voice.
struct FinishLadderLanes
{
    static constexpr int capacity = 32;
    float stage[4][capacity], coefficient[capacity], feedback[capacity];
};

// The finish stage of a segment's voices, one lane per place in the segment's voice list. The state (guards,
// filter mixes, filters, DC blocker) stays here for the whole segment; the inputs and the gain chain are
// filled each sample. A lane whose voice has ended holds zeros, which stay zeros. Lanes past `count` up to
// the next multiple of eight hold zeros too. Masks have all bits set for true.
struct FinishVoices
{
    static constexpr int capacity = 32;

    int count = 0;

    // The source sample's parts: the envelopes, the source stage's results and the layers.
    float motion1[capacity], motion2[capacity], motion3[capacity], motion4[capacity];
    float gesture[capacity], body[capacity], spectral[capacity], ampShaped[capacity];
    float oscOut[capacity], trem[capacity], sub[capacity], shimmer[capacity], texture[capacity];
    float aura[capacity], glow[capacity], air[capacity];

    // The guards.
    float lastSource[capacity], hasLastSource[capacity], lastFiltered[capacity], hasLastFiltered[capacity];

    // The filters: stages A and B of each, and each one's ladder.
    float filter1Mix[capacity], filter2Mix[capacity];
    FinishStateVariableLanes filter1A, filter1B, filter2A, filter2B;
    FinishLadderLanes ladder1, ladder2;

    // The gain chain: the fade-in times the smoothed gain, the steal or budget fade's factor (1 where none
    // runs: the signal is finite there, so the product is the signal itself), the DC blocker.
    bool anyFading = false;
    float gain[capacity], fade[capacity], dcInput[capacity], dcOutput[capacity];

    // Results: the voice's share of the mix and whether either guard replaced a sample.
    float out[capacity], sourceSubstituted[capacity], filteredSubstituted[capacity];

    int padded() const noexcept { return (count + 7) & ~7; }
};

// The AVX2 form of renderFinishLanes; call it only when cpu::hasAvx2().
void renderFinishLanesAvx2 (FinishVoices& v, const FinishSettings& s) noexcept;
} // namespace halvane::kernels
