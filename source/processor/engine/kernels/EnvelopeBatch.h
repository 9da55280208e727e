#pragma once

// The voice envelopes' per-sample step across many envelopes at once: each lane takes one envelope's stage,
// level, rates and sustain and gives what Envelope::getNextSample gives, bit for bit.

#include "processor/engine/kernels/EnvelopeLanes.h"
#include "processor/engine/kernels/VoiceOscillatorBatch.h"
#include "processor/engine/kernels/VoiceSimd.h"

namespace halvane::kernels
{
inline namespace HALVANE_VOICE_LANES
{
namespace envelopes
{
using namespace simd;

// Every stage's step is taken and the lane's own stage picks one: the comparisons and their outcomes are
// those of the scalar step.
HALVANE_SIMD_INLINE void stepLanes (EnvelopeLanes& e, int i) noexcept
{
    const auto stage = load (e.stage + i), level = load (e.level + i), sustain = load (e.sustain + i);
    const auto zero = broadcast (0.0f), one = broadcast (1.0f);

    const auto attacked = level + load (e.attackRate + i);
    const auto attackDone = greaterOrEqual (attacked, one);
    const auto afterAttack = select (greaterThan (load (e.decayRate + i), zero), broadcast (2.0f), broadcast (3.0f));

    const auto decayed = level - load (e.decayRate + i);
    const auto decayDone = lessOrEqual (decayed, sustain);

    const auto released = level - load (e.releaseRate + i);
    const auto releaseDone = lessOrEqual (released, zero);

    auto newLevel = select (releaseDone, zero, released);
    auto newStage = select (releaseDone, zero, broadcast (4.0f));
    const auto belowRelease = lessThan (stage, broadcast (3.5f));
    newLevel = select (belowRelease, sustain, newLevel);
    newStage = select (belowRelease, broadcast (3.0f), newStage);
    const auto belowSustain = lessThan (stage, broadcast (2.5f));
    newLevel = select (belowSustain, select (decayDone, sustain, decayed), newLevel);
    newStage = select (belowSustain, select (decayDone, broadcast (3.0f), broadcast (2.0f)), newStage);
    const auto belowDecay = lessThan (stage, broadcast (1.5f));
    newLevel = select (belowDecay, select (attackDone, one, attacked), newLevel);
    newStage = select (belowDecay, select (attackDone, afterAttack, one), newStage);
    const auto idle = lessThan (stage, broadcast (0.5f));
    newLevel = select (idle, level, newLevel);
    newStage = select (idle, zero, newStage);

    store (e.level + i, newLevel);
    store (e.stage + i, newStage);
    store (e.out + i, select (idle, zero, newLevel));
}

inline void stepEnvelopeLanes (EnvelopeLanes& e) noexcept
{
    for (int i = 0; i < e.padded(); i += floatLanes)
        stepLanes (e, i);
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs.
inline void stepEnvelopes (EnvelopeLanes& e) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (avx2LanesAvailable())
        return stepEnvelopeLanesAvx2 (e);
 #endif
    stepEnvelopeLanes (e);
}
#endif
} // namespace envelopes
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
