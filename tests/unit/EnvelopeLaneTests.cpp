#include "processor/engine/kernels/EnvelopeLanes.h"
#include "support/LaneBits.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The envelope lanes keep many envelopes' state across samples and step them together; each lane must give
// what its own Envelope gives, sample for sample. Every lane runs a script of its own (notes, releases,
// retriggers, resets, settings changed mid-stage), applied as the engine applies events inside a run of
// samples: the lane gives its state back, the envelope takes the event, the lane takes the envelope again.
// Lanes step only where armed, as a voice's filter envelope or a voice that leaves the segment does.

using halvane::kernels::Envelope;
using halvane::kernels::EnvelopeLanes;
using halvane::kernels::EnvelopeSettings;
using halvane::test::laneBits;

namespace
{
enum class Kind
{
    noteOn,
    noteOff,
    settings,
    reset
};

struct Event
{
    int at;
    Kind kind;
    EnvelopeSettings values {};
};

struct Lane
{
    double sampleRate;
    std::vector<Event> events;
    // Steps on sample i unless i % pauseEvery == pauseEvery - 1 (0: always steps).
    int pauseEvery = 0;
};

void apply (Envelope& e, const Event& event)
{
    switch (event.kind)
    {
        case Kind::noteOn: e.noteOn(); break;
        case Kind::noteOff: e.noteOff(); break;
        case Kind::settings: e.setParameters (event.values); break;
        case Kind::reset: e.reset(); break;
    }
}

// Runs every lane's script through the lanes and through plain envelopes; reports the first difference
// of output, stage, level or of the stage-moved answer.
void expectLanesMatchEnvelopes (const std::vector<Lane>& script, int samples, const char* what)
{
    const auto count = (int) script.size();
    ASSERT_LE (count, EnvelopeLanes::capacity);

    EnvelopeLanes lanes;
    std::vector<Envelope> reference ((size_t) count), held ((size_t) count);
    std::vector<size_t> next ((size_t) count, 0);

    for (int n = 0; n < count; ++n)
    {
        reference[(size_t) n].setSampleRate (script[(size_t) n].sampleRate);
        held[(size_t) n].setSampleRate (script[(size_t) n].sampleRate);
        lanes.take (n, held[(size_t) n]);
    }

    std::vector<bool> steps ((size_t) count);
    std::vector<float> expected ((size_t) count);

    for (int i = 0; i < samples; ++i)
    {
        for (int n = 0; n < count; ++n)
        {
            const auto& lane = script[(size_t) n];
            auto& at = next[(size_t) n];

            if (at < lane.events.size() && lane.events[at].at == i)
            {
                lanes.giveBack (n, held[(size_t) n]);

                for (; at < lane.events.size() && lane.events[at].at == i; ++at)
                {
                    apply (reference[(size_t) n], lane.events[at]);
                    apply (held[(size_t) n], lane.events[at]);
                }

                lanes.take (n, held[(size_t) n]);
            }

            steps[(size_t) n] = lane.pauseEvery == 0 || i % lane.pauseEvery != lane.pauseEvery - 1;
            lanes.arm (n, steps[(size_t) n]);
        }

        auto moved = false;

        for (int n = 0; n < count; ++n)
        {
            if (! steps[(size_t) n])
                continue;

            const auto before = reference[(size_t) n].stage;
            expected[(size_t) n] = reference[(size_t) n].getNextSample();
            moved = moved || reference[(size_t) n].stage != before;
        }

        ASSERT_EQ (moved, halvane::kernels::envelopeLanes::step (lanes, count)) << what << ", sample " << i;

        for (int n = 0; n < count; ++n)
        {
            const auto& r = reference[(size_t) n];

            if (steps[(size_t) n])
                ASSERT_EQ (laneBits (expected[(size_t) n]), laneBits (lanes.out[n]))
                    << what << ", lane " << n << " of " << count << ", sample " << i;

            ASSERT_EQ ((float) (int) r.stage, lanes.stage[n]) << what << ", lane " << n << " of " << count << ", sample " << i;
            ASSERT_EQ (laneBits (r.level), laneBits (lanes.level[n])) << what << ", lane " << n << " of " << count << ", sample " << i;
            ASSERT_EQ (0u, laneBits (lanes.steps[n])) << "a step disarms its lanes";
        }
    }
}

Event on (int at) { return { at, Kind::noteOn }; }
Event off (int at) { return { at, Kind::noteOff }; }
Event set (int at, EnvelopeSettings s) { return { at, Kind::settings, s }; }
Event clear (int at) { return { at, Kind::reset }; }

// Each lane's script: one of these, started a few samples later than the lane before, so the lanes of one
// group sit in different stages at every moment.
struct Pattern
{
    const char* what;
    std::vector<Event> events;
};

std::vector<Event> shifted (const std::vector<Event>& events, int by)
{
    auto out = events;

    for (auto& e : out)
        e.at += by;

    return out;
}
} // namespace

TEST (EnvelopeLanes, StepLikeTheEnvelopeAcrossVoices)
{
    const EnvelopeSettings pad { 0.002f, 0.004f, 0.6f, 0.005f };
    const Pattern patterns[] = {
        { "a whole note", { set (0, pad), on (0), off (400) } },
        { "note off in the attack", { set (0, pad), on (0), off (40) } },
        { "note off in the decay", { set (0, pad), on (0), off (150) } },
        { "retrigger in the release", { set (0, pad), on (0), off (300), on (380), off (600) } },
        { "reset mid-attack, then a new note", { set (0, pad), on (0), clear (30), on (90), off (500) } },
        { "attack made zero mid-attack", { set (0, pad), on (0), set (40, { 0.0f, 0.004f, 0.6f, 0.005f }), off (400) } },
        { "sustain raised above the level mid-decay", { set (0, pad), on (0), set (130, { 0.002f, 0.004f, 0.95f, 0.005f }), off (400) } },
        { "sustain lowered while sustaining", { set (0, pad), on (0), set (350, { 0.002f, 0.004f, 0.2f, 0.005f }), off (450) } },
        { "sustain made zero mid-release", { set (0, pad), on (0), off (300), set (330, { 0.002f, 0.004f, 0.0f, 0.005f }) } },
        { "zero attack and decay", { set (0, { 0.0f, 0.0f, 0.6f, 0.005f }), on (0), off (200) } },
        { "zero release", { set (0, { 0.002f, 0.004f, 0.6f, 0.0f }), on (0), off (250) } },
        { "full sustain skips the decay", { set (0, { 0.002f, 0.004f, 1.0f, 0.005f }), on (0), off (250) } },
        { "zero sustain decays to silence", { set (0, { 0.002f, 0.004f, 0.0f, 0.005f }), on (0), off (500) } },
        { "negative times", { set (0, { -1.0f, -1.0f, 0.5f, -1.0f }), on (0), off (200) } },
        { "an attack that lands exactly on the top (at 32768 Hz)", { set (0, { 0.0078125f, 0.004f, 0.6f, 0.005f }), on (0), off (600) } },
        { "never started", {} },
    };
    const double rates[] = { 48000.0, 44100.0, 22050.5, 96000.0, 7919.3, 32768.0 };
    const int counts[] = { 1, 3, 4, 5, 8, 9, 13, 32 };

    for (const auto count : counts)
    {
        for (size_t first = 0; first < std::size (patterns); ++first)
        {
            std::vector<Lane> script;

            for (int n = 0; n < count; ++n)
            {
                const auto& p = patterns[(first + (size_t) n) % std::size (patterns)];
                script.push_back ({ rates[(size_t) n % std::size (rates)], shifted (p.events, 7 * n), n % 4 == 3 ? 5 : 0 });
            }

            expectLanesMatchEnvelopes (script, 900, patterns[first].what);
        }
    }
}

// Every lane its own random events, some lanes pausing, over full and partly filled groups.
TEST (EnvelopeLanes, StepLikeTheEnvelopeUnderRandomEvents)
{
    std::mt19937 random (20261216u);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const auto time = [&] { return uniform (0.0f, 1.0f) < 0.1f ? 0.0f : uniform (0.0005f, 0.01f); };
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 31337.7 };

    for (const auto count : { 2, 7, 8, 11, 16, 29, 32 })
    {
        std::vector<Lane> script;

        for (int n = 0; n < count; ++n)
        {
            Lane lane { rates[random() % std::size (rates)], {}, (int) (random() % 4) * 3 };

            for (int at = 0; at < 1500; at += 10 + (int) (random() % 200))
            {
                switch (random() % 7)
                {
                    case 0:
                    case 1: lane.events.push_back (on (at)); break;
                    case 2:
                    case 3: lane.events.push_back (off (at)); break;
                    case 4: lane.events.push_back (clear (at)); break;
                    default:
                        lane.events.push_back (
                            set (at, { time(), time(), uniform (0.0f, 1.0f) < 0.15f ? 0.0f : uniform (0.0f, 1.0f), time() }));
                        break;
                }
            }

            script.push_back (lane);
        }

        SCOPED_TRACE (count);
        expectLanesMatchEnvelopes (script, 1500, "random events");
    }
}
