/*
 * Fills and clears the per-note fields of one voice. A start runs in three dependent steps:
 * takeNote decides which optional envelopes run, drawNoteOffsets draws the attack and release
 * scales, and startEnvelopes uses both. The envelope times come from the stored settings records,
 * not from the preset given to start, so loadEnvelopeSettings has to run first. Filter types are
 * likewise set only by takeFilterSettings. A release sends the envelopes their note-off but leaves
 * the voice active; reset is what frees it here.
 */
#include "processor/engine/PadVoice.h"
#include "processor/engine/kernels/VoiceKernels.h"

// A voice's life cycle: the free state, a note's start with its random offsets, the release.

namespace halvane
{
namespace k = kernels;

namespace
{
// Per-note envelope settings: the attack and release scaled by the note's variation.
kernels::EnvelopeSettings scaledForNote (const kernels::EnvelopeSettings& base, float attackScale, float releaseScale) noexcept
{
    // Decay and sustain pass unscaled. The clamps act after scaling: an attack of 10 scaled by
    // 1.35 gives 13.5 and is held at 12. The release floor of 0.05 is higher than the loader's
    // 0.001, so a stored release of 0.01 still becomes 0.05.
    return { k::clamp (base.attack * attackScale, 0.001f, 12.0f), base.decay, base.sustain,
             k::clamp (base.release * releaseScale, 0.05f, 18.0f) };
}

// Sets the rate again at each start. For the gesture, body, spectral and motion envelopes this
// matters most, since prepare passes its rate only to the amplitude and filter envelopes.
void prepareEnvelope (kernels::Envelope& envelope, const kernels::EnvelopeSettings& base, double sampleRate, float attackScale,
                      float releaseScale) noexcept
{
    envelope.setSampleRate (sampleRate);
    envelope.setParameters (scaledForNote (base, attackScale, releaseScale));
}
} // namespace

void PadVoice::reset() noexcept
{
    note = -1;
    velocity = 0.0f;
    active = released = gate = keyHeld = false;
    ampLevel = 0.0f;
    age = releaseAge = 0.0;
    currentFrequency = targetFrequency = 440.0;
    auraPhaseA = glowPhase = shimmerPhase = subPhase = auraPhaseB = auraMotionPhase = 0.0;

    // The bound equals maxUnisonVoices, the length of all four arrays.
    for (int j = 0; j < 16; ++j)
        osc1Phases[j] = osc1PhaseDeltas[j] = osc2Phases[j] = osc2PhaseDeltas[j] = 0.0;

    // Non-zero, like every state that drawNoteOffsets gives.
    noiseState = 1;
    windPhase = 0.0;
    windNoise = textureNoise = 0.0f;
    airFilterState[0] = airFilterState[1] = 0.0f;
    phaseOffset = 0.0f;
    osc1PulseWidth = osc2PulseWidth = 0.5f;
    filter1Cutoff = 2000.0f;
    filter1Resonance = 0.7f;
    filter2Cutoff = 6200.0f;
    filter2Resonance = 0.1f;
    filter1Mix = 1.0f;
    filter2Mix = 0.0f;
    // -1 lies below the ranges takeNote clamps to, so no clamped cutoff or resonance can match
    // these remembered values.
    filter1LastCutoff = filter1LastResonance = filter2LastCutoff = filter2LastResonance = -1.0f;
    filterEnvMix = 1.0f;
    filterEnvLevel = 0.0f;
    driftCurrent = driftTarget = 0.0f;
    detuneCents = pitchDrift = cutoffOffset = 0.0f;
    attackScale = releaseScale = 1.0f;
    auraOffset = motionRateOffset = 0.0f;
    airEnvelope = auraEnvelope = 0.0f;
    fadeGain = fadeTarget = smoothedGain = 0.0f;
    pendingStart = false;
    pendingNote = -1;
    pendingVelocity = 0.0f;
    pendingFrequency = 440.0;
    fastRelease = false;
    fadeSamplesRemaining = fadeSamplesTotal = 0;
    dcInput = dcOutput = 0.0f;
    lastSourceSample = lastFilteredSample = 0.0f;
    hasLastSourceSample = hasLastFilteredSample = false;

    for (int s = 0; s < 4; ++s)
        ladder1Stages[s] = ladder2Stages[s] = 0.0f;

    ladder1Coefficient = ladder2Coefficient = 0.1f;
    ladder1Feedback = ladder2Feedback = 0.0f;

    ampEnvelope.reset();
    filterEnvelope.reset();
    gestureEnvelope.reset();
    bodyEnvelope.reset();
    spectralEnvelope.reset();

    for (auto& envelope : motionEnvelopes)
        envelope.reset();

    filterEnvActive = gestureActive = bodyActive = spectralActive = false;
    gestureLevel = bodyLevel = spectralLevel = 0.0f;

    for (auto& level : motionLevels)
        level = 0.0f;

    for (auto& memo : shapeMemos)
        memo = {};

    filter1StageA.reset();
    filter1StageB.reset();
    filter2StageA.reset();
    filter2StageB.reset();
}

void PadVoice::prepare (double newSampleRate, const juce::dsp::ProcessSpec& monoSpec)
{
    // Drops a sounding note at once, without a release, before the new rates are set.
    reset();
    ampEnvelope.setSampleRate (newSampleRate);
    filterEnvelope.setSampleRate (newSampleRate);
    filter1StageA.prepare (monoSpec.sampleRate);
    filter1StageB.prepare (monoSpec.sampleRate);
    filter2StageA.prepare (monoSpec.sampleRate);
    filter2StageB.prepare (monoSpec.sampleRate);
}

// Takes over the voice whatever it was playing. The three steps can't be reordered: the last one
// reads the active flags of the first and the scales of the second.
void PadVoice::start (int newNote, float newVelocity, double voiceSampleRate, juce::Random& random, const PresetData& preset) noexcept
{
    takeNote (newNote, newVelocity, preset);
    drawNoteOffsets (random, preset);
    startEnvelopes (voiceSampleRate, preset);
}

// The note, the gain chain, the guards and filter states, the filters' start values and which envelopes run.
void PadVoice::takeNote (int newNote, float newVelocity, const PresetData& preset) noexcept
{
    note = newNote;
    velocity = k::clamp01 (newVelocity);
    active = true;
    released = false;
    gate = true;
    keyHeld = true;
    age = releaseAge = 0.0;

    // Equal temperament from note 69 at 440 Hz, so note 81 gives 880. Current and target start
    // equal, which leaves no glide from the voice's former note.
    currentFrequency = targetFrequency = juce::MidiMessage::getMidiNoteInHertz (newNote, 440.0);

    fadeGain = 0.0f;
    fadeTarget = 1.0f;
    osc1PulseWidth = preset.osc1PulseWidth;
    osc2PulseWidth = preset.osc2PulseWidth;
    smoothedGain = 0.0f;
    // The two flags mark the zeros as placeholders, not as real previous samples.
    dcInput = dcOutput = lastSourceSample = lastFilteredSample = 0.0f;
    hasLastSourceSample = hasLastFilteredSample = false;

    for (int s = 0; s < 4; ++s)
        ladder1Stages[s] = ladder2Stages[s] = 0.0f;

    ladder1Feedback = ladder2Feedback = 0.0f;
    ladder1Coefficient = ladder2Coefficient = 0.1f;

    // takeFilterSettings writes these four fields too, so the later of the two calls decides them.
    filter1Cutoff = k::clamp (preset.filter1Cutoff, 20.0f, 20000.0f);
    filter1Resonance = k::clamp (preset.filter1Resonance, 0.01f, 2.35f);
    filter2Cutoff = k::clamp (preset.filter2Cutoff, 20.0f, 20000.0f);
    filter2Resonance = k::clamp (preset.filter2Resonance, 0.01f, 2.35f);

    // The mixes start at their end values, so a new note doesn't crossfade into its filter
    // routing.
    filter1Mix = preset.filter1Enabled ? 1.0f : 0.0f;
    filter2Mix = preset.filter2Enabled ? 1.0f : 0.0f;
    filter1LastCutoff = filter1LastResonance = filter2LastCutoff = filter2LastResonance = -1.0f;

    filterEnvMix = preset.filterEnvEnabled ? 1.0f : 0.0f;
    // Needs the envelope enabled and an amount that counts, of either sign. With filter 2 off,
    // filter 1's amount at 0 and filter 2's at 0.4, the result is false and the envelope is
    // neither prepared nor started.
    filterEnvActive =
        preset.filterEnvEnabled
        && (std::abs (preset.filter1EnvAmount) > 0.0005f || (preset.filter2Enabled && std::abs (preset.filter2EnvAmount) > 0.0005f));
    gestureActive = std::abs (preset.envGestureAmount) > 0.0005f;
    bodyActive = std::abs (preset.envBodyAmount) > 0.0005f;
    spectralActive = std::abs (preset.envSpectralAmount) > 0.0005f;

    airEnvelope = auraEnvelope = 0.0f;
    // Clears a queued start, so a note that waited for this voice isn't started twice.
    pendingStart = false;
    pendingNote = -1;
    pendingVelocity = 0.0f;
    fastRelease = false;
    fadeSamplesRemaining = fadeSamplesTotal = 0;
}

// The note's random phases and offsets. The draws happen in a fixed order, so a seed and a note order
// reproduce every offset.
void PadVoice::drawNoteOffsets (juce::Random& random, const PresetData& preset) noexcept
{
    const auto drawPhase = [&random] { return random.nextDouble() * k::twoPi; };

    auraPhaseA = drawPhase();
    glowPhase = drawPhase();
    shimmerPhase = drawPhase();
    subPhase = drawPhase();
    auraPhaseB = drawPhase();
    auraMotionPhase = drawPhase();

    for (int j = 0; j < maxUnisonVoices; ++j)
        osc1Phases[j] = osc1PhaseDeltas[j] = osc2Phases[j] = osc2PhaseDeltas[j] = 0.0;

    // Keeps the loop inside the arrays: 0 becomes 1 and 20 becomes 16. Two phases are drawn per
    // unison voice, so the count also shifts which random numbers the later offsets receive.
    const auto unison = k::clamp (preset.unisonVoices, 1, maxUnisonVoices);

    for (int j = 0; j < unison; ++j)
    {
        osc1Phases[j] = drawPhase();
        osc2Phases[j] = drawPhase();
    }

    // nextInt gives 0 to 2147483645, so adding 1 keeps the state above 0 and within a signed int.
    noiseState = (std::uint32_t) (random.nextInt (2147483646) + 1);

    windPhase = drawPhase();
    windNoise = textureNoise = 0.0f;
    airFilterState[0] = airFilterState[1] = 0.0f;

    phaseOffset = 2.0f * random.nextFloat() - 1.0f;

    const auto variation = k::clamp01 (preset.voiceVariation);
    // Draws even when the variation is 0, so the six offsets below use up the same random numbers
    // at any setting.
    const auto draw = [&random, variation] { return (2.0f * random.nextFloat() - 1.0f) * variation; };
    pitchDrift = 0.0f;
    // With variation 0.5 and a random 0.75, draw gives 0.25 and the detune is 3.5 cents; the limit
    // at full variation is 14 either way.
    detuneCents = draw() * 14.0f;
    cutoffOffset = draw() * 0.18f;
    // Stays within 0.65 to 1.35, and the release scale within 0.55 to 1.45, so a scaled time can't
    // turn negative.
    attackScale = 1.0f + draw() * 0.35f;
    releaseScale = 1.0f + draw() * 0.45f;
    auraOffset = draw() * 0.55f;
    motionRateOffset = draw() * 0.42f;

    // The drift values span -1 to 1 and aren't scaled by the variation here. Skipping these two
    // draws changes what the next note gets from the shared generator.
    if (variation > 0.0005f)
    {
        driftCurrent = 2.0f * random.nextFloat() - 1.0f;
        driftTarget = 2.0f * random.nextFloat() - 1.0f;
    }
    else
    {
        driftCurrent = driftTarget = 0.0f;
    }
}

// Every running envelope takes its settings scaled by the note's variation and starts its attack; the
// filters start from silence.
void PadVoice::startEnvelopes (double voiceSampleRate, const PresetData& preset) noexcept
{
    prepareEnvelope (ampEnvelope, ampEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);

    // Motion envelopes are prepared even when disabled; the preset's switches only decide which
    // ones get a note-on below.
    for (int i = 0; i < numMotionEnvelopes; ++i)
        prepareEnvelope (motionEnvelopes[i], motionEnvelopeSettings[i], voiceSampleRate, attackScale, releaseScale);

    if (filterEnvActive)
        prepareEnvelope (filterEnvelope, filterEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (gestureActive)
        prepareEnvelope (gestureEnvelope, gestureEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (bodyActive)
        prepareEnvelope (bodyEnvelope, bodyEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (spectralActive)
        prepareEnvelope (spectralEnvelope, spectralEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);

    // Resets every envelope, used or not, so one left running by the previous note goes idle. This
    // has to come before the note-ons, which it would otherwise undo.
    ampEnvelope.reset();
    filterEnvelope.reset();
    gestureEnvelope.reset();
    bodyEnvelope.reset();
    spectralEnvelope.reset();

    for (int i = 0; i < numMotionEnvelopes; ++i)
    {
        motionEnvelopes[i].reset();
        motionLevels[i] = 0.0f;
    }

    filter1StageA.reset();
    filter1StageB.reset();
    filter2StageA.reset();
    filter2StageB.reset();

    ampEnvelope.noteOn();

    if (filterEnvActive)
        filterEnvelope.noteOn();
    if (gestureActive)
        gestureEnvelope.noteOn();
    if (bodyActive)
        bodyEnvelope.noteOn();
    if (spectralActive)
        spectralEnvelope.noteOn();

    for (size_t i = 0; i < (size_t) numMotionEnvelopes; ++i)
        if (preset.motionEnvEnabled[i])
            motionEnvelopes[i].noteOn();
}

// Both stages of a filter share one type. A mode of 0 or below gives low pass, 2 high pass and
// anything else band pass. The filters' memory isn't cleared here; startEnvelopes does that.
void PadVoice::takeFilterSettings (const PresetData& preset) noexcept
{
    const auto type1 = filterTypeForMode (preset.filter1Mode);
    const auto type2 = filterTypeForMode (preset.filter2Mode);
    filter1StageA.setType (type1);
    filter1StageB.setType (type1);
    filter2StageA.setType (type2);
    filter2StageB.setType (type2);

    osc1PulseWidth = preset.osc1PulseWidth;
    osc2PulseWidth = preset.osc2PulseWidth;
    filter1Cutoff = preset.filter1Cutoff;
    filter1Resonance = preset.filter1Resonance;
    filter2Cutoff = preset.filter2Cutoff;
    filter2Resonance = preset.filter2Resonance;
    filter1Mix = preset.filter1Enabled ? 1.0f : 0.0f;
    filter2Mix = preset.filter2Enabled ? 1.0f : 0.0f;
    filterEnvMix = preset.filterEnvEnabled ? 1.0f : 0.0f;
}

void PadVoice::release() noexcept
{
    // A repeated release keeps the age counted from the first one.
    if (! released)
        releaseAge = 0.0;

    keyHeld = false;
    released = true;
    gate = false;

    ampEnvelope.noteOff();

    // Relies on the flag still holding its value from the start; clearing it mid-note would leave
    // a running envelope without its note-off.
    if (filterEnvActive)
        filterEnvelope.noteOff();
    if (gestureActive)
        gestureEnvelope.noteOff();
    if (bodyActive)
        bodyEnvelope.noteOff();
    if (spectralActive)
        spectralEnvelope.noteOff();

    // Sent to all of them, including those never started, since no preset is at hand to tell which
    // were enabled.
    for (auto& envelope : motionEnvelopes)
        envelope.noteOff();
}

// Only fills the records. Envelopes already running keep their settings until startEnvelopes
// passes the records on, scaled for the note.
void PadVoice::loadEnvelopeSettings (const PresetData& p) noexcept
{
    ampEnvelopeSettings = clampedEnvelopeSettings (p.attack, p.decay, p.sustain, p.release);
    filterEnvelopeSettings = clampedEnvelopeSettings (p.filterEnvAttack, p.filterEnvDecay, p.filterEnvSustain, p.filterEnvRelease);
    gestureEnvelopeSettings = clampedEnvelopeSettings (p.envGestureAttack, p.envGestureDecay, p.envGestureSustain, p.envGestureRelease);
    bodyEnvelopeSettings = clampedEnvelopeSettings (p.envBodyAttack, p.envBodyDecay, p.envBodySustain, p.envBodyRelease);
    spectralEnvelopeSettings =
        clampedEnvelopeSettings (p.envSpectralAttack, p.envSpectralDecay, p.envSpectralSustain, p.envSpectralRelease);

    for (size_t i = 0; i < (size_t) numMotionEnvelopes; ++i)
        motionEnvelopeSettings[i] =
            clampedEnvelopeSettings (p.motionEnvAttack[i], p.motionEnvDecay[i], p.motionEnvSustain[i], p.motionEnvRelease[i]);
}
} // namespace halvane
