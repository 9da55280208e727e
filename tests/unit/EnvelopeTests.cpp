/*
 * Steps juce::ADSR and Envelope side by side through a script of timed calls, then compares output
 * bits and the active flag at each sample. A script is a list of events in sample order; the
 * runner applies the events due at a sample to both objects before it takes one sample from each.
 * The fixed table aims each script at one stage change or one edge of the settings, while the
 * random test mixes the calls. Both objects are built anew for each script, so no state passes
 * from one script to the next.
 */
#include "processor/engine/kernels/Envelope.h"
#include "support/LaneBits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The voice envelope must give JUCE 7's juce::ADSR samples bit for bit: every sound made with it so far
// depends on them. Both are driven through the same calls and compared at every sample. Another JUCE's
// ADSR is no reference: the envelope keeps JUCE 7's arithmetic whatever JUCE the plug-in is built with.

using halvane::kernels::Envelope;
using halvane::kernels::EnvelopeSettings;
using halvane::test::laneBits;

namespace
{
// One call to make on both envelopes. The runner reads values only for settings and rate only for
// sampleRate.
struct Event
{
    enum Kind
    {
        noteOn,
        noteOff,
        settings,
        reset,
        sampleRate
    };

    // Applied before this sample is computed. A script must never let at fall: the runner moves on
    // only when the next event's at equals the current sample, so in 0, 200, 100 the last event
    // would never match and would block all behind it.
    int at;
    Kind kind;
    EnvelopeSettings values {};
    double rate = 0.0;
};

Event on (int at) { return { at, Event::noteOn }; }
Event off (int at) { return { at, Event::noteOff }; }
Event set (int at, EnvelopeSettings s) { return { at, Event::settings, s }; }
Event clear (int at) { return { at, Event::reset }; }
Event rate (int at, double sr) { return { at, Event::sampleRate, {}, sr }; }

struct Script
{
    const char* what;
    int samples;
    std::vector<Event> events;
};

juce::ADSR::Parameters toJuce (const EnvelopeSettings& s) { return { s.attack, s.decay, s.sustain, s.release }; }

// Runs the script on both and reports the first sample whose value or activity differs.
void expectSameAsJuce (const Script& script)
{
    // GTEST_SKIP returns from this function only; the calling test goes on to its next script,
    // which returns here again.
    if (JUCE_MAJOR_VERSION != 7)
        GTEST_SKIP() << "the reference is JUCE 7's ADSR";

    // Neither object is given a sample rate here, so a script without a rate event also compares
    // the rate each one starts with.
    juce::ADSR reference;
    Envelope envelope;
    size_t next = 0;

    for (int i = 0; i < script.samples; ++i)
    {
        // Events that share a sample are applied in list order, and the order counts: ADSR works
        // out its stage rates in setParameters from the sample rate it holds then, so rate must
        // come before set, and set before the note.
        for (; next < script.events.size() && script.events[next].at == i; ++next)
        {
            const auto& e = script.events[next];

            switch (e.kind)
            {
                case Event::noteOn:
                    reference.noteOn();
                    envelope.noteOn();
                    break;
                case Event::noteOff:
                    reference.noteOff();
                    envelope.noteOff();
                    break;
                case Event::settings:
                    reference.setParameters (toJuce (e.values));
                    envelope.setParameters (e.values);
                    break;
                case Event::reset:
                    reference.reset();
                    envelope.reset();
                    break;
                case Event::sampleRate:
                    reference.setSampleRate (e.rate);
                    envelope.setSampleRate (e.rate);
                    break;
            }
        }

        const auto expected = reference.getNextSample();
        const auto actual = envelope.getNextSample();

        // Comparing bits is stricter than comparing floats: 0 and -0 differ. A failed ASSERT
        // leaves this function, and the caller goes on with the next script.
        ASSERT_EQ (laneBits (expected), laneBits (actual)) << script.what << ", sample " << i << ": " << expected << " against " << actual;
        // The value alone cannot tell an idle envelope from one that holds at 0: with a zero
        // sustain the output is 0 after the decay while the envelope is still active.
        ASSERT_EQ (reference.isActive(), envelope.isActive()) << script.what << ", sample " << i;
    }
}
} // namespace

TEST (Envelope, MatchesJuceAdsrSampleForSample)
{
    // At 48 kHz these times are 480 samples of attack, 960 of decay and 1440 of release. So an
    // event at sample 200 falls in the attack, one at 700 in the decay, and from about 1440 on the
    // note sustains.
    const EnvelopeSettings pad { 0.01f, 0.02f, 0.6f, 0.03f };

    const Script scripts[] = {
        { "a whole note at 48 kHz", 4000, { rate (0, 48000.0), set (0, pad), on (0), off (2000) } },
        { "settings taken without a sample rate (44.1 kHz)", 3000, { set (0, pad), on (0), off (1500) } },
        { "odd sample rate 22050.5", 2500, { rate (0, 22050.5), set (0, pad), on (0), off (1200) } },
        { "odd sample rate 7919.3", 1200, { rate (0, 7919.3), set (0, { 0.0137f, 0.051f, 0.33f, 0.0771f }), on (0), off (500) } },
        { "192 kHz", 9000, { rate (0, 192000.0), set (0, pad), on (0), off (5000) } },
        { "a new sample rate waits for new settings",
          4000,
          { rate (0, 48000.0), set (0, pad), on (0), rate (100, 96000.0), off (1500), set (1600, pad) } },
        { "note off in the attack", 2000, { rate (0, 48000.0), set (0, pad), on (0), off (200) } },
        { "note off in the decay", 2000, { rate (0, 48000.0), set (0, pad), on (0), off (700) } },
        { "retrigger in the release rises from its level",
          5000,
          { rate (0, 48000.0), set (0, pad), on (0), off (1500), on (2000), off (3500) } },
        { "retrigger while sustaining", 3000, { rate (0, 48000.0), set (0, pad), on (0), on (1800), off (2500) } },
        { "note off when idle does nothing", 600, { rate (0, 48000.0), set (0, pad), off (10), on (100), off (300), off (400) } },
        { "reset mid-attack, then a new note", 2000, { rate (0, 48000.0), set (0, pad), on (0), clear (150), on (400), off (1500) } },
        { "attack lengthened mid-attack",
          4000,
          { rate (0, 48000.0), set (0, pad), on (0), set (200, { 0.05f, 0.02f, 0.6f, 0.03f }), off (3500) } },
        { "attack made zero mid-attack",
          2000,
          { rate (0, 48000.0), set (0, pad), on (0), set (200, { 0.0f, 0.02f, 0.6f, 0.03f }), off (1500) } },
        { "sustain raised above the level mid-decay",
          2000,
          { rate (0, 48000.0), set (0, pad), on (0), set (700, { 0.01f, 0.02f, 0.95f, 0.03f }), off (1500) } },
        { "sustain lowered mid-decay",
          3000,
          { rate (0, 48000.0), set (0, pad), on (0), set (600, { 0.01f, 0.02f, 0.1f, 0.03f }), off (2500) } },
        { "sustain lowered while sustaining jumps",
          3000,
          { rate (0, 48000.0), set (0, pad), on (0), set (2000, { 0.01f, 0.02f, 0.2f, 0.03f }), off (2500) } },
        { "release time changed mid-release takes the new settings' rate",
          4000,
          { rate (0, 48000.0), set (0, pad), on (0), off (1500), set (1600, { 0.01f, 0.02f, 0.6f, 0.2f }) } },
        { "sustain made zero mid-release ends it",
          3000,
          { rate (0, 48000.0), set (0, pad), on (0), off (1500), set (1600, { 0.01f, 0.02f, 0.0f, 0.03f }) } },
        { "zero attack starts at the top", 3000, { rate (0, 48000.0), set (0, { 0.0f, 0.02f, 0.6f, 0.03f }), on (0), off (2000) } },
        { "zero attack and decay start at the sustain",
          2000,
          { rate (0, 48000.0), set (0, { 0.0f, 0.0f, 0.6f, 0.03f }), on (0), off (1000) } },
        { "zero release ends at once", 2000, { rate (0, 48000.0), set (0, { 0.01f, 0.02f, 0.6f, 0.0f }), on (0), off (1000) } },
        { "every time zero", 500, { rate (0, 48000.0), set (0, { 0.0f, 0.0f, 0.4f, 0.0f }), on (0), off (200), on (300) } },
        { "full sustain skips the decay", 2000, { rate (0, 48000.0), set (0, { 0.01f, 0.02f, 1.0f, 0.03f }), on (0), off (1000) } },
        { "zero sustain decays to silence and stays active",
          3000,
          { rate (0, 48000.0), set (0, { 0.01f, 0.02f, 0.0f, 0.03f }), on (0), off (2500) } },
        { "negative times skip their stages", 1000, { rate (0, 48000.0), set (0, { -1.0f, -1.0f, 0.5f, -1.0f }), on (0), off (500) } },
        { "the engine's shortest and longest times",
          20000,
          { rate (0, 48000.0), set (0, { 0.001f, 0.001f, 0.37f, 18.0f }), on (0), off (100) } },
    };

    for (const auto& script : scripts)
        expectSameAsJuce (script);
}

// Notes, releases, retriggers, resets and settings changes at random moments, at random sample rates.
TEST (Envelope, MatchesJuceAdsrUnderRandomEvents)
{
    // The fixed seed gives the same engine values on each run, so a failing round can be repeated
    // with the same build.
    std::mt19937 random (20261215u);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const auto time = [&] { return uniform (0.0f, 1.0f) < 0.1f ? 0.0f : uniform (0.0005f, 0.03f); };

    for (int round = 0; round < 150; ++round)
    {
        Script script { "random events", 3000, {} };
        const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 31337.7 };
        // Goes in before the loop, so it stands first among the events at sample 0. If a note then
        // comes before the first settings event, both envelopes play it with the settings they
        // start with.
        script.events.push_back (rate (0, rates[random() % std::size (rates)]));

        // Each pass adds one event, 20 to 419 samples after the one before, so at rises as the
        // runner needs.
        for (int at = 0; at < script.samples; at += 20 + (int) (random() % 400))
        {
            switch (random() % 8)
            {
                case 0:
                case 1: script.events.push_back (on (at)); break;
                case 2:
                case 3: script.events.push_back (off (at)); break;
                case 4: script.events.push_back (clear (at)); break;
                case 5: script.events.push_back (rate (at, rates[random() % std::size (rates)])); break;
                default:
                    script.events.push_back (
                        set (at, { time(), time(), uniform (0.0f, 1.0f) < 0.15f ? 0.0f : uniform (0.0f, 1.0f), time() }));
                    break;
            }
        }

        SCOPED_TRACE (round);
        expectSameAsJuce (script);
    }
}
