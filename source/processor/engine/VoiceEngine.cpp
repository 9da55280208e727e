/*
 * Turns note, controller and pressure messages into state on a fixed array of voices, which the
 * renderer then plays sample by sample. A note-on builds a modulated copy of the preset, starts
 * fades if the mode's budget is full, then either starts a free voice at once or leaves the note
 * pending on a stolen one. Stealing and the budget only set flags and a fade count; the renderer's
 * control stage finishes the fade and then resets the voice or starts the pending note. Set the
 * sample rate first, since fade lengths and phase increments derive from it.
 */
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/VoiceKernels.h"

// Voices, MIDI notes and controllers, voice allocation, stealing, the voice budget, panic and the engine
// sync of the voices.

namespace halvane
{
namespace k = kernels;

namespace
{
// Two different salts, so the white and auxiliary generators get different seeds even when both
// read the same millisecond count in a panic.
constexpr std::uint32_t whiteNoiseSeedSalt = 610839777u;
constexpr std::uint32_t auxNoiseSeedSalt = 324508639u;

// Whole-sample fade length: sample rate x seconds, rounded, within the clamp.
int fadeLengthInSamples (double sampleRate, double seconds, int minimum, int maximum) noexcept
{
    // At 44100 Hz, 0.032 s gives 1411 samples and 0.05 s gives 2205. At 192000 Hz, 0.05 s would be
    // 9600, so a maximum of 8192 cuts it short.
    return k::clamp ((int) std::lround (sampleRate * seconds), minimum, maximum);
}

// The budget forms its product in single precision.
int budgetFadeLength (double sampleRate, int mode) noexcept
{
    // Higher modes fade faster: at 44100 Hz mode 1 takes 2205 samples, mode 2 takes 1676 and mode
    // 3 takes 1058.
    const auto seconds = mode >= 3 ? 0.024f : (mode == 2 ? 0.038f : 0.05f);
    return k::clamp ((int) std::lround ((float) sampleRate * seconds), 512, 8192);
}

// Subtracted from the scores below, so of two equally loud voices the older goes first. It stops
// growing at 1, which a scale of 0.02 reaches at age 50 and 0.025 at age 40.
float ageTerm (double age, float scale) noexcept { return k::clamp01 ((float) age * scale); }

float clampedGain (const PadVoice& v) noexcept { return k::clamp01 (v.smoothedGain); }
float clampedLevel (const PadVoice& v) noexcept { return k::clamp01 (v.ampLevel); }

// In all three scores the lowest value marks the voice to give up. Here the smoothed gain weighs
// three times as much as the envelope level.
float roomScore (const PadVoice& v) noexcept { return 12.0f * clampedGain (v) + 4.0f * clampedLevel (v) - ageTerm (v.age, 0.025f); }

float stealScore (const PadVoice& v, bool belowVoiceCap) noexcept
{
    // Voices already fading or waiting for a stolen note are chosen only when every voice is in
    // that state.
    if (v.pendingStart || v.fastRelease)
        return 1000000.0f;

    // A held voice scores at least 20 - 0.25 = 19.75, while the released formula below tops out at
    // 8 + 3 = 11, so released voices are stolen before held ones.
    if (v.gate && ! v.released)
        return 10.0f * clampedGain (v) + (belowVoiceCap ? 200.0f : 20.0f) + 4.0f * clampedLevel (v) - 0.25f * ageTerm (v.age, 0.02f);

    return 8.0f * clampedGain (v) + 3.0f * clampedLevel (v) - ageTerm (v.age, 0.02f);
}

float budgetScore (const PadVoice& v) noexcept
{
    // Holding a key is only a modest advantage here. A new held voice with level 0.5 and gain 0.1
    // scores 2 + 0.9 + 3.5 = 6.4, less than a new released one with level 0.5 and gain 0.8 at 2 +
    // 7.2 - 2 = 7.2, so the held voice would be faded first.
    auto score = 4.0f * clampedLevel (v) + 9.0f * clampedGain (v) - ageTerm (v.age, 0.02f);

    if (v.gate && ! v.released)
        score += 3.5f;
    else if (v.released)
        score -= 2.0f;

    return score;
}

// The state-variable filter divides by its resonance, so zero, negative, NaN and infinite values
// all become 0.01.
float finiteResonance (float resonance) noexcept { return std::isfinite (resonance) ? std::max (resonance, 0.01f) : 0.01f; }

// Fade-out shared by making room and the budget: no pending note, reset when the fade ends.
void fadeVoice (PadVoice& v, int fadeSamples) noexcept
{
    v.pendingStart = false;
    v.pendingNote = -1;
    v.pendingVelocity = 0.0f;
    // This flag also takes the voice out of the candidates in makeRoom and the budget passes,
    // which is how their loops move on to the next voice instead of picking the same one again.
    v.fastRelease = true;
    v.fadeTarget = 0.0f;
    v.fadeSamplesRemaining = v.fadeSamplesTotal = fadeSamples;
    v.release();
}

} // namespace

//==============================================================================
void VoiceEngine::updateVoicePhaseDelta (PadVoice& voice, const PresetData& p) noexcept
{
    // A unison count of zero or less still plays one oscillator pair; larger counts are limited by
    // the performance mode.
    const auto n = p.unisonVoices > 0 ? std::min (getPerformanceUnisonCap (p.performanceMode), p.unisonVoices) : 1;

    // Everything is summed in semitones before one conversion to a ratio; detune and fine tuning
    // are in cents, hence the division by 100.
    const auto common = (double) controllerState.pitchBendSemitones + (double) voice.detuneCents / 100.0;
    const auto b1 = (double) p.osc1Coarse + (double) p.osc1Fine / 100.0 + common;
    // Oscillator 2 is tuned relative to oscillator 1, so moving oscillator 1's coarse or fine
    // setting shifts both.
    const auto b2 = (double) p.osc1Coarse + (double) p.osc1Fine / 100.0 + (double) p.osc2Coarse + (double) p.osc2Fine / 100.0 + common;
    // Radians per sample at the voice's current, possibly gliding, frequency, so this method has
    // to run again whenever that frequency, the bend or the tuning changes.
    const auto toIncrement = voice.currentFrequency * k::twoPi / sampleRate;

    for (int j = 0; j < maxUnisonVoices; ++j)
    {
        if (j >= n)
        {
            voice.osc1PhaseDeltas[j] = voice.osc2PhaseDeltas[j] = 0.0;
            continue;
        }

        // Places the unison voices evenly from -unisonSpread to +unisonSpread cents: three voices
        // with a spread of 20 get -0.2, 0 and +0.2 semitones. A single voice is handled apart
        // because n - 1 would be zero.
        const auto spread = n == 1 ? 0.0 : (2.0 * j / (n - 1) - 1.0) * (double) p.unisonSpread / 100.0;
        voice.osc1PhaseDeltas[j] = std::pow (2.0, (b1 + spread) / 12.0) * toIncrement;
        voice.osc2PhaseDeltas[j] = std::pow (2.0, (b2 + spread) / 12.0) * toIncrement;
    }
}

//==============================================================================
void VoiceEngine::handleMidiMessage (const juce::MidiMessage& message, const PresetData& currentPad,
                                     const ModulationSums& voiceSums) noexcept
{
    // The arguments to isNoteOn and isNoteOff make a note-on with velocity 0 count as a note-off,
    // as MIDI running status relies on.
    if (message.isNoteOn (false))
    {
        startPadVoice (message.getNoteNumber(), message.getFloatVelocity(), currentPad, voiceSums);
        return;
    }

    if (message.isNoteOff (true))
    {
        releasePadVoice (message.getNoteNumber());
        return;
    }

    if (message.isController())
    {
        handleController (message.getControllerNumber(), message.getControllerValue());
        return;
    }

    if (message.isPitchWheel())
    {
        // The wheel spans two semitones each way: 0 gives -2, the centre 8192 gives 0, and 16383
        // gives just under +2. Only the value is stored; updateVoicePhaseDelta applies it.
        controllerState.pitchBendSemitones = k::clamp ((float) (message.getPitchWheelValue() - 8192) / 8192.0f * 2.0f, -2.0f, 2.0f);
        return;
    }

    if (message.isAftertouch())
    {
        // Key pressure and channel pressure share one value, so the latest message wins and the
        // key's note number plays no part.
        controllerState.aftertouch = k::clamp01 ((float) message.getAfterTouchValue() / 127.0f);
        return;
    }

    if (message.isChannelPressure())
        controllerState.aftertouch = k::clamp01 ((float) message.getChannelPressureValue() / 127.0f);
}

void VoiceEngine::releasePedalHeldVoices() noexcept
{
    for (auto& v : voices)
        if (v.active && ! v.keyHeld && ! v.released)
            v.release();
}

void VoiceEngine::handleController (int number, int value) noexcept
{
    switch (number)
    {
        case 1: controllerState.modWheel = k::clamp01 ((float) value / 127.0f); return;

        case 64:
        {
            const auto wasDown = controllerState.sustainPedalDown;
            controllerState.sustainPedalDown = value > 63;

            // Acts only on the change from down to up (64 or more, then 63 or less), so repeated
            // pedal-up messages release nothing again.
            if (wasDown && ! controllerState.sustainPedalDown)
                releasePedalHeldVoices();

            return;
        }

        case 121:
            // The pedal is cleared without an edge from controller 64, so voices it was holding
            // must be released here. Notes whose keys are still down play on.
            controllerState.sustainPedalDown = false;
            controllerState.modWheel = controllerState.aftertouch = controllerState.pitchBendSemitones = 0.0f;
            releasePedalHeldVoices();
            return;

        case 123:
            controllerState.sustainPedalDown = false;

            for (auto& v : voices)
            {
                // A voice partway through a steal completes its fade and is reset. The flag must
                // be set before pendingStart is cleared, since the test reads it.
                if (v.pendingStart && v.fadeSamplesRemaining > 0)
                    v.fastRelease = true;

                v.pendingStart = false;
                v.release();
            }

            return;

        default: return;
    }
}

void VoiceEngine::releasePadVoice (int note) noexcept
{
    for (auto& v : voices)
    {
        // Until the fade ends, a stolen voice still carries its old note in `note` and the new one
        // in `pendingNote`, so both are checked. The loop runs over every voice because the same
        // note may sound on several.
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

            if (! controllerState.sustainPedalDown)
                v.release();
        }
    }
}

void VoiceEngine::startPadVoice (int note, float velocity, const PresetData& currentPad, const ModulationSums& voiceSums) noexcept
{
    // The note takes its settings from the preset with the modulation sums applied, while the
    // voice limits below use the unmodulated performance mode.
    const auto copy = makeModulatedCopy (currentPad, voiceSums);

    const auto frequency = juce::MidiMessage::getMidiNoteInHertz (note, 440.0);
    const auto glides = copy.glideEnabled && copy.glideTime > 0.0001f && controllerState.hasLastNote;
    // Must be read before the next line overwrites the last frequency with this note's own.
    // Without a glide the source equals the target, so the pitch starts in place.
    const auto glideSource = glides ? controllerState.lastNoteFrequency : frequency;
    controllerState.lastNoteFrequency = frequency;
    controllerState.hasLastNote = true;

    const auto mode = k::clamp (currentPad.performanceMode, 0, 3);
    const auto budget = k::clamp (getPerformanceActiveVoiceBudget (mode), 1, numVoices);
    const auto voiceCap = k::clamp (getPerformanceVoiceCap (mode), 1, numVoices);

    int activeCount = 0, heldCount = 0;

    for (const auto& v : voices)
    {
        activeCount += v.active ? 1 : 0;
        heldCount += (v.active && v.gate && ! v.pendingStart) ? 1 : 0;
    }

    // Asks for enough fades to bring the count one below the budget, at most four per note. With a
    // budget of 8 and 10 active voices that is 3. Fading voices stay active until their fade ends,
    // so this makes room for later notes rather than for this one.
    if (activeCount >= budget)
        makeRoom (std::min (activeCount - budget + 1, 4));

    for (auto& v : voices)
    {
        if (! v.active)
        {
            startOnVoice (v, note, velocity, copy, glideSource);
            return;
        }
    }

    stealVoice (note, velocity, glideSource, heldCount < voiceCap);
}

// Fades up to `fades` of the weakest released voices; held voices are never faded to make room.
void VoiceEngine::makeRoom (int fades) noexcept
{
    const auto length = fadeLengthInSamples (sampleRate, 0.05, 256, 8192);

    for (int f = 0; f < fades; ++f)
    {
        PadVoice* weakest = nullptr;
        float weakestScore = 0.0f;

        for (auto& v : voices)
        {
            // Voices that are already fading or have a note waiting are on their way out or spoken
            // for, so they are skipped. With no candidate left the outer loop stops early.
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

// The lowest score wins and voice 0 wins every tie, so a note is never dropped: the voice fades out and
// starts the note when its fade ends.
void VoiceEngine::stealVoice (int note, float velocity, double glideSource, bool belowVoiceCap) noexcept
{
    PadVoice* chosen = nullptr;
    float best = 0.0f;

    for (auto& v : voices)
    {
        const auto score = stealScore (v, belowVoiceCap);

        // The strict comparison keeps the lowest index on a tie. If every voice is already fading
        // or pending, all score 1000000 and voice 0 takes this note in place of any it had
        // waiting.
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
    // Clears a fast release that may already be running, because that flag would end the fade in a
    // reset instead of the pending note.
    v.fastRelease = false;
    v.fadeTarget = 0.0f;
    v.fadeSamplesRemaining = v.fadeSamplesTotal = fadeLengthInSamples (sampleRate, 0.032, 256, 8192);
    v.pendingFrequency = std::max (glideSource, 1.0);
    v.release();
}

// A free voice starts the note from the note's modulated copy; without random unison phases the unison
// voices start spread across the phase setting.
void VoiceEngine::startOnVoice (PadVoice& v, int note, float velocity, const PresetData& copy, double glideSource) noexcept
{
    v.loadEnvelopeSettings (copy);
    v.start (note, velocity, sampleRate, voiceRandom, copy);
    // Written after start so that the glide source is the frequency that stands. The floor of 1 Hz
    // keeps it positive.
    v.currentFrequency = std::max (glideSource, 1.0);

    v.takeFilterSettings (copy);
    // No real setting can equal -1, since cutoffs are at least 20 Hz and resonances at least 0.01,
    // so the values remembered from the previous note cannot pass for current ones.
    v.filter1LastCutoff = v.filter1LastResonance = v.filter2LastCutoff = v.filter2LastResonance = -1.0f;

    if (! copy.unisonRandomPhaseEnabled)
    {
        const auto n = copy.unisonVoices >= 1 ? std::min (getPerformanceUnisonCap (copy.performanceMode), copy.unisonVoices) : 1;

        if (n == 1)
        {
            v.osc1Phases[0] = v.osc2Phases[0] = 0.0;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                // Centred on zero: three voices with unisonPhase 0.5 start at -pi/2, 0 and +pi/2.
                // Oscillator 2 takes 1.37 times that, so the two oscillators' offsets differ
                // except at zero.
                const auto phase = ((double) i / (n - 1) - 0.5) * k::twoPi * (double) copy.unisonPhase;
                v.osc1Phases[i] = phase;
                v.osc2Phases[i] = 1.37 * phase;
            }
        }
    }

    // Comes last because the increments depend on the current frequency and detune of the voice
    // just started.
    updateVoicePhaseDelta (v, copy);
}

void VoiceEngine::enforcePerformanceVoiceBudget (int performanceMode) noexcept
{
    const auto mode = performanceMode;

    // Mode 0 has no budget enforcement. The negated comparison also rejects a NaN sample rate.
    if (mode < 1 || ! (sampleRate > 0.0))
        return;

    const auto row = std::min (mode, 3);
    const auto budget = k::clamp (getPerformanceActiveVoiceBudget (row), 1, numVoices);
    // Held voices may never claim more than the whole budget, even if the mode's voice cap is
    // larger.
    const auto heldLimit = std::min (std::max (getPerformanceVoiceCap (row), 1), budget);
    const auto length = budgetFadeLength (sampleRate, row);

    const auto countVoices = [this] (auto&& belongs)
    {
        int count = 0;

        for (const auto& v : voices)
            count += belongs (v) ? 1 : 0;

        return count;
    };

    const auto isHeld = [] (const PadVoice& v) { return v.active && v.gate && ! v.released && ! v.fastRelease && ! v.pendingStart; };
    const auto isSounding = [] (const PadVoice& v) { return v.active && ! v.fastRelease && ! v.pendingStart; };

    const auto runPass = [&] (auto&& belongs, int limit)
    {
        // Each fade removes one voice from the count, since both predicates exclude fast releases,
        // so the loop ends at the limit; the pass count is a further bound.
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

    // Held voices are trimmed first, then everything still sounding. With a held limit of 6, a
    // budget of 8, 7 held voices and 3 tails, the first pass fades one held voice and the second
    // fades the weakest of the remaining 9.
    runPass (isHeld, heldLimit);
    runPass (isSounding, budget);
}

//==============================================================================
void VoiceEngine::panicPadVoices (const PresetData& currentPad) noexcept
{
    // Resets at once, with no fade, which also discards pending notes. The mod wheel and
    // aftertouch keep their values, unlike with controller 121.
    for (auto& v : voices)
        v.reset();

    controllerState.sustainPedalDown = false;
    controllerState.pitchBendSemitones = 0.0f;
    controllerState.lastNoteFrequency = 440.0;
    controllerState.hasLastNote = false;

    auto& r = rendererState;

    for (int i = 0; i < 3; ++i)
    {
        r.renderLfoPhase[i] = 0.0;
        r.renderLfoValue[i] = 0.0f;
    }

    r.driftPhase = 0.0;
    r.resetGlints();

    noiseSource.whiteNoiseState = k::nonZeroSeed (juce::Time::getMillisecondCounter() ^ whiteNoiseSeedSalt, whiteNoiseSeedSalt);
    r.auxNoiseState = k::nonZeroSeed (juce::Time::getMillisecondCounter() ^ auxNoiseSeedSalt, auxNoiseSeedSalt);

    for (auto& state : noiseSource.pinkNoiseState)
        state = 0.0f;

    // Set directly rather than approached through followEngineGain, as nothing is sounding that
    // could click.
    r.engineGainInUse = currentPad.engineGain;
    r.normalisationGain = 1.0f;
    r.softClipMix = currentPad.softClipEnabled ? 1.0f : 0.0f;

    {
        // The strings are settled on a local copy, as currentPad is const, before it replaces the
        // audio-side record.
        auto record = currentPad;
        keepAudioSideStrings (record, audioPad); // panic may run on the audio thread (controller 120)
        audioPad = record;
    }

    audioPadInitialised = false;

    noiseSource.noiseFilter.reset();
    noiseSource.noiseFilterCutoff = k::clamp (currentPad.noiseFilterCutoff, 20.0f, 20000.0f);
}

//==============================================================================
VoiceEngine::VoiceEngine() = default;

void VoiceEngine::prepare (double newSampleRate, int maxBlock, const PresetData& currentPad)
{
    sampleRate = newSampleRate;
    controllerState.hasLastNote = false;
    controllerState.lastNoteFrequency = 440.0;

    // One channel, because each voice and the shared noise are mono.
    const juce::dsp::ProcessSpec monoSpec { sampleRate, (juce::uint32) maxBlock, 1 };

    for (auto& voice : voices)
        voice.prepare (sampleRate, monoSpec);

    noiseSource.noiseFilter.prepare (monoSpec);
    noiseSource.noiseFilter.reset();
    // Only the noise cutoff and the soft clip switch are read from the preset here; the voices'
    // envelope and filter settings arrive through syncHalvaneEngineFromPad.
    noiseSource.noiseFilterCutoff = juce::jlimit (20.0f, 20000.0f, currentPad.noiseFilterCutoff);

    rendererState.softClipMix = currentPad.softClipEnabled ? 1.0f : 0.0f;
    rendererState.normalisationGain = 1.0f;
    rendererState.resetGlints();
}

void VoiceEngine::releaseResources() noexcept
{
    for (auto& voice : voices)
        voice.reset();

    controllerState.hasLastNote = false;
    controllerState.lastNoteFrequency = 440.0;
    rendererState.resetGlints();
}

void VoiceEngine::takePreset (const PresetData& record) noexcept
{
    audioPad = record;
    audioPadInitialised = false;
    // Reseeding makes the voices' random sequence start over, so the same notes after taking the
    // same record draw the same numbers. Voices already sounding are not reset.
    voiceRandom.setSeed (record.seed);
    rendererState.engineGainInUse = record.engineGain;
}

void VoiceEngine::followEngineGain (float target) noexcept
{
    // Covers 0.15 % of the remaining distance per call, so half of a change takes about 462 calls.
    // The speed therefore follows the block rate, not the sample rate.
    rendererState.engineGainInUse += (target - rendererState.engineGainInUse) * 0.0015f;
}

bool VoiceEngine::anyVoiceBusy() const noexcept
{
    for (const auto& voice : voices)
        if (voice.active || voice.pendingStart)
            return true;

    return false;
}

int VoiceEngine::getNumActiveVoices() const noexcept
{
    int count = 0;

    // Voices that are fading out still count, so the result can exceed the performance budget for
    // a while.
    for (const auto& voice : voices)
        count += voice.active ? 1 : 0;

    return count;
}

void RendererState::resetGlints() noexcept
{
    // Leaves auxNoiseState alone, so the random sequence carries on; a panic reseeds it
    // separately.
    glintPhase = glintIncrement = 0.0;
    glintLevel = glintTarget = glintNoise = 0.0f;
    glintCountdown = 0;
}

//==============================================================================
void VoiceEngine::syncHalvaneEngineFromPad (const PresetData& pad, const kernels::EnvelopeSettings& ampSettings,
                                            const kernels::EnvelopeSettings& filterSettings) noexcept
{
    noiseSource.updateHalvaneNoiseFilter (pad, sampleRate);

    const auto type1 = filterTypeForMode (pad.filter1Mode);
    const auto type2 = filterTypeForMode (pad.filter2Mode);
    const auto gestureSettings =
        clampedEnvelopeSettings (pad.envGestureAttack, pad.envGestureDecay, pad.envGestureSustain, pad.envGestureRelease);
    const auto bodySettings = clampedEnvelopeSettings (pad.envBodyAttack, pad.envBodyDecay, pad.envBodySustain, pad.envBodyRelease);
    const auto spectralSettings =
        clampedEnvelopeSettings (pad.envSpectralAttack, pad.envSpectralDecay, pad.envSpectralSustain, pad.envSpectralRelease);

    // Filter 1's cutoff is used as stored; the state-variable stages still need a finite, positive cutoff
    // below Nyquist.
    const auto stored1 = std::isfinite (pad.filter1Cutoff) ? pad.filter1Cutoff : 20000.0f;
    // The upper limit of 20000 Hz is not enough at low rates: at 32000 Hz Nyquist is 16000, so the
    // cutoff is limited a second time against the sample rate.
    const auto cutoff1 = k::cutoffBelowNyquist (k::clamp (stored1, 20.0f, 20000.0f), sampleRate);
    const auto cutoff2 = k::clamp (pad.filter2Cutoff, 20.0f, 20000.0f);
    const auto resonance1 = finiteResonance (pad.filter1Resonance);
    const auto resonance2 = finiteResonance (pad.filter2Resonance);

    for (auto& v : voices)
    {
        // Free voices are updated along with sounding ones, and each settings struct is stored
        // beside the envelope that receives it so that the two agree.
        v.ampEnvelopeSettings = ampSettings;
        v.ampEnvelope.setParameters (ampSettings);
        v.filterEnvelopeSettings = filterSettings;
        v.filterEnvelope.setParameters (filterSettings);
        v.gestureEnvelopeSettings = gestureSettings;
        v.gestureEnvelope.setParameters (gestureSettings);
        v.bodyEnvelopeSettings = bodySettings;
        v.bodyEnvelope.setParameters (bodySettings);
        v.spectralEnvelopeSettings = spectralSettings;
        v.spectralEnvelope.setParameters (spectralSettings);

        for (size_t i = 0; i < (size_t) numMotionEnvelopes; ++i)
        {
            v.motionEnvelopeSettings[i] =
                clampedEnvelopeSettings (pad.motionEnvAttack[i], pad.motionEnvDecay[i], pad.motionEnvSustain[i], pad.motionEnvRelease[i]);
            v.motionEnvelopes[i].setParameters (v.motionEnvelopeSettings[i]);
        }

        for (auto* stage : { &v.filter1StageA, &v.filter1StageB })
        {
            stage->setType (type1);
            stage->setCutoffFrequency (cutoff1);
            stage->setResonance (resonance1);
        }

        for (auto* stage : { &v.filter2StageA, &v.filter2StageB })
        {
            stage->setType (type2);
            stage->setCutoffFrequency (k::cutoffBelowNyquist (cutoff2, sampleRate));
            stage->setResonance (resonance2);
        }

        // Keeps the cutoff before the Nyquist limit, which is applied only to what the stages
        // receive.
        v.filter2Cutoff = v.filter2LastCutoff = cutoff2;
        v.filter2Resonance = v.filter2LastResonance = resonance2;

        // Free voices need no increments yet, because startOnVoice computes them when a note
        // begins.
        if (v.active)
            updateVoicePhaseDelta (v, pad);
    }
}
} // namespace halvane
