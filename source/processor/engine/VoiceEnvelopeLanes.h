#pragma once

// The segment's voice envelopes in lanes: one set of lanes per kind of envelope (amplitude, filter,
// gesture, body, spectral, the motion envelopes), one lane per place in the segment's voice list. Taken
// from the voices at the segment's start and at a deferred start or reset inside it, given back at its
// end; a stage change is given back at once, since the source and finish stages ask the voice whether its
// envelopes are still running. Internal to the voice engine and its tests.

#include "processor/engine/PadVoice.h"
#include "processor/engine/kernels/EnvelopeLanes.h"

namespace halvane::voiceEnvelopes
{
// In the order of PadVoice::shapeMemos.
constexpr int kinds = 5 + numMotionEnvelopes;
constexpr int amp = 0, filter = 1, gesture = 2, body = 3, spectral = 4, motion = 5;

inline kernels::Envelope& envelopeOf (PadVoice& v, int kind) noexcept
{
    switch (kind)
    {
        case amp: return v.ampEnvelope;
        case filter: return v.filterEnvelope;
        case gesture: return v.gestureEnvelope;
        case body: return v.bodyEnvelope;
        case spectral: return v.spectralEnvelope;
        default: return v.motionEnvelopes[kind - motion];
    }
}

struct Lanes
{
    kernels::EnvelopeLanes kind[kinds];
    PadVoice* voice[kernels::EnvelopeLanes::capacity] {};
};

inline void takeVoice (PadVoice& v, Lanes& lanes, int lane) noexcept
{
    lanes.voice[lane] = &v;

    for (int k = 0; k < kinds; ++k)
        lanes.kind[k].take (lane, envelopeOf (v, k));
}

inline void giveBackVoice (PadVoice& v, const Lanes& lanes, int lane) noexcept
{
    for (int k = 0; k < kinds; ++k)
        lanes.kind[k].giveBack (lane, envelopeOf (v, k));
}

inline void beginSegment (PadVoice* const* list, int listed, Lanes& lanes) noexcept
{
    static_assert (numVoices <= kernels::EnvelopeLanes::capacity, "every voice has a lane");

    for (int n = 0; n < listed; ++n)
        takeVoice (*list[n], lanes, n);
}

// A voice that ended inside the segment was reset and keeps that state.
inline void endSegment (PadVoice* const* list, int listed, const Lanes& lanes) noexcept
{
    for (int n = 0; n < listed; ++n)
        if (list[n]->active)
            giveBackVoice (*list[n], lanes, n);
}

// The envelopes of the voice in this lane that step this sample: those the scalar step would advance.
inline void arm (const PadVoice& v, const PresetData& a, bool filterActing, Lanes& lanes, int lane) noexcept
{
    lanes.kind[amp].arm (lane, true);
    lanes.kind[filter].arm (lane, filterActing);
    lanes.kind[gesture].arm (lane, v.gestureActive);
    lanes.kind[body].arm (lane, v.bodyActive);
    lanes.kind[spectral].arm (lane, v.spectralActive);

    for (int i = 0; i < numMotionEnvelopes; ++i)
        lanes.kind[motion + i].arm (lane, a.motionEnvEnabled[(size_t) i]);
}

// One step of every armed envelope in the first `listed` lanes; a lane whose stage moved gives its stage
// and level back to its voice.
inline void step (Lanes& lanes, int listed) noexcept
{
    for (int k = 0; k < kinds; ++k)
    {
        auto& e = lanes.kind[k];
        if (! kernels::envelopeLanes::step (e, listed))
            continue;

        for (int n = 0; n < listed; ++n)
        {
            auto& target = envelopeOf (*lanes.voice[n], k);

            if ((float) (int) target.stage != e.stage[n] && lanes.voice[n]->active)
                e.giveBack (n, target);
        }
    }
}
} // namespace halvane::voiceEnvelopes
