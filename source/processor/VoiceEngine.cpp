/*
 * Turns MIDI messages into sounding voices and keeps their number within the limits of the
 * performance mode. A note-on applies modulation and policy to a copy of the current record, then
 * either starts a free voice from it or queues the note on a stolen voice that fades out first.
 * Voices share one random stream, the pedal and bend state and the last note's frequency, which is
 * where a glide begins. Starting a voice needs a set order: envelope settings, start, glide
 * frequency, filter settings, phases, and phase increments last. A separate budget pass fades
 * surplus voices, and panic clears voices, modulation and effects at once.
 */
#include "EngineInternals.h"
#include "VoiceRendering.h"

// Voices, MIDI notes and controllers, voice allocation, stealing, the voice budget and panic.

using namespace halvane;
namespace k = halvane::kernels;

namespace
{
constexpr std::uint32_t whiteNoiseSeedSalt = 610839777u;
constexpr std::uint32_t auxNoiseSeedSalt = 324508639u;

// Per-note envelope settings: the attack and release scaled by the note's variation.
juce::ADSR::Parameters scaledForNote (const juce::ADSR::Parameters& base, float attackScale, float releaseScale) noexcept
{
    // Decay and sustain pass through unscaled. The floors keep attack and release above zero
    // whatever the scales are, so an envelope has a real attack stage and a real release stage.
    return { k::clamp (base.attack * attackScale, 0.001f, 12.0f), base.decay, base.sustain,
             k::clamp (base.release * releaseScale, 0.05f, 18.0f) };
}

void prepareEnvelope (juce::ADSR& envelope, const juce::ADSR::Parameters& base, double sampleRate, float attackScale,
                      float releaseScale) noexcept
{
    // The sample rate goes in before the parameters because juce::ADSR derives its per-sample
    // rates from both; setting the parameters recalculates them with the new rate.
    envelope.setSampleRate (sampleRate);
    envelope.setParameters (scaledForNote (base, attackScale, releaseScale));
}

// Whole-sample fade length: sample rate x seconds, rounded, within the clamp.
int fadeLengthInSamples (double sampleRate, double seconds, int minimum, int maximum) noexcept
{
    // At 48000 Hz, 0.032 s gives 1536 samples and 0.05 s gives 2400. The minimum lengthens the
    // fade at low sample rates, the maximum shortens it at very high ones.
    return k::clamp ((int) std::lround (sampleRate * seconds), minimum, maximum);
}

// The budget forms its product in single precision.
int budgetFadeLength (double sampleRate, int mode) noexcept
{
    // Higher modes free their voices sooner. At 48000 Hz, mode 1 fades over 2400 samples, mode 2
    // over 1824 and mode 3 over 1152.
    const auto seconds = mode >= 3 ? 0.024f : (mode == 2 ? 0.038f : 0.05f);
    return k::clamp ((int) std::lround ((float) sampleRate * seconds), 512, 8192);
}

// Grows with age and stops at 1, so age can settle a near tie but never outweigh loudness by more
// than the caller's factor. With a scale of 0.025 it is full at age 40, with 0.02 at age 50.
float ageTerm (double age, float scale) noexcept { return k::clamp01 ((float) age * scale); }

float clampedGain (const HalvaneStrellAudioProcessor::PadVoice& v) noexcept { return k::clamp01 (v.smoothedGain); }
float clampedLevel (const HalvaneStrellAudioProcessor::PadVoice& v) noexcept { return k::clamp01 (v.ampLevel); }

// The lowest score is faded first. Gain 0.5, level 0.5 and age 20 give 6 + 2 - 0.5 = 7.5; a
// quieter or older voice scores less and goes earlier.
float roomScore (const HalvaneStrellAudioProcessor::PadVoice& v) noexcept
{
    return 12.0f * clampedGain (v) + 4.0f * clampedLevel (v) - ageTerm (v.age, 0.025f);
}

// The lowest score is stolen. The terms form bands that do not overlap: a released voice reaches
// 11 at most, a held one is at least 19.75, and a voice already fading or waiting for a note sits
// at a million. A held voice is therefore taken only when no released one is available. Keep the
// bands apart when changing a weight.
float stealScore (const HalvaneStrellAudioProcessor::PadVoice& v, bool belowVoiceCap) noexcept
{
    if (v.pendingStart || v.fastRelease)
        return 1000000.0f;

    if (v.gate && ! v.released)
        return 10.0f * clampedGain (v) + (belowVoiceCap ? 200.0f : 20.0f) + 4.0f * clampedLevel (v)
               - 0.25f * ageTerm (v.age, 0.02f);

    return 8.0f * clampedGain (v) + 3.0f * clampedLevel (v) - ageTerm (v.age, 0.02f);
}

float budgetScore (const HalvaneStrellAudioProcessor::PadVoice& v) noexcept
{
    auto score = 4.0f * clampedLevel (v) + 9.0f * clampedGain (v) - ageTerm (v.age, 0.02f);

    if (v.gate && ! v.released)
        score += 3.5f;
    else if (v.released)
        score -= 2.0f;

    return score;
}

// Fade-out shared by making room and the budget: no pending note, reset when the fade ends.
void fadeVoice (HalvaneStrellAudioProcessor::PadVoice& v, int fadeSamples) noexcept
{
    v.pendingStart = false;
    v.pendingNote = -1;
    v.pendingVelocity = 0.0f;
    // Takes the voice out of later searches for a voice to fade and out of the budget's counts,
    // although it stays active. Without it the budget would pick the same voice again on its next
    // pass.
    v.fastRelease = true;
    v.fadeTarget = 0.0f;
    v.fadeSamplesRemaining = v.fadeSamplesTotal = fadeSamples;
    v.release();
}

// Copies the record's envelope times into the voice. It must run before start, which reads these
// stored settings and not the record when it sets up the envelopes.
void loadEnvelopeSettings (HalvaneStrellAudioProcessor::PadVoice& v, const PresetData& p) noexcept
{
    v.ampEnvelopeSettings = clampedEnvelopeSettings (p.attack, p.decay, p.sustain, p.release);
    v.filterEnvelopeSettings = clampedEnvelopeSettings (p.filterEnvAttack, p.filterEnvDecay, p.filterEnvSustain,
                                                        p.filterEnvRelease);
    v.gestureEnvelopeSettings = clampedEnvelopeSettings (p.envGestureAttack, p.envGestureDecay, p.envGestureSustain,
                                                         p.envGestureRelease);
    v.bodyEnvelopeSettings = clampedEnvelopeSettings (p.envBodyAttack, p.envBodyDecay, p.envBodySustain,
                                                      p.envBodyRelease);
    v.spectralEnvelopeSettings = clampedEnvelopeSettings (p.envSpectralAttack, p.envSpectralDecay,
                                                          p.envSpectralSustain, p.envSpectralRelease);

    for (size_t i = 0; i < 4; ++i)
        v.motionEnvelopeSettings[i] = clampedEnvelopeSettings (p.motionEnvAttack[i], p.motionEnvDecay[i],
                                                               p.motionEnvSustain[i], p.motionEnvRelease[i]);
}
} // namespace

//==============================================================================
void HalvaneStrellAudioProcessor::PadVoice::reset() noexcept
{
    note = -1;
    velocity = 0.0f;
    active = released = gate = keyHeld = false;
    ampLevel = 0.0f;
    age = releaseAge = 0.0;
    currentFrequency = targetFrequency = 440.0;
    auraPhaseA = glowPhase = shimmerPhase = subPhase = auraPhaseB = auraMotionPhase = 0.0;

    for (int j = 0; j < 16; ++j)
        osc1Phases[j] = osc1PhaseDeltas[j] = osc2Phases[j] = osc2PhaseDeltas[j] = 0.0;

    // The generator state is kept away from 0 here as well as in start, which draws it from 1
    // upwards.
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
    // Start keeps cutoffs at 20 or more and resonances at 0.01 or more, so -1 can equal no value
    // it sets and marks the last-used values as unknown.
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

    // Cleared together with the envelopes, because release sends a note-off only to the optional
    // envelopes whose flag is set.
    filterEnvActive = gestureActive = bodyActive = spectralActive = false;
    gestureLevel = bodyLevel = spectralLevel = 0.0f;

    for (auto& level : motionLevels)
        level = 0.0f;

    filter1StageA.reset();
    filter1StageB.reset();
    filter2StageA.reset();
    filter2StageB.reset();
}

// Makes the voice silent, then gives its filters their processing spec. The gesture, body,
// spectral and motion envelopes get no sample rate here; start supplies it through
// prepareEnvelope.
void HalvaneStrellAudioProcessor::PadVoice::prepare (double newSampleRate, const juce::dsp::ProcessSpec& monoSpec)
{
    reset();
    ampEnvelope.setSampleRate (newSampleRate);
    filterEnvelope.setSampleRate (newSampleRate);
    filter1StageA.prepare (monoSpec);
    filter1StageB.prepare (monoSpec);
    filter2StageA.prepare (monoSpec);
    filter2StageB.prepare (monoSpec);
}

// Sets up every part of the voice for a new note, assuming nothing about what it played before.
// The envelope settings must already be in the voice. Current and target frequency are both set to
// the note, so a caller that wants a glide must overwrite the current one afterwards.
void HalvaneStrellAudioProcessor::PadVoice::start (int newNote, float newVelocity, double voiceSampleRate,
                                                   juce::Random& random, const PresetData& preset) noexcept
{
    note = newNote;
    velocity = k::clamp01 (newVelocity);
    active = true;
    released = false;
    gate = true;
    keyHeld = true;
    age = releaseAge = 0.0;

    currentFrequency = targetFrequency = juce::MidiMessage::getMidiNoteInHertz (newNote, 440.0);

    // The gain begins at 0 with a target of 1, so a new note fades in instead of jumping to its
    // level.
    fadeGain = 0.0f;
    fadeTarget = 1.0f;
    osc1PulseWidth = preset.osc1PulseWidth;
    osc2PulseWidth = preset.osc2PulseWidth;
    smoothedGain = 0.0f;
    dcInput = dcOutput = lastSourceSample = lastFilteredSample = 0.0f;
    hasLastSourceSample = hasLastFilteredSample = false;

    for (int s = 0; s < 4; ++s)
        ladder1Stages[s] = ladder2Stages[s] = 0.0f;

    ladder1Feedback = ladder2Feedback = 0.0f;
    ladder1Coefficient = ladder2Coefficient = 0.1f;

    filter1Cutoff = k::clamp (preset.filter1Cutoff, 20.0f, 20000.0f);
    filter1Resonance = k::clamp (preset.filter1Resonance, 0.01f, 2.35f);
    filter2Cutoff = k::clamp (preset.filter2Cutoff, 20.0f, 20000.0f);
    filter2Resonance = k::clamp (preset.filter2Resonance, 0.01f, 2.35f);

    filter1Mix = preset.filter1Enabled ? 1.0f : 0.0f;
    filter2Mix = preset.filter2Enabled ? 1.0f : 0.0f;
    filter1LastCutoff = filter1LastResonance = filter2LastCutoff = filter2LastResonance = -1.0f;

    filterEnvMix = preset.filterEnvEnabled ? 1.0f : 0.0f;
    // Decided once at note start: an envelope with a depth of 0.0005 or less is neither prepared
    // nor triggered. Filter 2's depth counts only while filter 2 is on.
    filterEnvActive = preset.filterEnvEnabled
                      && (std::abs (preset.filter1EnvAmount) > 0.0005f
                          || (preset.filter2Enabled && std::abs (preset.filter2EnvAmount) > 0.0005f));
    gestureActive = std::abs (preset.envGestureAmount) > 0.0005f;
    bodyActive = std::abs (preset.envBodyAmount) > 0.0005f;
    spectralActive = std::abs (preset.envSpectralAmount) > 0.0005f;

    // The draws below happen in a fixed order, so a seed and a note order reproduce every offset.
    const auto drawPhase = [&random] { return random.nextDouble() * k::twoPi; };

    // Moving, adding or removing a draw shifts every later one, and the same seed then gives
    // different notes.
    auraPhaseA = drawPhase();
    glowPhase = drawPhase();
    shimmerPhase = drawPhase();
    subPhase = drawPhase();
    auraPhaseB = drawPhase();
    auraMotionPhase = drawPhase();

    for (int j = 0; j < 16; ++j)
        osc1Phases[j] = osc1PhaseDeltas[j] = osc2Phases[j] = osc2PhaseDeltas[j] = 0.0;

    // Limited to 16, the size of the phase arrays. Each unison voice takes two draws, so a count
    // of 4 uses eight and the count affects every value drawn after the loop.
    const auto unison = k::clamp (preset.unisonVoices, 1, 16);

    for (int j = 0; j < unison; ++j)
    {
        osc1Phases[j] = drawPhase();
        osc2Phases[j] = drawPhase();
    }

    // Yields 1 to 2147483646, so the noise generator never begins at 0.
    noiseState = (std::uint32_t) (random.nextInt (2147483646) + 1);

    windPhase = drawPhase();
    windNoise = textureNoise = 0.0f;
    airFilterState[0] = airFilterState[1] = 0.0f;

    phaseOffset = 2.0f * random.nextFloat() - 1.0f;

    const auto variation = k::clamp01 (preset.voiceVariation);
    // Maps a random number to -1..1 and scales it by the variation. With variation 0.5, a draw of
    // 0.75 becomes 0.25, which is a detune of 3.5 cents. At variation 0 the draws are still made
    // and only their effect vanishes.
    const auto draw = [&random, variation] { return (2.0f * random.nextFloat() - 1.0f) * variation; };
    pitchDrift = 0.0f;
    detuneCents = draw() * 14.0f;
    cutoffOffset = draw() * 0.18f;
    // At full variation the attack scale lies between 0.65 and 1.35 and the release scale between
    // 0.55 and 1.45, so neither can reach zero or turn negative.
    attackScale = 1.0f + draw() * 0.35f;
    releaseScale = 1.0f + draw() * 0.45f;
    auraOffset = draw() * 0.55f;
    motionRateOffset = draw() * 0.42f;

    // These two draws are made only when there is variation, so crossing the threshold moves the
    // random stream for the notes that follow.
    if (variation > 0.0005f)
    {
        driftCurrent = 2.0f * random.nextFloat() - 1.0f;
        driftTarget = 2.0f * random.nextFloat() - 1.0f;
    }
    else
    {
        driftCurrent = driftTarget = 0.0f;
    }

    airEnvelope = auraEnvelope = 0.0f;
    pendingStart = false;
    pendingNote = -1;
    pendingVelocity = 0.0f;
    fastRelease = false;
    fadeSamplesRemaining = fadeSamplesTotal = 0;

    prepareEnvelope (ampEnvelope, ampEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);

    // All four motion envelopes are prepared, even those that are switched off; the switch matters
    // only for the note-on at the end.
    for (int i = 0; i < 4; ++i)
        prepareEnvelope (motionEnvelopes[i], motionEnvelopeSettings[i], voiceSampleRate, attackScale, releaseScale);

    if (filterEnvActive)
        prepareEnvelope (filterEnvelope, filterEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (gestureActive)
        prepareEnvelope (gestureEnvelope, gestureEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (bodyActive)
        prepareEnvelope (bodyEnvelope, bodyEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);
    if (spectralActive)
        prepareEnvelope (spectralEnvelope, spectralEnvelopeSettings, voiceSampleRate, attackScale, releaseScale);

    // The reset comes before the note-on because juce::ADSR's noteOn continues from the present
    // level. A reused voice would otherwise start its attack from wherever the last note left off.
    ampEnvelope.reset();
    filterEnvelope.reset();
    gestureEnvelope.reset();
    bodyEnvelope.reset();
    spectralEnvelope.reset();

    for (int i = 0; i < 4; ++i)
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

    for (size_t i = 0; i < 4; ++i)
        if (preset.motionEnvEnabled[i])
            motionEnvelopes[i].noteOn();
}

// Sets the filter types, which start leaves alone, and takes widths, cutoffs, resonances and mixes
// straight from the record. Both stages of a filter get the same type.
void HalvaneStrellAudioProcessor::PadVoice::takeFilterSettings (const PresetData& preset) noexcept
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

void HalvaneStrellAudioProcessor::PadVoice::release() noexcept
{
    // The age counts from the first release. A second call, as when a voice that is already
    // releasing is stolen, must not set it back to zero.
    if (! released)
        releaseAge = 0.0;

    keyHeld = false;
    released = true;
    gate = false;

    ampEnvelope.noteOff();

    if (filterEnvActive)
        filterEnvelope.noteOff();
    if (gestureActive)
        gestureEnvelope.noteOff();
    if (bodyActive)
        bodyEnvelope.noteOff();
    if (spectralActive)
        spectralEnvelope.noteOff();

    // Needs no check for disabled envelopes: a note-off does nothing to an idle juce::ADSR.
    for (auto& envelope : motionEnvelopes)
        envelope.noteOff();
}

//==============================================================================
void HalvaneStrellAudioProcessor::updateVoicePhaseDelta (PadVoice& voice, const PresetData* preset) noexcept
{
    const auto& p = preset != nullptr ? *preset : currentPad;
    // The same count as in renderHalvaneOscillator, limited by the performance mode and at least
    // 1. The two must agree, or the renderer would use copies whose increment is zero.
    const auto n = p.unisonVoices > 0 ? std::min (getPerformanceUnisonCap (p.performanceMode), p.unisonVoices) : 1;

    const auto common = (double) pitchBendSemitones + (double) voice.detuneCents / 100.0;
    const auto b1 = (double) p.osc1Coarse + (double) p.osc1Fine / 100.0 + common;
    // Oscillator 2 is tuned relative to oscillator 1: its pitch contains oscillator 1's coarse and
    // fine values plus its own.
    const auto b2 = (double) p.osc1Coarse + (double) p.osc1Fine / 100.0 + (double) p.osc2Coarse
                    + (double) p.osc2Fine / 100.0 + common;
    // Radians per sample: 440 Hz at 48000 Hz gives about 0.0576. It uses the current frequency,
    // not the target, so a gliding voice needs this recalculated as it moves.
    const auto toIncrement = voice.currentFrequency * k::twoPi / sampleRate;

    for (int j = 0; j < 16; ++j)
    {
        if (j >= n)
        {
            voice.osc1PhaseDeltas[j] = voice.osc2PhaseDeltas[j] = 0.0;
            continue;
        }

        // Spaces the copies evenly from minus to plus the spread, which is in cents. Three copies
        // with a spread of 12 get -0.12, 0 and +0.12 semitones. One copy is handled apart because
        // n - 1 would divide by zero.
        const auto spread = n == 1 ? 0.0 : (2.0 * j / (n - 1) - 1.0) * (double) p.unisonSpread / 100.0;
        voice.osc1PhaseDeltas[j] = std::pow (2.0, (b1 + spread) / 12.0) * toIncrement;
        voice.osc2PhaseDeltas[j] = std::pow (2.0, (b2 + spread) / 12.0) * toIncrement;
    }
}

// Turns the shape control into offsets on tone, body and edge, works out the pulse width, and
// passes both with the voice's phases to the unison kernel. A shape of 0.5 is neutral.
float HalvaneStrellAudioProcessor::renderHalvaneOscillator (PadVoice& voice, const PresetData& preset,
                                                            bool secondOscillator, float lfo1Value, float lfo2Value,
                                                            float tone, float body, float edge) noexcept
{
    const auto wave = secondOscillator ? preset.osc2Wave : preset.osc1Wave;
    const auto shape = secondOscillator ? preset.osc2Shape : preset.osc1Shape;
    const auto kShape = 2.0f * shape - 1.0f;

    auto t = tone, u = body;

    if (kShape > 0.0f)
    {
        // The upper half mainly raises tone, the lower half mainly raises body. Shape 0.75 gives
        // kShape 0.5, so tone rises by 0.39, body by 0.03 and edge by 0.12; the clamps follow once
        // the offsets are added.
        t = tone + 0.78f * kShape;
        u = body + 0.06f * kShape;
    }
    else if (kShape < 0.0f)
    {
        t = tone - 0.16f * std::abs (kShape);
        u = body + 0.64f * std::abs (kShape);
    }

    t = k::clamp01 (t);
    u = k::clamp01 (u);
    const auto e = k::clamp01 (edge + 0.24f * std::abs (kShape));

    const auto n = preset.unisonVoices >= 1
                       ? std::min (getPerformanceUnisonCap (preset.performanceMode), preset.unisonVoices)
                       : 1;

    auto pulseTarget = secondOscillator ? preset.osc2PulseWidth : preset.osc1PulseWidth;

    if (secondOscillator ? preset.osc2PwmEnabled : preset.osc1PwmEnabled)
    {
        // Oscillator 2 follows LFO 2 only while that is enabled and otherwise falls back to LFO 1.
        // Oscillator 1 always uses LFO 1. Value and depth must come from the same LFO.
        const auto useLfo2 = secondOscillator && preset.lfo2Enabled;
        const auto m = useLfo2 ? lfo2Value : lfo1Value;
        const auto d = useLfo2 ? preset.lfo2Depth : preset.lfo1Depth;
        pulseTarget += m * d * (secondOscillator ? preset.osc2PwmDepth : preset.osc1PwmDepth) * 0.42f;
    }

    // Full modulation moves a width of 0.5 to 0.92, but a wider starting point could pass 1. The
    // clamp keeps the pulse from collapsing to a constant level.
    pulseTarget = k::clamp (pulseTarget, 0.05f, 0.95f);

    auto* phases = secondOscillator ? voice.osc2Phases : voice.osc1Phases;
    const auto* increments = secondOscillator ? voice.osc2PhaseDeltas : voice.osc1PhaseDeltas;
    auto& width = secondOscillator ? voice.osc2PulseWidth : voice.osc1PulseWidth;

    return k::renderUnisonOscillator (phases, increments, n, wave, shape, t, u, e, width, pulseTarget);
}

//==============================================================================
void HalvaneStrellAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    // A note-on with velocity 0 is not accepted here and is caught by the next test, which treats
    // it as a note-off. The channel is not checked, so all channels play the same voices.
    if (message.isNoteOn (false))
    {
        startPadVoice (message.getNoteNumber(), message.getFloatVelocity());
        return;
    }

    if (message.isNoteOff (true))
    {
        releasePadVoice (message.getNoteNumber());
        return;
    }

    const auto releasePedalHeldVoices = [this]
    {
        // A voice with its key up but not released is one that only the pedal is sustaining.
        // Voices whose keys are still down are left alone.
        for (auto& v : voices)
            if (v.active && ! v.keyHeld && ! v.released)
                v.release();
    };

    if (message.isController())
    {
        const auto number = message.getControllerNumber();
        const auto value = message.getControllerValue();

        switch (number)
        {
            case 1:
                modWheel = k::clamp01 ((float) value / 127.0f);
                return;

            case 64:
            {
                const auto wasDown = sustainPedalDown;
                sustainPedalDown = value > 63;

                // Only the change from down to up releases voices. Values of 64 and above mean
                // down, so 90 followed by 70 does nothing, while 70 followed by 63 releases.
                if (wasDown && ! sustainPedalDown)
                    releasePedalHeldVoices();

                return;
            }

            case 121:
                sustainPedalDown = false;
                modWheel = aftertouch = pitchBendSemitones = 0.0f;
                releasePedalHeldVoices();
                return;

            case 120:
                panicPadVoices();
                return;

            case 123:
                sustainPedalDown = false;

                for (auto& v : voices)
                {
                    // A stolen voice in mid-fade is switched to a plain fade-out, so its queued
                    // note will not start after all notes were told to stop.
                    if (v.pendingStart && v.fadeSamplesRemaining > 0)
                        v.fastRelease = true;

                    v.pendingStart = false;
                    v.release();
                }

                return;

            default:
                return;
        }
    }

    if (message.isPitchWheel())
    {
        // Centre is 8192 and the range is two semitones either way: 12288 gives +1 and 0 gives -2.
        pitchBendSemitones = k::clamp ((float) (message.getPitchWheelValue() - 8192) / 8192.0f * 2.0f, -2.0f, 2.0f);
        return;
    }

    if (message.isAftertouch())
    {
        // Polyphonic aftertouch and channel pressure write the same value, so the latest message
        // wins and applies to the whole instrument, whichever key it named.
        aftertouch = k::clamp01 ((float) message.getAfterTouchValue() / 127.0f);
        return;
    }

    if (message.isChannelPressure())
        aftertouch = k::clamp01 ((float) message.getChannelPressureValue() / 127.0f);
}

void HalvaneStrellAudioProcessor::releasePadVoice (int note) noexcept
{
    // Goes through every voice without stopping at a match, since striking a note again does not
    // end its earlier voice and several may carry the same number.
    for (auto& v : voices)
    {
        if (v.pendingStart && v.pendingNote == note)
        {
            // The stolen voice finishes its fade and is reset instead of starting this note.
            v.pendingStart = false;
            v.pendingNote = -1;
            v.pendingVelocity = 0.0f;
            v.fastRelease = true;
        }

        if (v.active && v.note == note)
        {
            v.keyHeld = false;

            // With the pedal down, only keyHeld changes. The gate stays open and the voice still
            // counts as held until the pedal comes up.
            if (! sustainPedalDown)
                v.release();
        }
    }
}

void HalvaneStrellAudioProcessor::startPadVoice (int note, float velocity) noexcept
{
    // Modulation and the performance policy change a copy, so they shape this note without being
    // written back into the current record.
    auto copy = currentPad;
    applyExpandedMatrixTargetModulation (copy, modulationSums);
    applyPerformanceCpuPolicyToPad (copy);

    const auto frequency = juce::MidiMessage::getMidiNoteInHertz (note, 440.0);
    const auto glides = copy.glideEnabled && copy.glideTime > 0.0001f && hasLastNote;
    // The last frequency is stored even when glide is off, so switching it on later glides from
    // the note just played. The first note after a panic has no source and starts at its own
    // pitch.
    const auto glideSource = glides ? lastNoteFrequency : frequency;
    lastNoteFrequency = frequency;
    hasLastNote = true;

    const auto mode = k::clamp (currentPad.performanceMode, 0, 3);
    const auto budget = k::clamp (getPerformanceActiveVoiceBudget (mode), 1, numVoices);
    const auto voiceCap = k::clamp (getPerformanceVoiceCap (mode), 1, numVoices);

    int activeCount = 0, heldCount = 0;

    for (const auto& v : voices)
    {
        activeCount += v.active ? 1 : 0;
        heldCount += (v.active && v.gate && ! v.pendingStart) ? 1 : 0;
    }

    // Make room by fading the weakest released voices; held voices are never faded here.
    if (activeCount >= budget)
    {
        // The extra one makes space for the new note: with a budget of 8 and 9 active voices, two
        // are faded. The limit of 4 keeps a single note from cutting off many tails together.
        const auto fades = std::min (activeCount - budget + 1, 4);
        const auto length = fadeLengthInSamples (sampleRate, 0.05, 256, 8192);

        for (int f = 0; f < fades; ++f)
        {
            PadVoice* weakest = nullptr;
            float weakestScore = 0.0f;

            for (auto& v : voices)
            {
                // Voices that are already fading or waiting for a note are skipped, so each turn
                // of the outer loop finds a different voice.
                if (! v.active || v.gate || v.pendingStart || v.fastRelease)
                    continue;

                const auto score = roomScore (v);

                if (weakest == nullptr || score < weakestScore)
                {
                    weakest = &v;
                    weakestScore = score;
                }
            }

            if (weakest == nullptr)
                break;

            fadeVoice (*weakest, length);
            weakest->pendingFrequency = 440.0;
        }
    }

    PadVoice* chosen = nullptr;

    for (auto& v : voices)
    {
        // Faded voices stay active until their fade ends, so the room made above generally helps
        // later notes; this one needs a voice that is free already.
        if (! v.active)
        {
            chosen = &v;
            break;
        }
    }

    if (chosen == nullptr)
    {
        // Steal: the lowest score wins and voice 0 wins every tie, so a note is never dropped.
        const auto belowCap = heldCount < voiceCap;
        float best = 0.0f;

        for (auto& v : voices)
        {
            const auto score = stealScore (v, belowCap);

            if (chosen == nullptr || score < best)
            {
                chosen = &v;
                best = score;
            }
        }

        auto& v = *chosen;
        v.pendingStart = true;
        v.pendingNote = note;
        v.pendingVelocity = k::clamp01 (velocity);
        // Left false so that the end of the fade starts the queued note. True would mean the voice
        // is simply reset, which is how releasePadVoice cancels such a note.
        v.fastRelease = false;
        v.fadeTarget = 0.0f;
        v.fadeSamplesRemaining = v.fadeSamplesTotal = fadeLengthInSamples (sampleRate, 0.032, 256, 8192);
        v.pendingFrequency = std::max (glideSource, 1.0);
        v.release();
        return;
    }

    auto& v = *chosen;
    loadEnvelopeSettings (v, copy);
    v.start (note, velocity, sampleRate, voiceRandom, copy);
    // Must follow start, which sets the current frequency to the note itself. The target stays at
    // the note, so the difference between the two is the glide. The floor of 1 Hz keeps the
    // frequency positive.
    v.currentFrequency = std::max (glideSource, 1.0);

    v.takeFilterSettings (copy);
    v.filter1LastCutoff = v.filter1LastResonance = v.filter2LastCutoff = v.filter2LastResonance = -1.0f;

    // Replaces the random phases with fixed ones. Start has made its draws by now, so this switch
    // does not alter the random stream.
    if (! copy.unisonRandomPhaseEnabled)
    {
        const auto n = copy.unisonVoices >= 1
                           ? std::min (getPerformanceUnisonCap (copy.performanceMode), copy.unisonVoices)
                           : 1;

        if (n == 1)
        {
            v.osc1Phases[0] = v.osc2Phases[0] = 0.0;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                // Spreads the copies evenly around zero across unisonPhase turns. Three copies
                // with a value of 0.5 start at -90, 0 and +90 degrees; the factor 1.37 gives
                // oscillator 2 a wider spread than oscillator 1.
                const auto phase = ((double) i / (n - 1) - 0.5) * k::twoPi * (double) copy.unisonPhase;
                v.osc1Phases[i] = phase;
                v.osc2Phases[i] = 1.37 * phase;
            }
        }
    }

    // Comes last because it reads the current frequency and the detune set above. Passing the copy
    // keeps the tuning in line with the modulated settings of this note.
    updateVoicePhaseDelta (v, &copy);
}

// Unlike the search in startPadVoice, this may fade held voices too. Mode 0 has no enforcement,
// and the negated comparison also turns away a sample rate that is not a number.
void HalvaneStrellAudioProcessor::enforcePerformanceVoiceBudget() noexcept
{
    const auto mode = currentPad.performanceMode;

    if (mode < 1 || ! (sampleRate > 0.0))
        return;

    const auto row = std::min (mode, 3);
    const auto budget = k::clamp (getPerformanceActiveVoiceBudget (row), 1, numVoices);
    // Never above the total budget, and at least 1, so one held voice always survives the first
    // pass.
    const auto heldLimit = std::min (std::max (getPerformanceVoiceCap (row), 1), budget);
    const auto length = budgetFadeLength (sampleRate, row);

    const auto countVoices = [this] (auto&& belongs)
    {
        int count = 0;

        for (const auto& v : voices)
            count += belongs (v) ? 1 : 0;

        return count;
    };

    const auto isHeld = [] (const PadVoice& v)
    { return v.active && v.gate && ! v.released && ! v.fastRelease && ! v.pendingStart; };
    const auto isSounding = [] (const PadVoice& v) { return v.active && ! v.fastRelease && ! v.pendingStart; };

    const auto runPass = [&] (auto&& belongs, int limit)
    {
        // Each turn fades one voice, which then leaves both groups because fastRelease is set. The
        // fixed bound guarantees an end on the audio path.
        for (int pass = 0; pass < 32; ++pass)
        {
            if (countVoices (belongs) <= limit)
                return;

            PadVoice* weakest = nullptr;
            float weakestScore = 0.0f;

            for (auto& v : voices)
            {
                if (! belongs (v))
                    continue;

                const auto score = budgetScore (v);

                if (weakest == nullptr || score < weakestScore)
                {
                    weakest = &v;
                    weakestScore = score;
                }
            }

            if (weakest == nullptr)
                return;

            fadeVoice (*weakest, length);
        }
    };

    // Held voices are trimmed first, then the total. With a held limit of 4 and a budget of 6,
    // five held and three released voices lose one held voice, and the seven left then lose their
    // weakest. Voices with a queued note belong to neither group.
    runPass (isHeld, heldLimit);
    runPass (isSounding, budget);
}

//==============================================================================
void HalvaneStrellAudioProcessor::panicPadVoices() noexcept
{
    // An immediate cut with no fades. Queued notes vanish as well, since reset clears the pending
    // fields.
    for (auto& v : voices)
        v.reset();

    sustainPedalDown = false;
    pitchBendSemitones = 0.0f;
    lastNoteFrequency = 440.0;
    // Without a last note, the next one starts at its own pitch even when glide is on.
    hasLastNote = false;

    for (int i = 0; i < 3; ++i)
    {
        renderLfoPhase[i] = 0.0;
        renderLfoValue[i] = 0.0f;
        lfoPhase[i] = 0.0;
        lfoValue[i] = 0.0f;
    }

    driftPhase = 0.0;
    resetGlints();

    for (int i = 0; i < 2; ++i)
    {
        randomPhase[i] = 0.0;
        randomSources[i] = {};
    }

    // The two noise sources mix different salts into the clock value, so they do not run from the
    // same seed.
    whiteNoiseState = k::nonZeroSeed (juce::Time::getMillisecondCounter() ^ whiteNoiseSeedSalt, whiteNoiseSeedSalt);
    auxNoiseState = k::nonZeroSeed (juce::Time::getMillisecondCounter() ^ auxNoiseSeedSalt, auxNoiseSeedSalt);

    for (auto& state : pinkNoiseState)
        state = 0.0f;

    engineGainInUse = currentPad.engineGain;
    normalisationGain = 1.0f;
    softClipMix = currentPad.softClipEnabled ? 1.0f : 0.0f;

    {
        auto record = currentPad;
        keepAudioSideStrings (record, audioPad);   // panic may run on the audio thread (controller 120)
        audioPad = record;
    }

    audioPadInitialised = false;

    // The smoothed effect amounts drop to zero along with the effects' own buffers, so old tails
    // are not heard and the amounts build up again from silence.
    chorusAmountSmoothed = ensembleAmountSmoothed = dimensionAmountSmoothed = reverbAmountSmoothed = 0.0f;
    modulationWetSmoothed = delayMixSmoothed = reverbWetSmoothed = 0.0f;
    chorusEffect.reset();
    delayLineLeft.reset();
    delayLineRight.reset();
    noiseFilter.reset();
    noiseFilterCutoff = k::clamp (currentPad.noiseFilterCutoff, 20.0f, 20000.0f);
    reverbEffect.reset();

    resetModulationState();
}

void HalvaneStrellAudioProcessor::triggerPanic()
{
    // Holds the processor's callback lock so that voices and effects are not cleared while an
    // audio block is being rendered. Controller 120 calls panicPadVoices directly instead.
    const juce::ScopedLock lock (getCallbackLock());
    panicPadVoices();
}
