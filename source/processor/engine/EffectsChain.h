#pragma once

// The effects chain after the voices, in fixed order: a modulation stage in which one chorus plays chorus,
// ensemble and dimension, a stereo delay with a soft-limited feedback path, and a reverb. It works from
// its own modulated copy of the edited preset, made once per block from the matrix's effect sums.

#include "processor/engine/EffectsLines.h"
#include "processor/engine/MatrixTargets.h"
#include "processor/preset/PresetData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace halvane
{
class EffectsChain
{
public:
    // The longest delay either line can hold, in samples.
    static constexpr int maxDelaySamples = 384000;

    // What the chain carries from block to block: the stage amounts, wet shares and effect settings in use.
    struct Smoothed
    {
        float chorusAmountSmoothed = 0.0f, ensembleAmountSmoothed = 0.0f, dimensionAmountSmoothed = 0.0f, reverbAmountSmoothed = 0.0f;
        float chorusRateSmoothed = 0.11f, chorusDepthSmoothed = 0.22f, chorusCentreDelaySmoothed = 7.0f, chorusFeedbackSmoothed = 0.06f;
        float modulationWetSmoothed = 0.0f, delayMixSmoothed = 0.0f;
        float delayTimeSmoothed = 22050.0f, delayFeedbackSmoothed = 0.2f;
        float reverbWetSmoothed = 0.0f, reverbSizeSmoothed = 0.55f, reverbDampingSmoothed = 0.45f, reverbWidthSmoothed = 0.8f;
    };

    EffectsChain();

    // Prepares the chorus and delay lines for the block size, sizes the scratch buffer (never shrinking
    // an allocation it can reuse) and starts the smoothed settings from the edited preset.
    void prepare (double newSampleRate, int maxBlock, int numOutputChannels, const PresetData& currentPad);
    // Clears the effects' buffers and silences the wet shares.
    void releaseResources() noexcept;
    // Panic: every stage amount and wet share to 0 and every buffer cleared.
    void reset() noexcept;
    // The chorus's rate and depth and the reverb's settings from the edited preset.
    void syncFromPreset (const PresetData& currentPad) noexcept;

    // The whole chain over one block, in place. Until prepare has sized the scratch buffer the block
    // passes through untouched. A stage whose input is silent and whose lines hold only silence (below
    // effectsSilenceFloor) skips its samples and only moves its LFO and smoothers on.
    void processPadEffects (juce::AudioBuffer<float>& buffer, const PresetData& currentPad, const ModulationSums& effectSums) noexcept;

    // State, read by tests.
    const Smoothed& getSmoothedState() const noexcept { return smoothed; }
    const juce::Reverb::Parameters& getReverbParameters() const noexcept { return reverbParameters; }
    float getLeftDelay() const noexcept { return delayLineLeft.getDelay(); }
    float getRightDelay() const noexcept { return delayLineRight.getDelay(); }
    const juce::AudioBuffer<float>& getScratchBuffer() const noexcept { return effectScratch; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // Tests: false runs every stage on silence as on sound; the blocks each stage skipped.
    struct SkippedBlocks
    {
        std::int64_t modulation = 0, delay = 0, reverb = 0;
    };

    void setSilenceSkipping (bool shouldSkip) noexcept { silenceSkipping = shouldSkip; }
    const SkippedBlocks& getSkippedBlocks() const noexcept { return skippedBlocks; }

private:
    struct Targets;

    void updateStageAmounts (const Targets& targets, int numSamples) noexcept;
    bool runModulationStage (const Targets& targets, float* left, float* right, int numSamples, int numChannels) noexcept;
    bool runDelayStage (const Targets& targets, float* left, float* right, int numSamples) noexcept;

    // The delay stage's parts.
    struct DelayMixTarget
    {
        float mix;
        bool armed;
    };

    DelayMixTarget delayMixTarget (const Targets& targets) const noexcept;
    float moveDelayLines (const Targets& targets, int numSamples) noexcept;
    bool skipSilentDelay (const float* left, const float* right, int numSamples) noexcept;
    void runDelayLines (float* left, float* right, int numSamples, float oldMix, float newMix, float feedback) noexcept;
    void runReverbStage (const Targets& targets, float* left, float* right, int numSamples, int numChannels) noexcept;

    double sampleRate = 44100.0;
    int preparedBlockSize = 0;
    Smoothed smoothed;

    // The reverb's own smoothers ramp for 10 ms after a change of its settings; it may skip silence only
    // once they rest.
    void noteReverbSettings() noexcept;
    bool reverbMaySkip (bool silentInput) const noexcept;
    // Drops the reverb's tail once its input has been silent for longer than any tail of its rings.
    void dropOutlivedReverbTail (bool silentInput, int numSamples) noexcept;

    ModulationChorus chorusEffect;
    MonoDelayLine delayLineLeft, delayLineRight;
    juce::Reverb reverbEffect;
    juce::Reverb::Parameters reverbParameters;
    juce::AudioBuffer<float> effectScratch;

    bool silenceSkipping = true;
    SkippedBlocks skippedBlocks;
    // Samples the reverb has run since its settings last changed, and since its output last rose above
    // the silence floor or its input was not silent.
    std::int64_t reverbSettledSamples = 0, reverbQuietSamples = 0, reverbRampSamples = 482, reverbDrainSamples = 14400;
    // Samples of silent input the reverb has run in a row, and after how many its lines hold no tail.
    std::int64_t reverbSilentInputSamples = 0, reverbLongestTailSamples = 1200000;
    juce::Reverb::Parameters reverbSettingsInUse;

    JUCE_DECLARE_NON_COPYABLE (EffectsChain)
};
} // namespace halvane
