/*
 * Builds a list of generated preset records (one for each listed category name, eight random pads,
 * and three-step evolutions of five factory presets), then plays them all on one shared processor
 * and checks that the sound is finite and audible. Seeds come from loop counters through
 * spreadSeed, so a failing record comes back on the next run. Evolving works on the processor's
 * current preset, so the list is finished before playback starts applying records.
 */
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <vector>

using Access = HalvaneProcessorTestAccess;
using Processor = HalvaneStrellAudioProcessor;
using PresetData = Processor::PresetData;
using namespace halvane::test;

namespace
{
// The product is taken in unsigned 64-bit arithmetic, where overflow wraps by rule. Adding 1 keeps
// counter 0 from giving seed 0; it gives the constant itself.
juce::int64 spreadSeed (int i) { return (juce::int64) ((unsigned long long) (unsigned) (i + 1) * 0x9E3779B97F4A7C15ull); }

// Plays a held four-note chord for about a third of a second and returns what came out.
juce::AudioBuffer<float> playChord (Processor& processor)
{
    juce::MidiBuffer midi;
    for (const auto note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    // 32 blocks of 512 make 16384 samples, 0.34 s at the test's 48 kHz.
    return renderBlocks (processor, 32, 512, midi);
}
} // namespace

TEST (GeneratedPresetAudio, EveryKindOfGeneratedPresetPlaysFiniteAudibleSound)
{
    clearUserData();
    auto processor = makePreparedProcessor (48000.0, 512);
    auto& p = *processor;

    std::vector<PresetData> records;
    const char* const categories[] = { "Pads",   "Atmospheres", "FX",     "Bells & Mallets", "Leads",   "Motion",   "Plucks",      "Keys",
                                       "Basses", "Textures",    "Drones", "Rhythmic",        "Organic", "Formants", "All Presets", "User" };

    for (int i = 0; i < 16; ++i)
    {
        juce::Random generator (spreadSeed (i));
        records.push_back (Access::library (p).createInspiredPresetWith (categories[i], generator, spreadSeed (i)));
    }

    for (int i = 0; i < 8; ++i)
    {
        juce::Random generator (spreadSeed (100 + i));
        records.push_back (Access::library (p).createRandomPadPresetWith (generator, spreadSeed (100 + i)));
    }

    for (const auto start : { 0, 60, 126, 160, 215 })
    {
        p.loadFactoryPreset (start);

        for (int step = 0; step < 3; ++step)
        {
            juce::Random random (spreadSeed (200 + start + step));
            const auto evolved = Access::library (p).evolvePreset ((p).captureCurrentPresetData(), random);
            // Applying each result makes it the current preset, so the next step evolves this one
            // and not the factory preset again.
            p.applyPresetData (evolved);
            records.push_back (evolved);
        }
    }

    for (const auto& record : records)
    {
        p.applyPresetData (record);
        const auto out = playChord (p);

        EXPECT_TRUE (allFinite (out)) << record.name;
        // Audible: above -80 dBFS. Evolutions of a quiet bank preset (the Plucks' high-passed "Quiet
        // Constellation") stay quiet, but never silent.
        EXPECT_GT (peakLevel (out), 1.0e-4f) << record.name;
    }
}
