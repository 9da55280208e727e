#pragma once

// Fixtures for the voice engine's tests: a plain record that renders a bare oscillator, and helpers that
// apply a record and play notes the way the host would.

#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

namespace halvane::test
{
using Processor = HalvaneStrellAudioProcessor;
using Pad = Processor::PresetData;
using Access = HalvaneProcessorTestAccess;

// Sine oscillators, one unison voice, no layers, noise, wind, glints, LFOs, motion, variation, filters
// or effects; a near-instant envelope with full sustain and a short release.
inline Pad plainPad (int performanceMode = 0)
{
    Pad p;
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

// Applies a record as the editor or the library would, with the performance mode set through its
// parameter (a record never carries it into the parameters), and seeds the voices' generator.
inline void applyPad (Processor& processor, const Pad& pad)
{
    const auto mode = juce::jlimit (0, 3, pad.performanceMode);
    setParameter (processor, "performanceMode", (float) mode / 3.0f);
    setParameter (processor, "cpuSaver", mode >= 2 ? 1.0f : 0.0f);
    processor.applyPresetData (pad);
    Access::currentPad (processor).performanceMode = mode;
    Access::voiceRandom (processor).setSeed (pad.seed);
}

inline int activeVoiceCount (Processor& processor)
{
    int count = 0;

    for (int i = 0; i < Processor::numVoices; ++i)
        count += Access::voice (processor, i).active ? 1 : 0;

    return count;
}

// Renders one block through processBlock with the given events (positions inside the block).
inline juce::AudioBuffer<float> renderBlock (Processor& processor, int numSamples,
                                             std::initializer_list<std::pair<int, juce::MidiMessage>> events = {},
                                             int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::MidiBuffer midi;

    for (const auto& [position, message] : events)
        midi.addEvent (message, position);

    processLocked (processor, buffer, midi);
    return buffer;
}

// Renders silence-in blocks until every voice is free, at most maxBlocks blocks; returns the block count.
inline int renderUntilIdle (Processor& processor, int blockSize, int maxBlocks)
{
    for (int b = 0; b < maxBlocks; ++b)
    {
        if (activeVoiceCount (processor) == 0)
            return b;

        renderBlock (processor, blockSize);
    }

    return maxBlocks;
}
} // namespace halvane::test
