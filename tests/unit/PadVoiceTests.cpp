/*
 * Checks what a voice holds after a note start, a release and a reset, and how tuning and unison
 * settings become phase steps and oscillator output. Most tests share a fixture whose voice is
 * prepared at 48 kHz with known envelope settings. The start is checked by replaying its random
 * draws from a second generator with the same seed, so the order and number of draws are tested
 * along with the values. The last two tests leave the fixture aside: one computes phase steps
 * through an engine, the other renders a bare voice.
 */
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceLayers.h"
#include "support/EngineRig.h"

#include <cmath>

using namespace halvane::test;

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The fixture has the same short name as the class it tests, so the tests must write
// halvane::PadVoice in full to get the voice type.
struct PadVoice : ::testing::Test
{
    halvane::PadVoice voice;

    void SetUp() override
    {
        voice.prepare (48000.0, { 48000.0, 512, 1 });
        voice.ampEnvelopeSettings = { 0.2f, 0.3f, 0.6f, 0.5f };
        voice.filterEnvelopeSettings = { 0.2f, 0.3f, 0.6f, 0.01f };
        // Releases of 0.01 s here and 0.02 s below lie under the voice's 0.05 s minimum, which
        // lets the release test see them being raised.
        voice.gestureEnvelopeSettings = voice.bodyEnvelopeSettings = voice.spectralEnvelopeSettings = { 0.1f, 0.1f, 0.5f, 0.01f };

        for (auto& s : voice.motionEnvelopeSettings)
            s = { 0.1f, 0.1f, 0.5f, 0.02f };
    }
};

// The draws of a start, made in the documented order from a generator of its own.
struct ExpectedDraws
{
    // Drawn in the order aura A, glow, shimmer, sub, aura B, aura motion; the test lists the
    // voice's members in that same order.
    double layerPhases[6] {};
    // Entries past the clamped unison count stay 0, and the test compares all 16, so a start must
    // leave its unused phases at 0.
    double osc1[16] {}, osc2[16] {};
    std::uint32_t noiseState = 0;
    double windPhase = 0.0;
    float phaseOffset = 0.0f;
    float detune = 0.0f, cutoffOffset = 0.0f, attackScale = 1.0f, releaseScale = 1.0f, auraOffset = 0.0f, motionRateOffset = 0.0f,
          driftCurrent = 0.0f, driftTarget = 0.0f;
    int nextAfter = 0;

    // The order of the statements is the expectation itself: swapping two draws here, or in the
    // voice's start, shifts every value after them.
    ExpectedDraws (juce::int64 seed, int unisonVoices, float variation)
    {
        juce::Random r (seed);

        for (auto& p : layerPhases)
            p = r.nextDouble() * twoPi;

        // The count is clamped before drawing, so a unison of 0 still draws one pair and 40 draws
        // sixteen.
        for (int j = 0; j < juce::jlimit (1, 16, unisonVoices); ++j)
        {
            // The two oscillators take turns within each unison voice; drawing all of oscillator 1
            // first would give other phases.
            osc1[j] = r.nextDouble() * twoPi;
            osc2[j] = r.nextDouble() * twoPi;
        }

        // nextInt gives 0 to 2147483645, so adding 1 keeps the state from ever being 0.
        noiseState = (std::uint32_t) (r.nextInt (2147483646) + 1);
        windPhase = r.nextDouble() * twoPi;
        // Runs from -1 up to 1 and, unlike the offsets below, does not shrink with the variation.
        phaseOffset = 2.0f * r.nextFloat() - 1.0f;

        const auto v = juce::jlimit (0.0f, 1.0f, variation);
        // A number is consumed even when v is 0, so the variation changes the size of these six
        // offsets but not the place of later draws. At v = 0.12 the detune stays within 0.12 * 14
        // = 1.68 cents either way.
        const auto draw = [&] { return (2.0f * r.nextFloat() - 1.0f) * v; };
        detune = draw() * 14.0f;
        cutoffOffset = draw() * 0.18f;
        // At full variation the attack scale spans 0.65 to 1.35 and the release scale below 0.55
        // to 1.45, so neither can reach 0 or turn negative.
        attackScale = 1.0f + draw() * 0.35f;
        releaseScale = 1.0f + draw() * 0.45f;
        auraOffset = draw() * 0.55f;
        motionRateOffset = draw() * 0.42f;

        // These two draws happen only with some variation, so the total number of draws depends on
        // it. Their size does not: even a variation of 0.12 allows drift values across the whole
        // -1 to 1 range.
        if (v > 0.0005f)
        {
            driftCurrent = 2.0f * r.nextFloat() - 1.0f;
            driftTarget = 2.0f * r.nextFloat() - 1.0f;
        }

        // One draw beyond the start's own; it matches the voice's generator only if both have
        // consumed equally many numbers.
        nextAfter = r.nextInt();
    }
};
} // namespace

TEST_F (PadVoice, StartDrawsItsRandomValuesInAFixedOrder)
{
    struct Case
    {
        juce::int64 seed;
        int unison;
        float variation;
    };

    // The cases reach each clamp: unison 0 becomes 1 and 40 becomes 16, while variation 2.5
    // becomes 1. Variation 0 takes the path without drift draws.
    for (const auto c :
         { Case { 1, 4, 0.12f }, Case { 987654321, 0, 1.0f }, Case { 42, 40, 0.5f }, Case { 7, 3, 0.0f }, Case { -3, 16, 2.5f } })
    {
        // The pad is new for each case but the voice is reused. The case with 3 unison voices
        // follows one that filled all 16 phases, so it fails if old phases are left behind.
        auto pad = plainPad();
        pad.unisonVoices = c.unison;
        pad.voiceVariation = c.variation;

        juce::Random random (c.seed);
        voice.start (64, 0.8f, 48000.0, random, pad);
        const ExpectedDraws expected (c.seed, c.unison, c.variation);

        const double layers[6] = { voice.auraPhaseA, voice.glowPhase,  voice.shimmerPhase,
                                   voice.subPhase,   voice.auraPhaseB, voice.auraMotionPhase };

        // Equality is exact because both sides do the same arithmetic in the same precision;
        // regrouping a formula in the voice can fail the test through rounding alone.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (layers[i], expected.layerPhases[i]) << "seed " << c.seed << " layer " << i;

        for (int j = 0; j < 16; ++j)
        {
            EXPECT_EQ (voice.osc1Phases[j], expected.osc1[j]) << "seed " << c.seed << " unison " << j;
            EXPECT_EQ (voice.osc2Phases[j], expected.osc2[j]) << "seed " << c.seed << " unison " << j;
        }

        EXPECT_EQ (voice.noiseState, expected.noiseState);
        EXPECT_NE (voice.noiseState, 0u);
        EXPECT_EQ (voice.windPhase, expected.windPhase);
        EXPECT_EQ (voice.phaseOffset, expected.phaseOffset);
        EXPECT_EQ (voice.detuneCents, expected.detune);
        EXPECT_EQ (voice.cutoffOffset, expected.cutoffOffset);
        EXPECT_EQ (voice.attackScale, expected.attackScale);
        EXPECT_EQ (voice.releaseScale, expected.releaseScale);
        EXPECT_EQ (voice.auraOffset, expected.auraOffset);
        EXPECT_EQ (voice.motionRateOffset, expected.motionRateOffset);
        EXPECT_EQ (voice.driftCurrent, expected.driftCurrent);
        EXPECT_EQ (voice.driftTarget, expected.driftTarget);
        // The drift applied to the pitch starts at 0 even when the drawn current and target values
        // do not.
        EXPECT_EQ (voice.pitchDrift, 0.0f);

        // Exactly as many draws as listed: the generators are in step afterwards.
        EXPECT_EQ (random.nextInt(), expected.nextAfter) << "seed " << c.seed;
    }
}

TEST_F (PadVoice, SameSeedAndNotesGiveIdenticalOffsets)
{
    auto pad = plainPad();
    pad.voiceVariation = 0.6f;
    pad.unisonVoices = 7;

    halvane::PadVoice other;
    other.prepare (48000.0, { 48000.0, 512, 1 });
    juce::Random a (2024), b (2024);

    // Both generators run on from note to note, so a start that consumed a different number of
    // draws on one side would upset every later note as well.
    for (const auto note : { 60, 64, 67, 72, 48 })
    {
        voice.start (note, 0.5f, 48000.0, a, pad);
        other.start (note, 0.5f, 48000.0, b, pad);
        EXPECT_EQ (voice.detuneCents, other.detuneCents);
        EXPECT_EQ (voice.cutoffOffset, other.cutoffOffset);
        // Index 6 is the last of the seven unison voices in use.
        EXPECT_EQ (voice.osc2Phases[6], other.osc2Phases[6]);
        EXPECT_EQ (voice.noiseState, other.noiseState);
        EXPECT_EQ (voice.driftTarget, other.driftTarget);
    }

    // Another seed gives other offsets.
    juce::Random c (2025);
    // The first voice still holds its last start, which was also note 48 at the same velocity, so
    // only the random sequence differs.
    other.start (48, 0.5f, 48000.0, c, pad);
    EXPECT_NE (voice.detuneCents, other.detuneCents);
}

TEST_F (PadVoice, StartClampsItsInputsAndSetsTheNoteState)
{
    auto pad = plainPad();
    pad.filter1Cutoff = 50000.0f;
    pad.filter1Resonance = 9.0f;
    pad.filter2Cutoff = 1.0f;
    pad.filter2Resonance = -1.0f;
    juce::Random random (1);

    voice.start (69, 1.7f, 48000.0, random, pad);
    EXPECT_EQ (voice.velocity, 1.0f);
    EXPECT_TRUE (voice.active && voice.gate && voice.keyHeld);
    EXPECT_FALSE (voice.released);
    // Note 69 is A4, 440 Hz, and the current frequency is already at the target when the start
    // returns.
    EXPECT_DOUBLE_EQ (voice.targetFrequency, 440.0);
    EXPECT_DOUBLE_EQ (voice.currentFrequency, 440.0);
    EXPECT_EQ (voice.fadeTarget, 1.0f);
    // The gain starts at 0 with a target of 1, so a new note fades in instead of jumping to full
    // level.
    EXPECT_EQ (voice.fadeGain, 0.0f);
    // Cutoffs are held to 20 to 20000 and resonances to 0.01 to 2.35: 50000 becomes 20000, 9
    // becomes 2.35, 1 becomes 20 and -1 becomes 0.01.
    EXPECT_EQ (voice.filter1Cutoff, 20000.0f);
    EXPECT_EQ (voice.filter1Resonance, 2.35f);
    EXPECT_EQ (voice.filter2Cutoff, 20.0f);
    EXPECT_EQ (voice.filter2Resonance, 0.01f);
    // A value outside the clamped cutoff range, so it cannot be mistaken for a cutoff already in
    // use.
    EXPECT_EQ (voice.filter1LastCutoff, -1.0f);

    voice.start (60, -0.2f, 48000.0, random, pad);
    EXPECT_EQ (voice.velocity, 0.0f);
}

TEST_F (PadVoice, VariationZeroLeavesEveryOffsetNeutral)
{
    auto pad = plainPad();
    pad.voiceVariation = 0.0f;
    juce::Random random (99);
    voice.start (60, 1.0f, 48000.0, random, pad);

    // Offsets are neutral at 0 and scales at 1, since a scale is 1 plus a draw times 0. A negative
    // draw times 0 gives -0.0, which still compares equal to 0.
    EXPECT_EQ (voice.detuneCents, 0.0f);
    EXPECT_EQ (voice.cutoffOffset, 0.0f);
    EXPECT_EQ (voice.attackScale, 1.0f);
    EXPECT_EQ (voice.releaseScale, 1.0f);
    EXPECT_EQ (voice.auraOffset, 0.0f);
    EXPECT_EQ (voice.motionRateOffset, 0.0f);
    EXPECT_EQ (voice.driftCurrent, 0.0f);
    EXPECT_EQ (voice.driftTarget, 0.0f);
}

TEST_F (PadVoice, EnvelopesRunOnlyWhereTheirSwitchesSaySo)
{
    auto pad = plainPad();
    pad.filterEnvEnabled = true;
    pad.filter1EnvAmount = 0.0f;
    pad.filter2EnvAmount = 0.0f;
    pad.envGestureAmount = 0.3f;
    // On and off alternate, so starting all motion envelopes together or reading the wrong switch
    // would show.
    pad.motionEnvEnabled = { { true, false, true, false } };
    juce::Random random (5);
    voice.start (60, 1.0f, 48000.0, random, pad);

    // Both envelope amounts at 0: the filter envelope stays idle while its mix is 1.
    EXPECT_FALSE (voice.filterEnvActive);
    EXPECT_EQ (voice.filterEnvMix, 1.0f);
    EXPECT_FALSE (voice.filterEnvelope.isActive());

    EXPECT_TRUE (voice.gestureActive);
    EXPECT_TRUE (voice.gestureEnvelope.isActive());
    EXPECT_FALSE (voice.bodyEnvelope.isActive());
    EXPECT_TRUE (voice.ampEnvelope.isActive());
    EXPECT_TRUE (voice.motionEnvelopes[0].isActive());
    EXPECT_FALSE (voice.motionEnvelopes[1].isActive());
    EXPECT_TRUE (voice.motionEnvelopes[2].isActive());

    // Filter 2's amount counts only with filter 2 on.
    pad.filter2EnvAmount = 0.5f;
    voice.start (60, 1.0f, 48000.0, random, pad);
    EXPECT_FALSE (voice.filterEnvActive);
    pad.filter2Enabled = true;
    voice.start (60, 1.0f, 48000.0, random, pad);
    EXPECT_TRUE (voice.filterEnvActive);
}

TEST_F (PadVoice, ReleaseStartsAReleaseStageOnEveryRunningEnvelope)
{
    auto pad = plainPad();
    pad.envGestureAmount = 0.5f;
    juce::Random random (5);
    voice.start (60, 1.0f, 48000.0, random, pad);

    // The settings hold releases of 0.01 and 0.02 s; the voice takes at least 0.05 s.
    EXPECT_GE (voice.gestureEnvelope.getParameters().release, 0.05f);
    EXPECT_GE (voice.motionEnvelopes[0].getParameters().release, 0.05f);

    // About 2 ms at 48 kHz, enough to lift both envelopes off 0. An envelope still at 0 would have
    // no level to fall from, and the check for a positive sample after the release would fail.
    for (int i = 0; i < 100; ++i)
    {
        voice.ampEnvelope.getNextSample();
        voice.gestureEnvelope.getNextSample();
    }

    // A stale age, planted to show that the first release sets the count back to 0.
    voice.releaseAge = 0.3;
    voice.release();
    EXPECT_TRUE (voice.released);
    EXPECT_FALSE (voice.gate || voice.keyHeld);
    EXPECT_EQ (voice.releaseAge, 0.0);
    EXPECT_TRUE (voice.ampEnvelope.isActive());
    EXPECT_TRUE (voice.gestureEnvelope.isActive());
    EXPECT_GT (voice.gestureEnvelope.getNextSample(), 0.0f);

    // A second release keeps counting from the first.
    voice.releaseAge = 0.25;
    voice.release();
    EXPECT_EQ (voice.releaseAge, 0.25);
}

TEST_F (PadVoice, ResetReturnsToTheFreeStateButKeepsTheSettings)
{
    auto pad = plainPad();
    juce::Random random (5);
    voice.start (60, 1.0f, 48000.0, random, pad);
    // Set by hand so that the reset has something to clear.
    voice.fastRelease = true;
    voice.fadeSamplesRemaining = 10;
    voice.reset();

    EXPECT_FALSE (voice.active);
    EXPECT_EQ (voice.note, -1);
    // The noise state returns to 1, not 0, in line with the nonzero state a start gives.
    EXPECT_EQ (voice.noiseState, 1u);
    EXPECT_EQ (voice.fadeSamplesRemaining, 0);
    EXPECT_FALSE (voice.fastRelease || voice.pendingStart);
    EXPECT_FALSE (voice.ampEnvelope.isActive());
    EXPECT_EQ (voice.ampEnvelopeSettings.attack, 0.2f);
}

TEST (PadVoicePhaseDelta, UnisonCapSpreadAndRelativeTuning)
{
    halvane::VoiceEngine engine;
    engine.prepare (48000.0, 256, plainPad (0));
    auto& v = engine.voice (0);
    v.currentFrequency = 220.0;
    v.detuneCents = 0.0f;

    // Phase steps are in radians per sample: 220 Hz at 48 kHz is about 0.0288.
    const auto base = 220.0 * twoPi / 48000.0;

    // "Ultra Saver" caps unison at 1: one entry per oscillator, spread 0, the rest zeroed.
    {
        auto pad = plainPad (3);
        pad.unisonVoices = 5;
        pad.unisonSpread = 30.0f;

        // Filled with 1 first, so the zeros checked below must have been written by the update.
        for (int j = 0; j < 16; ++j)
            v.osc1PhaseDeltas[j] = v.osc2PhaseDeltas[j] = 1.0;

        engine.updateVoicePhaseDelta (v, pad);
        EXPECT_NEAR (v.osc1PhaseDeltas[0], base, 1.0e-12);

        for (int j = 1; j < 16; ++j)
            EXPECT_EQ (v.osc1PhaseDeltas[j] + v.osc2PhaseDeltas[j], 0.0) << j;
    }

    // Oscillator 2 is tuned relative to oscillator 1; the spread runs from -spread to +spread cents.
    {
        // Oscillator 1 is an octave up. Oscillator 2 has a coarse value of 0 and still runs at
        // twice the base, because it starts from oscillator 1's pitch.
        auto pad = plainPad (0);
        pad.osc1Coarse = 12;
        pad.osc2Coarse = 0;
        pad.unisonVoices = 3;
        pad.unisonSpread = 50.0f;
        engine.updateVoicePhaseDelta (v, pad);

        EXPECT_NEAR (v.osc1PhaseDeltas[1], 2.0 * base, 1.0e-12);
        EXPECT_NEAR (v.osc2PhaseDeltas[1], 2.0 * base, 1.0e-12);
        // 50 cents is half a semitone, hence the exponent 0.5 / 12. The three voices sit at -50, 0
        // and +50 cents, which leaves the middle one at the plain pitch.
        EXPECT_NEAR (v.osc1PhaseDeltas[0], 2.0 * base * std::pow (2.0, -0.5 / 12.0), 1.0e-12);
        EXPECT_NEAR (v.osc1PhaseDeltas[2], 2.0 * base * std::pow (2.0, 0.5 / 12.0), 1.0e-12);
        EXPECT_EQ (v.osc1PhaseDeltas[3], 0.0);
    }

    // The pitch wheel and the voice's detune move both oscillators; "Optimal" caps unison at 5.
    {
        auto pad = plainPad (1);
        pad.unisonVoices = 9;
        pad.unisonSpread = 0.0f;
        pad.osc2Coarse = -12;
        engine.controllers().pitchBendSemitones = 2.0f;
        v.detuneCents = -100.0f;
        engine.updateVoicePhaseDelta (v, pad);

        // Two semitones of bend less 100 cents of detune leave one semitone up. Index 4 is the
        // last voice under the cap, and oscillator 2 runs an octave lower at half the step.
        EXPECT_NEAR (v.osc1PhaseDeltas[4], base * std::pow (2.0, 1.0 / 12.0), 1.0e-12);
        EXPECT_NEAR (v.osc2PhaseDeltas[4], 0.5 * base * std::pow (2.0, 1.0 / 12.0), 1.0e-12);
        EXPECT_EQ (v.osc1PhaseDeltas[5], 0.0);
        engine.controllers().pitchBendSemitones = 0.0f;
    }
}

TEST (PadVoiceOscillator, RenderedOscillatorAdvancesItsUnisonPhases)
{
    halvane::PadVoice v;
    auto pad = plainPad (0);
    pad.unisonVoices = 4;
    pad.osc1Wave = 2;

    // With steps of 0 the phases stay at 1.0, so both renders read the same point of the wave.
    for (int j = 0; j < 4; ++j)
    {
        v.osc1Phases[j] = 1.0;
        v.osc1PhaseDeltas[j] = 0.0;
    }

    // Four unison voices of equal value give twice one voice.
    const auto four = halvane::renderHalvaneOscillator (v, pad, false, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f);
    pad.unisonVoices = 1;
    const auto one = halvane::renderHalvaneOscillator (v, pad, false, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f);
    // Four equal voices sum to 4, and a result of 2 means the sum is scaled by 1 / sqrt (4). The
    // level thus grows with the square root of the voice count, not with the count itself.
    EXPECT_FLOAT_EQ (four, 2.0f * one);
}
