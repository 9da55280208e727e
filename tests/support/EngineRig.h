#pragma once

// The sound engine without the plug-in: a SynthEngine prepared at a rate, with the edited preset held here
// and handed to every call as the processor does. No parameters, no host state, no output stage.

#include "processor/engine/SynthEngine.h"
#include "processor/preset/PresetMapping.h"
#include "support/SharedChecks.h"

#include <initializer_list>
#include <utility>

namespace halvane::test
{
// Sine oscillators, one unison voice, no layers, noise, wind, glints, LFOs, motion, variation, filters
// or effects; a near-instant envelope with full sustain and a short release.
inline PresetData plainPad (int performanceMode = 0)
{
    PresetData p;
    p.halvane = p.drift = p.tone = p.motion = p.depth = p.width = p.space = p.air = p.warmth = 0.0f;
    p.chorus = p.ensemble = p.dimension = p.reverb = p.sparkleGlowEnabled = p.delayEnabled = false;
    p.chorusAmount = p.ensembleAmount = p.dimensionAmount = p.reverbAmount = p.sparkleAmount = p.glowAmount = 0.0f;
    p.chorusMix = p.ensembleMix = p.dimensionMix = p.delayMix = p.reverbMix = 0.0f;
    p.performanceMode = performanceMode;
    p.seed = 12345;
    p.osc1Wave = p.osc2Wave = 0;
    p.osc1Coarse = p.osc2Coarse = 0;
    p.osc1Fine = p.osc2Fine = 0.0f;
    p.osc1Shape = p.osc2Shape = 0.5f;
    p.osc1Drift = p.osc2Drift = 0.0f;
    p.osc1PwmEnabled = p.osc2PwmEnabled = false;
    p.engineGain = 1.0f;
    p.softClipEnabled = false;
    p.attack = 0.005f;
    p.decay = 0.035f;
    p.sustain = 1.0f;
    p.release = 0.08f;
    p.envGestureAmount = p.envBodyAmount = p.envSpectralAmount = 0.0f;
    p.filter1Enabled = p.filter2Enabled = p.filterEnvEnabled = false;
    p.filter1Drive = p.filter2Drive = 0.0f;
    p.filter1EnvAmount = p.filter2EnvAmount = 0.0f;
    p.filter1KeyTrack = p.filter2KeyTrack = 0.0f;
    p.filterHarmonicTracking = p.filterAirDamping = p.filterLowFocus = p.filterMotion = 0.0f;
    p.glideEnabled = false;
    p.glideTime = 0.0f;
    p.whiteNoiseMix = p.pinkNoiseMix = p.windAmount = 0.0f;
    p.subAmount = p.shimmerAmount = p.textureAmount = p.auraAmount = p.harmonicGlowAmount = p.airTextureAmount = 0.0f;
    p.unisonVoices = 1;
    p.unisonSpread = 0.0f;
    p.unisonRandomPhaseEnabled = false;
    p.lfo1Enabled = p.lfo2Enabled = p.lfo3Enabled = p.rnd1Enabled = p.rnd2Enabled = false;
    p.motionEnvEnabled = { { false, false, false, false } };
    p.internalMotion1 = p.internalMotion2 = p.internalMotion3 = p.slowDriftAmount = 0.0f;
    p.voiceVariation = 0.0f;
    return p;
}

struct EngineRig
{
    explicit EngineRig (double sampleRate = 48000.0, int blockSize = 512, const PresetData& pad = plainPad())
    {
        engine.prepare (sampleRate, blockSize, 2, pad);
        use (pad);
    }

    // Makes a record the edited preset as applying a preset does: silence, then the engine takes it.
    void use (const PresetData& pad)
    {
        currentPad = pad;
        engine.panicPadVoices (currentPad);
        engine.takePreset (currentPad);
        sync();
    }

    // The engine's settings from the edited preset; without parameters its own values stand.
    void sync()
    {
        const LiveParameterSources none;
        engine.syncHalvaneEngineFromPad (currentPad, getMappedAdsrParameters (currentPad, none),
                                         getMappedFilterEnvelopeParameters (currentPad, none));
    }

    VoiceEngine& voices() noexcept { return engine.voices(); }
    ModulationMatrix& matrix() noexcept { return engine.matrix(); }
    EffectsChain& effects() noexcept { return engine.effects(); }
    PadVoice& voice (int index) noexcept { return engine.voices().voice (index); }
    ControllerState& controllers() noexcept { return engine.voices().controllers(); }
    RendererState& renderer() noexcept { return engine.voices().renderer(); }

    void midi (const juce::MidiMessage& message) { engine.handleMidiMessage (message, currentPad); }
    void noteOn (int note, float velocity = 1.0f) { voices().startPadVoice (note, velocity, currentPad, matrix().getVoiceSums()); }
    void noteOff (int note) { voices().releasePadVoice (note); }
    void enforceBudget() { voices().enforcePerformanceVoiceBudget (currentPad.performanceMode); }
    void panic() { engine.panicPadVoices (currentPad); }

    int activeVoices() const noexcept { return engine.voices().getNumActiveVoices(); }

    // The voices alone over one segment, without the matrix update or the effects.
    juce::AudioBuffer<float> renderVoices (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        voices().renderPadVoices (buffer, currentPad, matrix());
        return buffer;
    }

    // One whole block of the engine, with events at positions inside it.
    juce::AudioBuffer<float> render (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events = {},
                                     int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::MidiBuffer midiBuffer;

        for (const auto& [position, message] : events)
            midiBuffer.addEvent (message, position);

        engine.process (buffer, midiBuffer, currentPad);
        return buffer;
    }

    // Blocks of silence-in until every voice is free, at most maxBlocks; returns the block count.
    int renderUntilIdle (int blockSize, int maxBlocks)
    {
        for (int b = 0; b < maxBlocks; ++b)
        {
            if (activeVoices() == 0)
                return b;

            render (blockSize);
        }

        return maxBlocks;
    }

    SynthEngine engine;
    PresetData currentPad;
};
} // namespace halvane::test
