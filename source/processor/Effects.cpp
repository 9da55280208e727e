/*
 * Applies the block's effects in place, in series: a modulation stage on one shared chorus, a pair
 * of feedback delay lines, then a reverb. Control values come from a modulated working copy of the
 * pad and glide through smoothed members that live on between blocks, so settings changes fade
 * rather than jump. The chorus and reverb render fully wet into a shared scratch buffer and are
 * crossfaded with the dry signal. The stages are linked: the dimension amount also feeds the delay
 * and reverb mixes, and the reverb's early exit depends on whether an earlier stage ran.
 */
#include "EngineInternals.h"
#include "EffectsKernels.h"

#include <algorithm>

namespace
{
using namespace halvane::fx;

// Smoothed shares creep toward zero without a clear end, so a share at or below this counts as
// silent and lets a stage be skipped.
constexpr float stageThreshold = 0.0008f;

// Wet share ramped linearly across the block: sample i gets old + (i + 1)/N of the way to new.
void crossfadeInto (float* dry, const float* wet, int numSamples, float oldShare, float newShare, float maxShare) noexcept
{
    // Needs at least one sample. Going from 0.2 to 0.4 over 4 samples gives 0.25, 0.30, 0.35,
    // 0.40: the last sample lands on the new share, where the next block's ramp begins, so there
    // is no step between blocks.
    const auto increment = (newShare - oldShare) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = clamp (oldShare + (float) (i + 1) * increment, 0.0f, maxShare);
        dry[i] = dry[i] * (1.0f - x) + wet[i] * x;
    }
}

// The chorus and the delay lines assert on values out of their range, NaN included.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

// Mono buffers only get the delay, because the chorus and reverb stages need two channels.
// Channels past the second are left untouched.
void HalvaneStrellAudioProcessor::processPadEffects (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // An empty block would make the ramps divide by zero.
    if (numSamples < 1 || numChannels < 1)
        return;

    const auto sr = (float) sampleRate;
    const auto step = [numSamples, sr] (float seconds) { return blockStep (numSamples, seconds, sr); };
    // Covers the fraction k of the remaining distance: from 0.2 toward 0.6 with k = 0.25 gives
    // 0.3. It is applied once per block, which is why the step is worked out from the block
    // length.
    const auto moveToward = [] (float& value, float target, float k) { value += (target - value) * k; };

    // Modulation and the policy change only this copy, so they don't build up in currentPad from
    // block to block. The policy comes second so that it acts on the modulated values.
    auto pad = currentPad;
    halvane::applyExpandedMatrixTargetModulation (pad, effectModulationSums);
    halvane::applyPerformanceCpuPolicyToPad (pad);

    // These targets lie below the expanded range that starts at 14, so their offsets are added by
    // hand here. Each sum is limited to -1..1, which bounds the scaled offsets to 0.55 either way;
    // the delay sum is scaled where it is used.
    const auto sum = [this] (int target) { return clamp (effectModulationSums[(size_t) target], -1.0f, 1.0f); };
    const auto mWidth = 0.55f * sum (4);
    const auto mSpace = 0.55f * sum (5);
    const auto mAir = 0.55f * sum (6);
    const auto mReverb = 0.55f * sum (10);
    const auto mChorus = 0.55f * sum (11);
    const auto mDelay = sum (12);

    const auto mode = pad.performanceMode;
    const auto anyFilter = pad.filter1Enabled || pad.filter2Enabled || pad.filterEnvEnabled;
    // A negative or NaN spread fails the comparison and counts as 0, as does any spread while all
    // filter parts are off.
    const auto filterSpread = (anyFilter && pad.filterStereo >= 0.0f) ? juce::jmin (1.0f, pad.filterStereo) : 0.0f;
    // A layer widens the image only as far as it is audible. Wind at 0.25 with width 0.5 gives 0.8
    // x 0.5 x 0.35 = 0.14; both layers at full reach 0.7.
    const auto layerSpread = 0.35f * (clamp (3.2f * pad.windAmount, 0.0f, 1.0f) * clamp01 (pad.windWidth)
                                      + clamp (7.0f * pad.textureAmount + 2.5f * pad.airTextureAmount, 0.0f, 1.0f) * clamp01 (pad.textureStereo));

    const auto widthE = clamp01 (pad.width + mWidth + 0.3f * filterSpread + layerSpread);
    const auto spaceE = clamp01 (pad.space + mSpace);
    const auto airE = clamp01 (pad.air + mAir);
    const auto motionE = clamp01 (pad.motion);

    const auto chorusAmt = clamp01 (pad.chorusAmount + mChorus);
    const auto reverbAmt = clamp01 (pad.reverbAmount + mReverb);

    // Modes 2 and 3 switch off these three, and the delay further down; the reverb stays on with a
    // lower ceiling.
    const auto chorusOn = pad.chorus && mode <= 1;
    const auto ensembleOn = pad.ensemble && mode <= 1;
    const auto dimensionOn = pad.dimension && mode <= 1;
    const auto reverbOn = pad.reverb;

    const auto ensRate = clamp (pad.ensembleRate, 0.03f, 0.95f);
    const auto dimRate = clamp (pad.dimensionRate, 0.03f, 0.95f);
    const auto ensDepth = clamp01 (pad.ensembleDepth);
    const auto ensSpread = clamp01 (pad.ensembleSpread);
    const auto ensMix = clamp01 (pad.ensembleMix);
    const auto dimDepth = clamp01 (pad.dimensionDepth);
    const auto dimSpread = clamp01 (pad.dimensionSpread);
    const auto dimTone = clamp01 (pad.dimensionTone);
    const auto dimMix = clamp01 (pad.dimensionMix);

    // Stage amounts.
    const auto amountStep = step (0.125f);
    // The amounts keep moving even for a stage that is switched off, so it fades out instead of
    // being cut.
    moveToward (chorusAmountSmoothed, stageAmountTarget (chorusOn, chorusAmt, 0.32f, 0.68f), amountStep);
    moveToward (ensembleAmountSmoothed, stageAmountTarget (ensembleOn, pad.ensembleAmount, 0.28f, 0.62f), amountStep);
    moveToward (dimensionAmountSmoothed, stageAmountTarget (dimensionOn, pad.dimensionAmount, 0.24f, 0.58f), amountStep);
    moveToward (reverbAmountSmoothed, reverbOn ? juce::jmin (1.0f, 0.22f * spaceE + reverbAmt + 0.08f * airE) : 0.0f, amountStep);

    const auto chorusS = chorusAmountSmoothed;
    const auto ensS = ensembleAmountSmoothed;
    const auto dimS = dimensionAmountSmoothed;
    const auto revS = reverbAmountSmoothed;
    const auto anyMod = chorusS > 0.01f || ensS > 0.01f || dimS > 0.01f;

    // The stages copy numSamples into two scratch channels, so a smaller scratch buffer would be
    // overrun. The audio then stays dry.
    if (effectScratch.getNumChannels() < 2 || effectScratch.getNumSamples() < numSamples)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto* scratchLeft = effectScratch.getWritePointer (0);
    auto* scratchRight = effectScratch.getWritePointer (1);

    //==========================================================================
    // Modulation stage: one chorus plays chorus, ensemble and dimension.
    bool modulationRan = false;
    {
        // Width counts as a reason to run: with all three amounts at 0, widthE = 0.5 still gives a
        // wet share of 0.065.
        const auto allQuiet = chorusS <= stageThreshold && ensS <= stageThreshold && dimS <= stageThreshold
                           && filterSpread <= stageThreshold && layerSpread <= stageThreshold && widthE <= stageThreshold;
        const auto wetTarget = clamp ((0.1f + pad.chorusMix) * chorusS + 1.08f * ensMix * ensS + 0.72f * dimMix * dimS
                                          + (allQuiet ? 0.0f : 0.13f * widthE) + 0.14f * filterSpread,
                                      0.0f, 0.88f);

        // Read before the move, so that the crossfade starts at the share where the last block
        // ended.
        const auto oldWet = modulationWetSmoothed;
        moveToward (modulationWetSmoothed, wetTarget, step (0.16f));
        const auto newWet = modulationWetSmoothed;

        // The larger of the two shares keeps the stage alive until a fade-out has finished; the
        // second test lets it start while the smoothed share is still under the threshold.
        if (numChannels != 1 && (juce::jmax (oldWet, newWet) > stageThreshold || (anyMod && wetTarget > stageThreshold)))
        {
            modulationRan = true;

            std::copy (left, left + numSamples, scratchLeft);
            std::copy (right, right + numSamples, scratchRight);

            const auto chorusStep = step (0.22f);
            // Ensemble and dimension have no chorus of their own, so they bend this one in
            // proportion to their amounts. An ensemble rate of 0.11 or a dimension rate of 0.07 is
            // neutral; higher rates speed it up, lower ones slow it down.
            moveToward (chorusRateSmoothed,
                        clamp (pad.chorusRate + 0.25f * motionE + 0.42f * (ensRate - 0.11f) * ensS + 0.36f * (dimRate - 0.07f) * dimS + 0.07f * pad.drift,
                               0.03f, 0.95f),
                        chorusStep);
            // Depths count relative to 0.38 and 0.32, where the ratio is 1. The cap of 2.25 is
            // reached at 0.855 and 0.72.
            moveToward (chorusDepthSmoothed,
                        clamp (pad.chorusDepth + 0.14f * chorusS + 0.18f * juce::jmin (ensDepth / 0.38f, 2.25f) * ensS
                                   + 0.09f * juce::jmin (dimDepth / 0.32f, 2.25f) * dimS + 0.09f * pad.drift,
                               0.05f, 0.95f),
                        chorusStep);
            // In milliseconds: widthE = 0.5 alone gives 11.5.
            moveToward (chorusCentreDelaySmoothed, clamp (7.0f + 9.0f * widthE + 2.8f * ensSpread * ensS + 6.7f * dimSpread * dimS, 1.0f, 20.0f), chorusStep);
            moveToward (chorusFeedbackSmoothed, clamp (0.06f + 0.13f * juce::jmin (dimDepth / 0.32f, 1.75f) * dimS, 0.0f, 0.22f), chorusStep);

            chorusEffect.setRate (clamp (finiteOr (chorusRateSmoothed, 0.11f), 0.03f, 0.95f));
            chorusEffect.setDepth (clamp (finiteOr (chorusDepthSmoothed, 0.22f), 0.05f, 0.95f));
            chorusEffect.setCentreDelay (clamp (finiteOr (chorusCentreDelaySmoothed, 7.0f), 1.0f, 20.0f));
            chorusEffect.setFeedback (clamp (finiteOr (chorusFeedbackSmoothed, 0.06f), 0.0f, 0.22f));
            // The dry part is mixed in by crossfadeInto below; a lower mix here would add it
            // twice.
            chorusEffect.setMix (1.0f);

            // The chorus's own buffers hold only the block size it was prepared for, and hosts may send
            // longer blocks: run it in pieces of that size.
            const auto chunkSize = juce::jlimit (1, effectScratch.getNumSamples(), preparedBlockSize);
            float* scratchChannels[2] = { scratchLeft, scratchRight };

            // 1200 samples with a chunk size of 512 run as 512, 512 and 176.
            for (int start = 0; start < numSamples; start += chunkSize)
            {
                const auto length = juce::jmin (chunkSize, numSamples - start);
                juce::dsp::AudioBlock<float> block (scratchChannels, 2, (size_t) start, (size_t) length);
                chorusEffect.process (juce::dsp::ProcessContextReplacing<float> (block));
            }

            crossfadeInto (left, scratchLeft, numSamples, oldWet, newWet, 0.88f);
            crossfadeInto (right, scratchRight, numSamples, oldWet, newWet, 0.88f);
        }
    }

    //==========================================================================
    // Delay stage: two lines with a soft-limited feedback path.
    bool delayRan = false;
    {
        float mixTarget = 0.0f;
        bool armed = false;

        // In modes 2 and up the target stays 0, so a delay that is still sounding fades out.
        if (mode < 2)
        {
            if (pad.delayEnabled)
            {
                mixTarget = 0.58f * dimMix * dimS + pad.delayMix + 0.24f * mDelay + 0.035f * spaceE;
                armed = true;
            }
            else if (dimS > 0.01f)
            {
                // A dimension amount above 0.01 runs the delay even when it is switched off, but
                // without the matrix's delay offset.
                mixTarget = 0.58f * dimMix * dimS + pad.delayMix + 0.035f * spaceE;
                armed = true;
            }
        }

        mixTarget = clamp (mixTarget, 0.0f, 0.55f);

        const auto oldMix = delayMixSmoothed;
        moveToward (delayMixSmoothed, mixTarget, step (0.07f));
        const auto newMix = delayMixSmoothed;

        if (juce::jmax (oldMix, newMix) > stageThreshold || (armed && mixTarget > stageThreshold))
        {
            delayRan = true;

            const auto timeStep = step (0.18f);
            moveToward (delayTimeSmoothed, delayTimeTargetSamples (pad.delayEnabled, pad.delayTime, spaceE, pad.delayType, sr), timeStep);
            moveToward (delayFeedbackSmoothed, clamp (pad.delayFeedback + 0.16f * dimS, 0.02f, 0.78f), timeStep);

            const auto longest = (float) delayLineLeft.getMaximumDelayInSamples();
            const auto leftDelay = clamp (finiteOr (delayTimeSmoothed, 1.0f), 1.0f, longest);
            // The right line runs up to 1.14 times longer than the left; keep it inside the line.
            const auto rightDelay = clamp (rightDelayFactor (pad.delayType, widthE) * leftDelay, 1.0f,
                                           (float) delayLineRight.getMaximumDelayInSamples());
            delayLineLeft.setDelay (leftDelay);
            delayLineRight.setDelay (rightDelay);

            const auto feedback = finiteOr (delayFeedbackSmoothed, 0.2f);
            const auto increment = (newMix - oldMix) / (float) numSamples;

            for (int i = 0; i < numSamples; ++i)
            {
                // Unlike the crossfades, the dry signal keeps its full level here and the repeats
                // are added on top.
                const auto wet = clamp (oldMix + (float) (i + 1) * increment, 0.0f, 0.55f);

                const auto dryLeft = left[i];
                // The old sample is read first because it is part of what gets written back. The
                // feedback takes the untouched input, not the mixed output, so the wet share
                // doesn't alter how long the repeats last.
                const auto yLeft = delayLineLeft.popSample (0);
                delayLineLeft.pushSample (0, limitFeedback (dryLeft + yLeft * feedback));
                left[i] = dryLeft + yLeft * wet;

                if (right != nullptr)
                {
                    const auto dryRight = right[i];
                    const auto yRight = delayLineRight.popSample (0);
                    delayLineRight.pushSample (0, limitFeedback (dryRight + yRight * feedback));
                    right[i] = dryRight + yRight * wet;
                }
            }
        }
    }

    //==========================================================================
    // Reverb stage: fully wet on a copy, mixed in with its own share.
    if (! modulationRan && ! delayRan && ! (revS > 0.01f && numChannels > 1) && reverbWetSmoothed <= stageThreshold)
        return;

    // Stays 0 while the reverb amount is at or below 0.01, which fades the tail out.
    auto wetTarget = 0.0f;

    if (revS > 0.01f)
    {
        wetTarget = clamp ((0.1f * airE + 0.34f * spaceE + pad.reverbMix) * revS + 0.34f * dimMix * dimS, 0.0f, 0.82f);

        // Only the target is capped, so a mode change glides to the new ceiling. A target of 0.52
        // becomes 0.48 in mode 2 and 0.3 in mode 3.
        if (mode == 2)
            wetTarget = juce::jmin (wetTarget, 0.48f);
        else if (mode >= 3)
            wetTarget = juce::jmin (wetTarget, 0.3f);
    }

    const auto oldWet = reverbWetSmoothed;
    moveToward (reverbWetSmoothed, wetTarget, step (0.085f));
    const auto newWet = reverbWetSmoothed;

    // Type 1 is larger and less damped, types 2 and up are smaller and more damped, and the rest
    // are neutral.
    const auto sizeOffset = pad.reverbType == 1 ? 0.1f : (pad.reverbType >= 2 ? -0.06f : 0.0f);
    const auto dampingOffset = pad.reverbType == 1 ? -0.08f : (pad.reverbType >= 2 ? 0.12f : 0.0f);
    const auto settingsStep = step (0.12f);
    moveToward (reverbSizeSmoothed, clamp (pad.reverbSize + sizeOffset + 0.18f * spaceE, 0.18f, 0.98f), settingsStep);
    // A dimension tone of 0.54 is neutral; less air darkens the tail by up to 0.12.
    moveToward (reverbDampingSmoothed,
                clamp (pad.reverbDamp + dampingOffset + 0.18f * (dimTone - 0.54f) + 0.12f * (1.0f - airE), 0.12f, 0.88f),
                settingsStep);
    moveToward (reverbWidthSmoothed, 0.55f + 0.45f * widthE, settingsStep);

    reverbParameters.roomSize = reverbSizeSmoothed;
    reverbParameters.damping = reverbDampingSmoothed;
    // Fully wet, because the crossfade alone sets the reverb's share.
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = reverbWidthSmoothed;
    reverbParameters.freezeMode = 0.0f;
    reverbEffect.setParameters (reverbParameters);

    if (numChannels != 1 && (juce::jmax (oldWet, newWet) > stageThreshold || (revS > 0.01f && wetTarget > stageThreshold)))
    {
        // The copy is taken afresh: scratch may still hold the chorus output, while the buffer now
        // carries the result of the earlier stages.
        std::copy (left, left + numSamples, scratchLeft);
        std::copy (right, right + numSamples, scratchRight);
        reverbEffect.processStereo (scratchLeft, scratchRight, numSamples);
        crossfadeInto (left, scratchLeft, numSamples, oldWet, newWet, 0.82f);
        crossfadeInto (right, scratchRight, numSamples, oldWet, newWet, 0.82f);
    }
}
