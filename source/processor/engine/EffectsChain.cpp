#include "processor/engine/EffectsChain.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/kernels/EffectsKernels.h"

#include <algorithm>
#include <limits>

// The effects chain, one block at a time: the block's targets from the modulated copy, the stage amounts,
// then the modulation, delay and reverb stages, each skipped while its wet share is nil.

namespace halvane
{
namespace
{
using namespace fx;

// A reverb tail adding no more than this to the output (-100 dBFS) counts as silence. The rounding cycle
// its lines settle into (see runReverbStage) stays under it in all but the largest, least damped rooms.
constexpr float reverbTailFloor = 1.0e-5f;

// The reverb's largest room with the least damping falls about 5 dB a second, so this long after its input
// fell silent even a tail from the sanitiser's +12 dBFS is under -110 dBFS. What its lines hold then is the
// rounding cycle, up to about -92 dBFS in that room: it is dropped, not played for ever.
constexpr double reverbLongestTailSeconds = 25.0;

// Sample counts saturate here.
constexpr std::int64_t longRun = std::int64_t { 1 } << 40;

// Stages whose wet share stays at or below this are skipped, buffer copies included.
constexpr float stageThreshold = 0.0008f;
// Below this smoothed amount a stage counts as off.
constexpr float stageOnThreshold = 0.01f;
constexpr float maxModulationWet = 0.88f;
constexpr float maxDelayMix = 0.55f;
constexpr float maxReverbWet = 0.82f;

// Wet share ramped linearly across the block: sample i gets old + (i + 1)/N of the way to new.
void crossfadeInto (float* dry, const float* wet, int numSamples, float oldShare, float newShare, float maxShare) noexcept
{
    const auto increment = (newShare - oldShare) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = clamp (oldShare + (float) (i + 1) * increment, 0.0f, maxShare);
        dry[i] = dry[i] * (1.0f - x) + wet[i] * x;
    }
}

void moveToward (float& value, float target, float k) noexcept { value += (target - value) * k; }
} // namespace

// The block's targets, from the effects' modulated copy and the core targets' effect sums.
struct EffectsChain::Targets
{
    PresetData pad;
    int mode = 0;
    float sampleRate = 44100.0f;
    float mDelay = 0.0f;
    float filterSpread = 0.0f, layerSpread = 0.0f;
    float widthE = 0.0f, spaceE = 0.0f, airE = 0.0f, motionE = 0.0f;
    float chorusAmt = 0.0f, reverbAmt = 0.0f;
    bool chorusOn = false, ensembleOn = false, dimensionOn = false, reverbOn = false;
    float ensRate = 0.0f, dimRate = 0.0f, ensDepth = 0.0f, ensSpread = 0.0f, ensMix = 0.0f;
    float dimDepth = 0.0f, dimSpread = 0.0f, dimTone = 0.0f, dimMix = 0.0f;

    Targets (const PresetData& currentPad, const ModulationSums& effectSums, double rate) noexcept
        : pad (makeModulatedCopy (currentPad, effectSums)), sampleRate ((float) rate)
    {
        const auto sum = [&effectSums] (int target) { return clamp (effectSums[(size_t) target], -1.0f, 1.0f); };
        const auto mWidth = 0.55f * sum (core::width);
        const auto mSpace = 0.55f * sum (core::space);
        const auto mAir = 0.55f * sum (core::air);
        const auto mReverb = 0.55f * sum (core::reverbAmount);
        const auto mChorus = 0.55f * sum (core::chorusAmount);
        mDelay = sum (core::delayMix);

        mode = pad.performanceMode;
        const auto anyFilter = pad.filter1Enabled || pad.filter2Enabled || pad.filterEnvEnabled;
        filterSpread = (anyFilter && pad.filterStereo >= 0.0f) ? juce::jmin (1.0f, pad.filterStereo) : 0.0f;
        layerSpread = 0.35f
                      * (clamp (3.2f * pad.windAmount, 0.0f, 1.0f) * clamp01 (pad.windWidth)
                         + clamp (7.0f * pad.textureAmount + 2.5f * pad.airTextureAmount, 0.0f, 1.0f) * clamp01 (pad.textureStereo));

        widthE = clamp01 (pad.width + mWidth + 0.3f * filterSpread + layerSpread);
        spaceE = clamp01 (pad.space + mSpace);
        airE = clamp01 (pad.air + mAir);
        motionE = clamp01 (pad.motion);

        chorusAmt = clamp01 (pad.chorusAmount + mChorus);
        reverbAmt = clamp01 (pad.reverbAmount + mReverb);

        chorusOn = pad.chorus && mode <= 1;
        ensembleOn = pad.ensemble && mode <= 1;
        dimensionOn = pad.dimension && mode <= 1;
        reverbOn = pad.reverb;

        ensRate = clamp (pad.ensembleRate, 0.03f, 0.95f);
        dimRate = clamp (pad.dimensionRate, 0.03f, 0.95f);
        ensDepth = clamp01 (pad.ensembleDepth);
        ensSpread = clamp01 (pad.ensembleSpread);
        ensMix = clamp01 (pad.ensembleMix);
        dimDepth = clamp01 (pad.dimensionDepth);
        dimSpread = clamp01 (pad.dimensionSpread);
        dimTone = clamp01 (pad.dimensionTone);
        dimMix = clamp01 (pad.dimensionMix);
    }

    float step (int numSamples, float seconds) const noexcept { return blockStep (numSamples, seconds, sampleRate); }
};

//==============================================================================
EffectsChain::EffectsChain() = default;

void EffectsChain::prepare (double newSampleRate, int maxBlock, int numOutputChannels, const PresetData& currentPad)
{
    // Hosts may announce less than they later send; the scratch buffer keeps room for long blocks.
    constexpr int minimumScratchSize = 16384;

    sampleRate = newSampleRate;
    preparedBlockSize = maxBlock;

    const juce::dsp::ProcessSpec stereoSpec { sampleRate, (juce::uint32) maxBlock, (juce::uint32) juce::jmax (1, numOutputChannels) };

    chorusEffect.prepare (stereoSpec);
    chorusEffect.reset();
    delayLineLeft.setMaximumDelayInSamples (maxDelaySamples);
    delayLineRight.setMaximumDelayInSamples (maxDelaySamples);

    const auto scratchSize = juce::jmax (maxBlock, minimumScratchSize);
    if (effectScratch.getNumChannels() != 2 || effectScratch.getNumSamples() != scratchSize)
        effectScratch.setSize (2, scratchSize, false, false, true);

    auto& s = smoothed;
    s.chorusAmountSmoothed = s.ensembleAmountSmoothed = s.dimensionAmountSmoothed = s.reverbAmountSmoothed = 0.0f;
    s.chorusRateSmoothed = currentPad.chorusRate;
    s.chorusDepthSmoothed = currentPad.chorusDepth;
    s.chorusCentreDelaySmoothed = 7.0f;
    s.chorusFeedbackSmoothed = 0.06f;
    s.modulationWetSmoothed = 0.0f;
    s.delayMixSmoothed = 0.0f;
    s.delayTimeSmoothed = (float) (sampleRate * 0.34);
    s.delayFeedbackSmoothed = currentPad.delayFeedback;
    s.reverbWetSmoothed = 0.0f;
    s.reverbSizeSmoothed = currentPad.reverbSize;
    s.reverbDampingSmoothed = currentPad.reverbDamp;
    s.reverbWidthSmoothed = 0.8f;

    reverbEffect.reset();
    reverbEffect.setSampleRate (sampleRate);
    // setSampleRate brings the reverb's smoothers to their targets, which then ramp over 10 ms after each
    // change. Its longest comb and its all-passes in series span about 75 ms, so 0.3 s of output below the
    // floor has shown every value its lines hold.
    reverbSettledSamples = reverbQuietSamples = longRun;
    reverbRampSamples = (std::int64_t) std::floor (0.01 * sampleRate) + 1;
    reverbDrainSamples = (std::int64_t) (0.3 * sampleRate);
    reverbSilentInputSamples = 0;
    reverbLongestTailSamples = (std::int64_t) (reverbLongestTailSeconds * sampleRate);
}

void EffectsChain::releaseResources() noexcept
{
    chorusEffect.reset();
    delayLineLeft.reset();
    delayLineRight.reset();
    reverbEffect.reset();
    reverbQuietSamples = longRun;

    smoothed.modulationWetSmoothed = smoothed.delayMixSmoothed = smoothed.reverbWetSmoothed = 0.0f;
}

void EffectsChain::reset() noexcept
{
    auto& s = smoothed;
    s.chorusAmountSmoothed = s.ensembleAmountSmoothed = s.dimensionAmountSmoothed = s.reverbAmountSmoothed = 0.0f;
    s.modulationWetSmoothed = s.delayMixSmoothed = s.reverbWetSmoothed = 0.0f;
    chorusEffect.reset();
    delayLineLeft.reset();
    delayLineRight.reset();
    reverbEffect.reset();
    reverbQuietSamples = longRun;
}

void EffectsChain::syncFromPreset (const PresetData& pad) noexcept
{
    chorusEffect.setRate (pad.chorusRate);
    chorusEffect.setDepth (pad.chorusDepth);
    chorusEffect.setMix (1.0f);

    reverbParameters.roomSize = pad.reverbSize;
    reverbParameters.damping = pad.reverbDamp;
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
    reverbEffect.setParameters (reverbParameters);
    noteReverbSettings();
}

//==============================================================================
void EffectsChain::processPadEffects (juce::AudioBuffer<float>& buffer, const PresetData& currentPad,
                                      const ModulationSums& effectSums) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples < 1 || numChannels < 1)
        return;

    const Targets targets (currentPad, effectSums, sampleRate);
    updateStageAmounts (targets, numSamples);

    if (effectScratch.getNumChannels() < 2 || effectScratch.getNumSamples() < numSamples)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    const auto modulationRan = runModulationStage (targets, left, right, numSamples, numChannels);
    const auto delayRan = runDelayStage (targets, left, right, numSamples);

    if (! modulationRan && ! delayRan && ! (smoothed.reverbAmountSmoothed > stageOnThreshold && numChannels > 1)
        && smoothed.reverbWetSmoothed <= stageThreshold)
        return;

    runReverbStage (targets, left, right, numSamples, numChannels);
}

void EffectsChain::updateStageAmounts (const Targets& t, int numSamples) noexcept
{
    const auto amountStep = t.step (numSamples, 0.125f);
    auto& s = smoothed;
    moveToward (s.chorusAmountSmoothed, stageAmountTarget (t.chorusOn, t.chorusAmt, 0.32f, 0.68f), amountStep);
    moveToward (s.ensembleAmountSmoothed, stageAmountTarget (t.ensembleOn, t.pad.ensembleAmount, 0.28f, 0.62f), amountStep);
    moveToward (s.dimensionAmountSmoothed, stageAmountTarget (t.dimensionOn, t.pad.dimensionAmount, 0.24f, 0.58f), amountStep);
    moveToward (s.reverbAmountSmoothed, t.reverbOn ? juce::jmin (1.0f, 0.22f * t.spaceE + t.reverbAmt + 0.08f * t.airE) : 0.0f, amountStep);
}

// One chorus plays chorus, ensemble and dimension on a copy, crossfaded in with its own wet share.
bool EffectsChain::runModulationStage (const Targets& t, float* left, float* right, int numSamples, int numChannels) noexcept
{
    auto& s = smoothed;
    const auto& pad = t.pad;
    const auto chorusS = s.chorusAmountSmoothed, ensS = s.ensembleAmountSmoothed, dimS = s.dimensionAmountSmoothed;
    const auto anyMod = chorusS > stageOnThreshold || ensS > stageOnThreshold || dimS > stageOnThreshold;
    const auto allQuiet = chorusS <= stageThreshold && ensS <= stageThreshold && dimS <= stageThreshold && t.filterSpread <= stageThreshold
                          && t.layerSpread <= stageThreshold && t.widthE <= stageThreshold;
    const auto wetTarget = clamp ((0.1f + pad.chorusMix) * chorusS + 1.08f * t.ensMix * ensS + 0.72f * t.dimMix * dimS
                                      + (allQuiet ? 0.0f : 0.13f * t.widthE) + 0.14f * t.filterSpread,
                                  0.0f, maxModulationWet);

    const auto oldWet = s.modulationWetSmoothed;
    moveToward (s.modulationWetSmoothed, wetTarget, t.step (numSamples, 0.16f));
    const auto newWet = s.modulationWetSmoothed;

    if (numChannels == 1 || ! (juce::jmax (oldWet, newWet) > stageThreshold || (anyMod && wetTarget > stageThreshold)))
        return false;

    const auto chorusStep = t.step (numSamples, 0.22f);
    moveToward (s.chorusRateSmoothed,
                clamp (pad.chorusRate + 0.25f * t.motionE + 0.42f * (t.ensRate - 0.11f) * ensS + 0.36f * (t.dimRate - 0.07f) * dimS
                           + 0.07f * pad.drift,
                       0.03f, 0.95f),
                chorusStep);
    moveToward (s.chorusDepthSmoothed,
                clamp (pad.chorusDepth + 0.14f * chorusS + 0.18f * juce::jmin (t.ensDepth / 0.38f, 2.25f) * ensS
                           + 0.09f * juce::jmin (t.dimDepth / 0.32f, 2.25f) * dimS + 0.09f * pad.drift,
                       0.05f, 0.95f),
                chorusStep);
    moveToward (s.chorusCentreDelaySmoothed,
                clamp (7.0f + 9.0f * t.widthE + 2.8f * t.ensSpread * ensS + 6.7f * t.dimSpread * dimS, 1.0f, 20.0f), chorusStep);
    moveToward (s.chorusFeedbackSmoothed, clamp (0.06f + 0.13f * juce::jmin (t.dimDepth / 0.32f, 1.75f) * dimS, 0.0f, 0.22f), chorusStep);

    // The chorus asserts on values out of its range, NaN included.
    chorusEffect.setRate (clamp (kernels::finiteOr (s.chorusRateSmoothed, 0.11f), 0.03f, 0.95f));
    chorusEffect.setDepth (clamp (kernels::finiteOr (s.chorusDepthSmoothed, 0.22f), 0.05f, 0.95f));
    chorusEffect.setCentreDelay (clamp (kernels::finiteOr (s.chorusCentreDelaySmoothed, 7.0f), 1.0f, 20.0f));
    chorusEffect.setFeedback (clamp (kernels::finiteOr (s.chorusFeedbackSmoothed, 0.06f), 0.0f, 0.22f));
    chorusEffect.setMix (1.0f);

    // Silence in, silence out: the chorus's LFO and smoothers move on, the samples stay as they are.
    if (silenceSkipping && chorusEffect.isDrained() && isSilentBlock (left, numSamples) && isSilentBlock (right, numSamples))
    {
        chorusEffect.skipSilence (numSamples);
        ++skippedBlocks.modulation;
        return true;
    }

    auto* scratchLeft = effectScratch.getWritePointer (0);
    auto* scratchRight = effectScratch.getWritePointer (1);
    std::copy (left, left + numSamples, scratchLeft);
    std::copy (right, right + numSamples, scratchRight);

    // The chorus's own buffers hold only the block size it was prepared for, and hosts may send longer
    // blocks: run it in pieces of that size.
    const auto chunkSize = juce::jlimit (1, effectScratch.getNumSamples(), preparedBlockSize);

    for (int start = 0; start < numSamples; start += chunkSize)
        chorusEffect.process (scratchLeft + start, scratchRight + start, juce::jmin (chunkSize, numSamples - start));

    crossfadeInto (left, scratchLeft, numSamples, oldWet, newWet, maxModulationWet);
    crossfadeInto (right, scratchRight, numSamples, oldWet, newWet, maxModulationWet);
    return true;
}

// Two delay lines, the right one a little longer, with a soft-limited feedback path.
bool EffectsChain::runDelayStage (const Targets& t, float* left, float* right, int numSamples) noexcept
{
    auto& s = smoothed;
    const auto target = delayMixTarget (t);
    const auto oldMix = s.delayMixSmoothed;
    moveToward (s.delayMixSmoothed, target.mix, t.step (numSamples, 0.07f));
    const auto newMix = s.delayMixSmoothed;

    if (! (juce::jmax (oldMix, newMix) > stageThreshold || (target.armed && target.mix > stageThreshold)))
        return false;

    const auto feedback = moveDelayLines (t, numSamples);

    if (! skipSilentDelay (left, right, numSamples))
        runDelayLines (left, right, numSamples, oldMix, newMix, feedback);

    return true;
}

// The delay's mix target, and whether the stage runs toward it: with the delay on, or lent to the dimension.
EffectsChain::DelayMixTarget EffectsChain::delayMixTarget (const Targets& t) const noexcept
{
    const auto& pad = t.pad;
    const auto dimS = smoothed.dimensionAmountSmoothed;
    DelayMixTarget target { 0.0f, false };

    if (t.mode < 2)
    {
        if (pad.delayEnabled)
        {
            target = { 0.58f * t.dimMix * dimS + pad.delayMix + 0.24f * t.mDelay + 0.035f * t.spaceE, true };
        }
        else if (dimS > stageOnThreshold)
        {
            target = { 0.58f * t.dimMix * dimS + pad.delayMix + 0.035f * t.spaceE, true };
        }
    }

    target.mix = clamp (target.mix, 0.0f, maxDelayMix);
    return target;
}

// Moves the delay time and feedback on by this block's step and sets both lines' delays; the feedback to use.
float EffectsChain::moveDelayLines (const Targets& t, int numSamples) noexcept
{
    auto& s = smoothed;
    const auto& pad = t.pad;
    const auto timeStep = t.step (numSamples, 0.18f);
    moveToward (s.delayTimeSmoothed, delayTimeTargetSamples (pad.delayEnabled, pad.delayTime, t.spaceE, pad.delayType, t.sampleRate),
                timeStep);
    moveToward (s.delayFeedbackSmoothed, clamp (pad.delayFeedback + 0.16f * s.dimensionAmountSmoothed, 0.02f, 0.78f), timeStep);

    // The delay lines assert on delays out of their range, NaN included.
    const auto longest = (float) delayLineLeft.getMaximumDelayInSamples();
    const auto leftDelay = clamp (kernels::finiteOr (s.delayTimeSmoothed, 1.0f), 1.0f, longest);
    // The right line runs up to 1.14 times longer than the left; keep it inside the line.
    const auto rightDelay =
        clamp (rightDelayFactor (pad.delayType, t.widthE) * leftDelay, 1.0f, (float) delayLineRight.getMaximumDelayInSamples());
    delayLineLeft.setDelay (leftDelay);
    delayLineRight.setDelay (rightDelay);

    return kernels::finiteOr (s.delayFeedbackSmoothed, 0.2f);
}

// Silence in and only silence within reach of the reads: the lines take silence, the samples stay.
bool EffectsChain::skipSilentDelay (const float* left, const float* right, int numSamples) noexcept
{
    if (! (silenceSkipping && isSilentBlock (left, numSamples) && delayLineLeft.readsOnlySilence()
           && (right == nullptr || (isSilentBlock (right, numSamples) && delayLineRight.readsOnlySilence()))))
        return false;

    delayLineLeft.writeSilence (numSamples);

    if (right != nullptr)
        delayLineRight.writeSilence (numSamples);

    ++skippedBlocks.delay;
    return true;
}

// The lines over the block, their wet share ramped from oldMix to newMix.
void EffectsChain::runDelayLines (float* left, float* right, int numSamples, float oldMix, float newMix, float feedback) noexcept
{
    const auto increment = (newMix - oldMix) / (float) numSamples;
    auto lastLoudLeft = -1, lastLoudRight = -1;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto wet = clamp (oldMix + (float) (i + 1) * increment, 0.0f, maxDelayMix);

        const auto dryLeft = left[i];
        const auto yLeft = delayLineLeft.read();
        const auto toLeft = limitFeedback (dryLeft + yLeft * feedback);
        delayLineLeft.write (toLeft);
        lastLoudLeft = std::abs (toLeft) > effectsSilenceFloor ? i : lastLoudLeft;
        left[i] = dryLeft + yLeft * wet;

        if (right != nullptr)
        {
            const auto dryRight = right[i];
            const auto yRight = delayLineRight.read();
            const auto toRight = limitFeedback (dryRight + yRight * feedback);
            delayLineRight.write (toRight);
            lastLoudRight = std::abs (toRight) > effectsSilenceFloor ? i : lastLoudRight;
            right[i] = dryRight + yRight * wet;
        }
    }

    delayLineLeft.noteWrites (numSamples, lastLoudLeft);

    if (right != nullptr)
        delayLineRight.noteWrites (numSamples, lastLoudRight);
}

// The reverb, fully wet on a copy, crossfaded in with its own wet share.
void EffectsChain::runReverbStage (const Targets& t, float* left, float* right, int numSamples, int numChannels) noexcept
{
    auto& s = smoothed;
    const auto& pad = t.pad;
    const auto revS = s.reverbAmountSmoothed;
    const auto dimS = s.dimensionAmountSmoothed;
    auto wetTarget = 0.0f;

    if (revS > stageOnThreshold)
    {
        wetTarget = clamp ((0.1f * t.airE + 0.34f * t.spaceE + pad.reverbMix) * revS + 0.34f * t.dimMix * dimS, 0.0f, maxReverbWet);

        if (t.mode == 2)
            wetTarget = juce::jmin (wetTarget, 0.48f);
        else if (t.mode >= 3)
            wetTarget = juce::jmin (wetTarget, 0.3f);
    }

    const auto oldWet = s.reverbWetSmoothed;
    moveToward (s.reverbWetSmoothed, wetTarget, t.step (numSamples, 0.085f));
    const auto newWet = s.reverbWetSmoothed;

    const auto sizeOffset = pad.reverbType == 1 ? 0.1f : (pad.reverbType >= 2 ? -0.06f : 0.0f);
    const auto dampingOffset = pad.reverbType == 1 ? -0.08f : (pad.reverbType >= 2 ? 0.12f : 0.0f);
    const auto settingsStep = t.step (numSamples, 0.12f);
    moveToward (s.reverbSizeSmoothed, clamp (pad.reverbSize + sizeOffset + 0.18f * t.spaceE, 0.18f, 0.98f), settingsStep);
    moveToward (s.reverbDampingSmoothed,
                clamp (pad.reverbDamp + dampingOffset + 0.18f * (t.dimTone - 0.54f) + 0.12f * (1.0f - t.airE), 0.12f, 0.88f), settingsStep);
    moveToward (s.reverbWidthSmoothed, 0.55f + 0.45f * t.widthE, settingsStep);

    reverbParameters.roomSize = s.reverbSizeSmoothed;
    reverbParameters.damping = s.reverbDampingSmoothed;
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = s.reverbWidthSmoothed;
    reverbParameters.freezeMode = 0.0f;
    reverbEffect.setParameters (reverbParameters);
    noteReverbSettings();

    if (numChannels != 1 && (juce::jmax (oldWet, newWet) > stageThreshold || (revS > stageOnThreshold && wetTarget > stageThreshold)))
    {
        const auto silentInput = isSilentBlock (left, numSamples) && isSilentBlock (right, numSamples);
        dropOutlivedReverbTail (silentInput, numSamples);

        if (reverbMaySkip (silentInput))
        {
            // The tail left below the floor is dropped, not frozen to come back later.
            if (reverbQuietSamples < longRun)
            {
                reverbEffect.reset();
                reverbQuietSamples = longRun;
            }

            ++skippedBlocks.reverb;
            return;
        }

        auto* scratchLeft = effectScratch.getWritePointer (0);
        auto* scratchRight = effectScratch.getWritePointer (1);
        std::copy (left, left + numSamples, scratchLeft);
        std::copy (right, right + numSamples, scratchRight);
        reverbEffect.processStereo (scratchLeft, scratchRight, numSamples);

        // The reverb's tail does not fade for ever: its lines settle into a faint cycle. It counts as silence
        // once what it adds to the output stays below the floor.
        const auto gain = juce::jmax (oldWet, newWet);
        const auto quiet = silentInput && isBelowFloor (scratchLeft, numSamples, reverbTailFloor / gain)
                           && isBelowFloor (scratchRight, numSamples, reverbTailFloor / gain);
        reverbQuietSamples = quiet ? std::min (reverbQuietSamples + numSamples, longRun) : 0;
        reverbSettledSamples = std::min (reverbSettledSamples + numSamples, longRun);

        crossfadeInto (left, scratchLeft, numSamples, oldWet, newWet, maxReverbWet);
        crossfadeInto (right, scratchRight, numSamples, oldWet, newWet, maxReverbWet);
    }
}

void EffectsChain::noteReverbSettings() noexcept
{
    const auto& p = reverbParameters;
    const auto& q = reverbSettingsInUse;

    if (p.roomSize != q.roomSize || p.damping != q.damping || p.wetLevel != q.wetLevel || p.dryLevel != q.dryLevel || p.width != q.width
        || p.freezeMode != q.freezeMode)
    {
        reverbSettingsInUse = p;
        reverbSettledSamples = 0;
    }
}

void EffectsChain::dropOutlivedReverbTail (bool silentInput, int numSamples) noexcept
{
    const auto silentBefore = reverbSilentInputSamples;
    reverbSilentInputSamples = silentInput ? std::min (silentBefore + numSamples, longRun) : 0;

    // Once dropped, the lines hold zeros and the quiet count stands at its end until sound comes in again.
    if (silentInput && silentBefore >= reverbLongestTailSamples && reverbQuietSamples < longRun)
    {
        reverbEffect.reset();
        reverbQuietSamples = longRun;
    }
}

bool EffectsChain::reverbMaySkip (bool silentInput) const noexcept
{
    return silenceSkipping && silentInput && reverbSettledSamples >= reverbRampSamples && reverbQuietSamples >= reverbDrainSamples;
}
} // namespace halvane
