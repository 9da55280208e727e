#pragma once

// The source stage of many voices in one pass (engine/VoiceSourceStage.h gives one voice's), four voices
// at a time (SSE2, portable) or eight (AVX2, chosen at run time). Each lane does the scalar stage's
// operations in their order with the shared terms the scalar stage computes, so every voice gets the bits
// and the state the scalar stage gives it.

#include "processor/engine/kernels/VoiceSourceLanes.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"

namespace halvane::kernels
{
inline namespace HALVANE_VOICE_LANES
{
namespace sources
{
using namespace simd;
using layers::Phase;
using layers::phaseAt;

using layers::advancePhase;
using layers::clamp01;
using layers::foldFreePhase;
using layers::storePhase;
using layers::widen;

HALVANE_INLINE Floats mixAndTone (const SourceSettings& t, Floats osc1, Floats osc2) noexcept
{
    const auto m =
        broadcast (0.7f) * (broadcast (t.keep1) * osc1 * broadcast (t.level1) + broadcast (t.blend) * osc2 * broadcast (t.level2));

    if (! t.toneOn)
        return batch::clamp (m, -1.45f, 1.45f);

    const auto sat = batch::tanh (broadcast (t.toneLiftDrive) * m) * broadcast (t.toneLiftGain);
    const auto soft = batch::tanh (broadcast (t.softDrive) * m);
    return batch::clamp (m + broadcast (t.liftShare) * (sat - m) + broadcast (t.cutShare) * (broadcast (t.cutGain) * soft - m), -1.45f,
                         1.45f);
}

// The wind layer's sample from the wind phase before this sample moves it.
HALVANE_INLINE Floats windOf (const SourceVoices& v, const SourceSettings& t, int i, Phase windPhase, Phase offset) noexcept
{
    if (! t.windOn)
        return broadcast (0.0f);

    const auto rate = broadcast (t.windRate), spread = broadcast (1.9);
    const Phase phi { rate * windPhase.lo + spread * offset.lo, rate * windPhase.hi + spread * offset.hi };
    return (broadcast (t.windOwnShare) * load (v.windNoise + i) + broadcast (t.windSharedTerm)) * broadcast (t.windAmount)
           * broadcast (t.windGainA) * broadcast (t.windGainB) * broadcast (t.windGainC)
           * (broadcast (0.3f) * layers::sineOf (phi) + broadcast (0.7f));
}

HALVANE_INLINE void storeDriven (SourceVoices& v, const SourceSettings& t, int i, Floats toned, Floats wind) noexcept
{
    const auto pre = broadcast (0.75f) * (toned + broadcast (t.noiseSample) + wind);
    store (v.oscOut + i, pre + (batch::tanh (pre * broadcast (t.driveGain)) * broadcast (t.driveNorm) - pre) * broadcast (t.driveBlend));
}

// The gain chain's followers, and whether the voice is still audible.
HALVANE_INLINE void moveGainChain (SourceVoices& v, const SourceSettings& t, int i) noexcept
{
    auto fadeGain = load (v.fadeGain + i);
    fadeGain = clamp01 (fadeGain + (load (v.fadeTarget + i) - fadeGain) * broadcast (0.0008f));
    store (v.fadeGain + i, fadeGain);
    const auto ampFaded = load (v.ampShaped + i) * fadeGain;
    const auto velocityWeight = load (v.velocity + i) * broadcast (t.envAmpVelocity) + broadcast (1.0f) - broadcast (t.envAmpVelocity);
    auto smoothedGain = load (v.smoothedGain + i);
    smoothedGain = clamp01 (smoothedGain + (velocityWeight * ampFaded - smoothedGain) * broadcast (0.002f));
    store (v.smoothedGain + i, smoothedGain);
    store (v.audible + i, maskOr (maskOr (greaterThan (smoothedGain, broadcast (0.0008f)), greaterOrEqual (smoothedGain, broadcast (1.0f))),
                                  load (v.envelopeActive + i)));
}

// The sub's and shimmer's phases moved by their steps of the voice's frequency, and the shimmer's increment.
HALVANE_INLINE void moveSubAndShimmer (SourceVoices& v, const SourceSettings& t, int i) noexcept
{
    const auto frequency = phaseAt (v.currentFrequency, i);

    if (t.subOn)
    {
        const auto step = broadcast (t.halfStep);
        storePhase (v.subPhase + i, advancePhase (phaseAt (v.subPhase, i), { step * frequency.lo, step * frequency.hi }));
    }

    Phase shimmerIncrement { broadcast (0.0), broadcast (0.0) };

    if (t.shimmerOn)
    {
        const auto ratio = broadcast (t.shimmerRatio), step = broadcast (t.fullStep), motion = broadcast (t.shimmerMotion);
        shimmerIncrement = { ratio * frequency.lo * step, ratio * frequency.hi * step };
        storePhase (v.shimmerPhase + i,
                    advancePhase (phaseAt (v.shimmerPhase, i), { motion * shimmerIncrement.lo, motion * shimmerIncrement.hi }));
    }

    storePhase (v.shimmerIncrement + i, shimmerIncrement);
}

// The wind phase after this sample: moved at its rate, stored, while the layers' phases run.
HALVANE_INLINE Phase moveWindPhase (SourceVoices& v, const SourceSettings& t, int i, Phase windPhase) noexcept
{
    if (! t.layerPhasesOn)
        return windPhase;

    const auto rateOffset = widen (load (v.motionRateOffset + i));
    const auto step = broadcast (t.windStep), one = broadcast (1.0), share = broadcast (0.35);
    windPhase =
        foldFreePhase ({ windPhase.lo + step * (one + share * rateOffset.lo), windPhase.hi + step * (one + share * rateOffset.hi) });
    storePhase (v.windPhase + i, windPhase);
    return windPhase;
}

// One step of each voice's noise, and the wind's and texture's followers of it.
HALVANE_INLINE void moveLayerNoise (SourceVoices& v, const SourceSettings& t, int i) noexcept
{
    if (! t.layerNoiseOn)
        return;

    const auto state = xorshift32 (loadBits (v.noiseState + i));
    store (v.noiseState + i, state);
    const auto w = lowBitsToFloat (state) / broadcast (8388607.5f) - broadcast (1.0f);
    const auto windNoise = load (v.windNoise + i);
    store (v.windNoise + i, windNoise + (w - windNoise) * broadcast (0.0035f));

    if (t.textureNoiseOn)
    {
        const auto textureNoise = load (v.textureNoise + i);
        store (v.textureNoise + i, textureNoise + (w - textureNoise) * broadcast (t.textureRate));
    }
}

// The source stage for every lane: oscOut, trem, shimmerIncrement and audible, and the moved state. The
// wind reads its noise and phase before this sample moves them; the tremolo reads the moved phase.
inline void renderSourceLanes (SourceVoices& v, const SourceSettings& t) noexcept
{
    for (int i = 0; i < v.padded(); i += floatLanes)
    {
        const auto toned = mixAndTone (t, load (v.osc1 + i), load (v.osc2 + i));
        const auto offset = widen (load (v.phaseOffset + i));
        auto windPhase = phaseAt (v.windPhase, i);
        storeDriven (v, t, i, toned, windOf (v, t, i, windPhase, offset));
        moveGainChain (v, t, i);
        moveSubAndShimmer (v, t, i);
        windPhase = moveWindPhase (v, t, i, windPhase);
        moveLayerNoise (v, t, i);

        const auto sine = layers::sineOf ({ windPhase.lo + offset.lo, windPhase.hi + offset.hi });
        store (v.trem + i, broadcast (1.0f) + broadcast (t.tremoloDepth) * sine * broadcast (t.motionDepth));
    }
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs.
inline void renderSources (SourceVoices& v, const SourceSettings& t) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return renderSourceLanesAvx2 (v, t);
 #endif
    renderSourceLanes (v, t);
}
#endif
} // namespace sources
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
