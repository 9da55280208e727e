#pragma once

// Many envelopes side by side, one lane each, stepped together: the state stays in these arrays across a
// run of samples, so a step reads no envelope object. Each lane's step is Envelope::getNextSample written
// without branches (every stage's arithmetic taken, the lane's stage choosing), so a lane gives the bits
// the envelope itself would: SSE2 in the baseline, plain arrays elsewhere (VoiceSimd.h). Envelope.h stays
// the reference the lanes are checked against.

#include "processor/engine/kernels/Envelope.h"
#include "processor/engine/kernels/VoiceSimd.h"

#include <cstdint>
#include <cstring>

namespace halvane::kernels
{
struct EnvelopeLanes
{
    static constexpr int capacity = 32;

    // The stage as a float (0 idle, 1 attack, 2 decay, 3 sustain, 4 release), so one select moves it with
    // the level.
    float stage[capacity] {};
    float level[capacity] {};
    float attackRate[capacity] {};
    float decayRate[capacity] {};
    float releaseRate[capacity] {};
    float sustain[capacity] {};
    // All bits set for a lane that steps on the next call; the step clears it again.
    float steps[capacity] {};
    // What getNextSample returned, for the lanes that stepped.
    float out[capacity] {};

    void take (int lane, const Envelope& e) noexcept
    {
        stage[lane] = (float) (int) e.stage;
        level[lane] = e.level;
        attackRate[lane] = e.attackRate;
        decayRate[lane] = e.decayRate;
        releaseRate[lane] = e.releaseRate;
        sustain[lane] = e.settings.sustain;
        steps[lane] = 0.0f;
    }

    // Stepping moves only the stage and the level.
    void giveBack (int lane, Envelope& e) const noexcept
    {
        e.stage = (EnvelopeStage) (int) stage[lane];
        e.level = level[lane];
    }

    void arm (int lane, bool on) noexcept
    {
        const std::uint32_t bits = on ? 0xFFFFFFFFu : 0u;
        std::memcpy (&steps[lane], &bits, sizeof bits);
    }
};

inline namespace HALVANE_VOICE_LANES
{
namespace envelopeLanes
{
using namespace simd;

// One getNextSample of every armed lane in [0, count); the others keep their state. Returns whether any
// lane changed its stage.
inline bool step (EnvelopeLanes& e, int count) noexcept
{
    const auto zero = broadcast (0.0f), one = broadcast (1.0f);
    const auto decayStage = broadcast (2.0f), sustainStage = broadcast (3.0f), releaseStage = broadcast (4.0f);
    auto moved = lessThan (one, zero);

    for (int i = 0; i < count; i += floatLanes)
    {
        const auto stepping = load (e.steps + i);

        if (! any (stepping))
            continue;

        const auto stage = load (e.stage + i), level = load (e.level + i), held = load (e.sustain + i);
        const auto idle = lessThan (stage, broadcast (0.5f));
        store (e.steps + i, zero);

        // A held note: every lane idle or sustaining, so no stage moves and a sustaining level is the
        // sustain.
        const auto notSustaining = maskOr (lessThan (stage, broadcast (2.5f)), greaterThan (stage, broadcast (3.5f)));

        if (! any (select (idle, zero, notSustaining)))
        {
            store (e.level + i, select (maskOr (idle, maskNot (stepping)), level, held));
            store (e.out + i, select (idle, zero, held));
            continue;
        }

        const auto attacked = level + load (e.attackRate + i);
        const auto attackDone = greaterOrEqual (attacked, one);
        const auto afterAttack = select (greaterThan (load (e.decayRate + i), zero), decayStage, sustainStage);
        const auto decayed = level - load (e.decayRate + i);
        const auto decayDone = lessOrEqual (decayed, held);
        const auto released = level - load (e.releaseRate + i);
        const auto releaseDone = lessOrEqual (released, zero);

        // From the release down: each stage below overrides the one above it.
        auto nextLevel = select (releaseDone, zero, released);
        auto nextStage = select (releaseDone, zero, releaseStage);
        const auto belowRelease = lessThan (stage, broadcast (3.5f));
        nextLevel = select (belowRelease, held, nextLevel);
        nextStage = select (belowRelease, sustainStage, nextStage);
        const auto belowSustain = lessThan (stage, broadcast (2.5f));
        nextLevel = select (belowSustain, select (decayDone, held, decayed), nextLevel);
        nextStage = select (belowSustain, select (decayDone, sustainStage, decayStage), nextStage);
        const auto belowDecay = lessThan (stage, broadcast (1.5f));
        nextLevel = select (belowDecay, select (attackDone, one, attacked), nextLevel);
        nextStage = select (belowDecay, select (attackDone, afterAttack, one), nextStage);
        nextLevel = select (idle, level, nextLevel);
        nextStage = select (idle, zero, nextStage);

        store (e.level + i, select (stepping, nextLevel, level));
        store (e.stage + i, select (stepping, nextStage, stage));
        store (e.out + i, select (idle, zero, nextLevel));
        moved = maskOr (moved, select (stepping, maskOr (lessThan (nextStage, stage), greaterThan (nextStage, stage)), zero));
    }

    return any (moved);
}
} // namespace envelopeLanes
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
