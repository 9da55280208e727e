#include "support/VoiceTestSupport.h"

#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

// Bit-exact render references. A fixed set of sounds is played with a fixed MIDI script in every
// performance mode; the voices' and effects' output, and the voice state that the telemetry reads, are
// hashed block by block and compared with tests/data/render-reference.tsv. Any change to the engine's
// arithmetic, its order of operations or its random draws changes a hash, so a speed-up that claims to
// keep the sound must keep every line of that file.
//
// The driver runs the engine's block itself (the voice budget, then SynthEngine::process: matrix update,
// segment render and MIDI, effects) and leaves out the per-block parameter sync and the output stage, so
// the hashes depend on the engine alone. The references were made with GCC 12 on x86-64 (glibc 2.36), identical at -O0 and -O3;
// another compiler or C library may round its maths functions differently. A mismatch prints the new
// line; paste it into the table only when the change of sound is intended.

using namespace halvane::test;
using juce::MidiMessage;

namespace
{
// Matrix target indices used below.
enum Target
{
    tone = 1,
    motionTarget = 2,
    depthTarget = 3,
    space = 5,
    air = 6,
    filter1Cutoff = 7,
    filter1Resonance = 8,
    aura = 9,
    sparkle = 13,
    osc1PulseWidth = 22,
    unisonSpread = 33,
    shimmerAmount = 48,
    filter2Cutoff = 63,
    auraRate = 76
};

// Matrix sources: 1-3 LFOs, 4-5 random, 6 mod wheel, 7 aftertouch, 8-11 macros.
void route (Pad& p, int slot, int source, int target, float amount)
{
    p.matrixEnabled[(size_t) slot] = true;
    p.matrixSource[(size_t) slot] = source;
    p.matrixTarget[(size_t) slot] = target;
    p.matrixAmount[(size_t) slot] = amount;
}

// The macros, the amp envelope, both oscillators with PWM, and unison.
void setMacrosOscillatorsAndUnison (Pad& p)
{
    p.seed = 424242;
    p.halvane = 0.7f;
    p.drift = 0.6f;
    p.tone = 0.72f;
    p.motion = 0.66f;
    p.depth = 0.58f;
    p.air = 0.8f;
    p.warmth = 0.35f;
    p.space = 0.7f;
    p.attack = 0.02f;
    p.decay = 0.3f;
    p.sustain = 0.4f;
    p.release = 0.12f;
    p.envAmpCurve = 0.7f;
    p.osc1Wave = 4;
    p.osc2Wave = 3;
    p.osc1Shape = 0.8f;
    p.osc2Shape = 0.2f;
    p.osc1PwmEnabled = p.osc2PwmEnabled = true;
    p.osc1PwmDepth = 0.6f;
    p.osc2PwmDepth = 0.4f;
    p.osc2Coarse = 7;
    p.osc2Fine = -8.0f;
    p.unisonVoices = 7;
    p.unisonSpread = 22.0f;
    p.unisonRandomPhaseEnabled = false;
}

// Three shaped envelopes, both filters with their envelope, both noises, wind and every layer.
void setEnvelopesFiltersAndLayers (Pad& p)
{
    p.envGestureAmount = 0.5f;
    p.envBodyAmount = -0.4f;
    p.envSpectralAmount = 0.6f;
    p.envGestureAttack = p.envBodyAttack = p.envSpectralAttack = 0.03f;
    p.envGestureRelease = p.envBodyRelease = p.envSpectralRelease = 0.1f;
    p.filter1Enabled = p.filter2Enabled = p.filterEnvEnabled = true;
    p.filter1Mode = 1;
    p.filter1Slope = 1;
    p.filter1EnvAmount = 0.9f;
    p.filter2EnvAmount = -0.5f;
    p.filterEnvAttack = 0.05f;
    p.filterEnvCurve = 0.3f;
    p.filterEnvRelease = 0.1f;
    p.filter1Velocity = 0.4f;
    p.filterMotion = 0.6f;
    p.filter2Drive = 2.0f;
    p.whiteNoiseMix = 0.2f;
    p.pinkNoiseMix = 0.3f;
    p.windAmount = 0.4f;
    p.subAmount = 0.6f;
    p.subShape = 0.2f;
    p.shimmerAmount = 0.7f;
    p.textureAmount = 0.6f;
    p.auraAmount = 0.6f;
    p.auraCharacter = 2;
    p.auraMorph = 0.7f;
    p.auraRate = 0.8f;
    p.harmonicGlowAmount = 0.6f;
    p.airTextureAmount = 0.5f;
    p.sparkleAmount = 0.9f;
    p.sparkleMix = 0.9f;
    p.glowAmount = 0.7f;
}

// Every render LFO and random source, the motion envelopes, variation, drift and a dozen matrix routes.
void setModulation (Pad& p)
{
    p.lfo1Shape = 1;
    p.lfo1Depth = 0.6f;
    p.lfo1Rate = 3.0f;
    p.lfo1Bend = 0.8f;
    p.lfo2Enabled = p.lfo3Enabled = p.rnd1Enabled = p.rnd2Enabled = true;
    p.lfo2Shape = 2;
    p.lfo2Rate = 1.7f;
    p.lfo2Depth = 0.5f;
    p.lfo2Bend = 0.2f;
    p.lfo3Shape = 3;
    p.lfo3Rate = 2.3f;
    p.lfo3Depth = 0.4f;
    p.lfo3Bias = 0.7f;
    p.rnd1Rate = 9.0f;
    p.rnd1Depth = 0.5f;
    p.rnd2Rate = 5.0f;
    p.rnd2Depth = 0.6f;
    p.motionEnvEnabled = { { true, true, true, true } };
    p.motionEnvAttack = { { 0.05f, 0.1f, 0.02f, 0.08f } };
    p.motionEnvCurve = { { 0.2f, 0.8f, 0.5f, 0.6f } };
    p.voiceVariation = 0.6f;
    p.slowDriftAmount = 0.5f;
    p.internalMotion1 = p.internalMotion2 = p.internalMotion3 = 0.4f;

    route (p, 0, 1, tone, 0.5f);
    route (p, 1, 2, filter1Cutoff, -0.6f);
    route (p, 2, 4, filter1Resonance, 0.4f);
    route (p, 3, 6, aura, 0.8f);
    route (p, 4, 7, sparkle, 0.7f);
    route (p, 5, 8, shimmerAmount, 0.3f);
    route (p, 6, 3, osc1PulseWidth, 0.5f);
    route (p, 7, 9, unisonSpread, 0.4f);
    route (p, 8, 5, motionTarget, 0.6f);
    route (p, 9, 10, depthTarget, -0.3f);
    route (p, 10, 11, air, 0.5f);
    route (p, 11, 1, space, 0.4f);
}

// Everything audible at once: all layers, both noises, wind, three shaped envelopes, every render LFO
// and random source, motion envelopes, a dozen matrix routes, variation and PWM.
Pad everythingOn()
{
    Pad p;
    setMacrosOscillatorsAndUnison (p);
    setEnvelopesFiltersAndLayers (p);
    setModulation (p);
    return p;
}

// Ladder low pass into a parallel ladder, square and triangle waves, shaped tone, aura character 1.
Pad ladderParallel()
{
    auto p = everythingOn();
    p.seed = 77;
    p.osc1Wave = 1;
    p.osc2Wave = 2;
    p.osc1Shape = 0.5f;
    p.osc2Shape = 0.95f;
    p.tone = 0.2f;
    p.warmth = 0.9f;
    p.filter1Mode = p.filter2Mode = 0;
    p.filter1Model = p.filter2Model = 1;
    p.filter1Slope = 0;
    p.filter2Slope = 1;
    p.filter1Resonance = 1.8f;
    p.filter2Resonance = 1.2f;
    p.filterRouting = 1;
    p.filterBalance = 0.3f;
    p.auraCharacter = 1;
    p.unisonVoices = 16;
    p.unisonRandomPhaseEnabled = true;
    p.softClipEnabled = true;
    p.engineGain = 1.6f;
    p.whiteNoiseMix = 0.0f;
    route (p, 1, 2, filter2Cutoff, 0.7f);
    route (p, 5, 8, auraRate, 0.5f);
    return p;
}

// Ripple notch at 24 dB split against a ripple high pass, glide, a long chord that overruns the voices.
Pad rippleSplitWithGlide()
{
    auto p = everythingOn();
    p.seed = 9001;
    p.osc1Wave = 0;
    p.osc2Wave = 5;
    p.filter1Model = p.filter2Model = 2;
    p.filter1Mode = 3;
    p.filter2Mode = 2;
    p.filter1Slope = p.filter2Slope = 1;
    p.filterRouting = 2;
    p.glideEnabled = true;
    p.glideTime = 0.08f;
    p.unisonVoices = 3;
    p.auraCharacter = 3;
    p.pinkNoiseMix = 0.0f;
    p.filterEnvEnabled = false;
    p.delayEnabled = true;
    p.ensemble = p.dimension = true;
    return p;
}

Pad recordDefaults() { return {}; }

struct Setup
{
    const char* name;
    double sampleRate;
    int blockSize;
    bool overrun;     // play more notes than there are voices
    int factoryIndex; // a factory preset, or -1 for the record below
    Pad (*make)();
};

const Setup setups[] = {
    { "record-defaults", 48000.0, 256, false, -1, recordDefaults },
    { "factory-0", 48000.0, 256, false, 0, nullptr },
    { "factory-20", 48000.0, 256, false, 20, nullptr },
    { "factory-60", 48000.0, 256, false, 60, nullptr },
    { "factory-160", 48000.0, 256, false, 160, nullptr },
    { "factory-180", 48000.0, 256, false, 180, nullptr },
    { "factory-200", 48000.0, 256, false, 200, nullptr },
    { "everything-on", 44100.0, 128, false, -1, everythingOn },
    { "ladder-parallel", 48000.0, 512, false, -1, ladderParallel },
    { "ripple-split-glide", 48000.0, 256, true, -1, rippleSplitWithGlide },
};

// The MIDI script, at absolute sample positions: a chord built up mid-block, controllers, pressure,
// the pedal holding released notes, a late note, reset controllers, then silence.
std::vector<std::pair<int, MidiMessage>> script (bool overrun)
{
    std::vector<std::pair<int, MidiMessage>> events = {
        { 0, MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
        { 37, MidiMessage::noteOn (2, 55, (juce::uint8) 80) },
        { 300, MidiMessage::noteOn (1, 60, (juce::uint8) 90) },
        { 300, MidiMessage::noteOn (1, 64, (juce::uint8) 70) },
        { 301, MidiMessage::noteOn (3, 67, (juce::uint8) 127) },
        { 1500, MidiMessage::pitchWheel (1, 12000) },
        { 1600, MidiMessage::controllerEvent (1, 1, 90) },
        { 2100, MidiMessage::channelPressureChange (1, 100) },
        { 4000, MidiMessage::controllerEvent (1, 64, 127) },
        { 4001, MidiMessage::noteOff (1, 48) },
        { 5000, MidiMessage::pitchWheel (1, 4000) },
        { 6000, MidiMessage::noteOn (1, 72, (juce::uint8) 60) },
        { 7000, MidiMessage::noteOff (2, 55) },
        { 7000, MidiMessage::noteOff (1, 60) },
        { 8200, MidiMessage::aftertouchChange (1, 64, 50) },
        { 9000, MidiMessage::controllerEvent (1, 64, 0) },
        { 10000, MidiMessage::noteOn (1, 43, (juce::uint8) 110) },
        { 12000, MidiMessage::noteOff (1, 64) },
        { 12000, MidiMessage::noteOff (3, 67) },
        { 12500, MidiMessage::noteOff (1, 72) },
        { 13000, MidiMessage::controllerEvent (1, 121, 0) },
        { 14000, MidiMessage::noteOff (1, 43) },
    };

    if (overrun)
    {
        for (int n = 0; n < 36; ++n)
            events.push_back ({ 2500 + 41 * n, MidiMessage::noteOn (1 + n % 16, 30 + (n * 5) % 60, (juce::uint8) (40 + n)) });

        for (int n = 0; n < 36; n += 3)
            events.push_back ({ 6500 + 17 * n, MidiMessage::noteOff (1 + n % 16, 30 + (n * 5) % 60) });

        events.push_back ({ 11000, MidiMessage::allNotesOff (1) });
    }

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return events;
}

constexpr int totalSamples = 24000;

struct Fnv
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        for (size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }

    template <typename T>
    void add (T v)
    {
        add (&v, sizeof (T));
    }
};

void hashVoiceState (Fnv& hash, Processor& p)
{
    for (int i = 0; i < Processor::numVoices; ++i)
    {
        const auto& v = Access::engine (p).voices().voice (i);
        hash.add (v.active);
        hash.add (v.note);
        hash.add (v.ampLevel);
        hash.add (v.smoothedGain);
        hash.add (v.filterEnvLevel);
        hash.add (v.filter1Cutoff);
        hash.add (v.filter1Resonance);
        hash.add (v.filter2Cutoff);
        hash.add (v.filter2Resonance);
        hash.add (v.pitchDrift);
        hash.add (v.driftCurrent);
        hash.add (v.motionLevels, sizeof (v.motionLevels));
        hash.add (v.currentFrequency);
        hash.add (v.osc1PhaseDeltas[0]);
        hash.add (v.osc2PhaseDeltas[0]);
    }
}

// Plays one setup in one mode and returns the hash of everything it produced.
std::uint64_t renderHash (const Setup& setup, int mode)
{
    auto processor = makePreparedProcessor (setup.sampleRate, setup.blockSize);
    auto& p = *processor;

    auto pad = setup.factoryIndex >= 0 ? Access::library (p).factoryPresetList()[(size_t) setup.factoryIndex] : setup.make();
    pad.performanceMode = mode;
    applyPad (p, pad);

    // Applying a preset reseeds the shared noise from the clock; fix it for a repeatable render.
    Access::engine (p).voices().noise().whiteNoiseState = 610839777u;
    Access::engine (p).voices().renderer().auxNoiseState = 324508639u;

    const auto events = script (setup.overrun);
    size_t next = 0;
    Fnv hash;

    juce::AudioBuffer<float> buffer (2, setup.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (int start = 0, block = 0; start < totalSamples; start += setup.blockSize, ++block)
    {
        const auto length = std::min (setup.blockSize, totalSamples - start);

        // Edits between blocks, as the per-block sync would bring them: macros, a cutoff, the mix, a rate.
        if (block == 24)
        {
            auto& edited = Access::currentPad (p);
            edited.tone = juce::jlimit (0.0f, 1.0f, edited.tone + 0.2f);
            edited.filter1Cutoff *= 0.5f;
            edited.oscMix = 1.0f - edited.oscMix;
            edited.lfo1Rate += 1.0f;
            edited.engineGain *= 0.8f;
        }

        midi.clear();

        while (next < events.size() && events[next].first < start + length)
        {
            midi.addEvent (events[next].second, events[next].first - start);
            ++next;
        }

        buffer.setSize (2, length, false, false, true);
        buffer.clear();

        const juce::ScopedLock lock (p.getCallbackLock());
        auto& engine = Access::engine (p);
        const auto& edited = Access::currentPad (p);
        engine.voices().enforcePerformanceVoiceBudget (edited.performanceMode);
        engine.process (buffer, midi, edited);

        for (int ch = 0; ch < 2; ++ch)
            hash.add (buffer.getReadPointer (ch), sizeof (float) * (size_t) length);

        hashVoiceState (hash, p);
    }

    return hash.value;
}

std::string caseKey (const Setup& setup, int mode) { return std::string (setup.name) + "\t" + std::to_string (mode); }

std::map<std::string, std::string> loadReferences()
{
    std::map<std::string, std::string> references;
    std::ifstream in (testDataFile ("render-reference.tsv").getFullPathName().toStdString());
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        const auto last = line.rfind ('\t');

        if (last != std::string::npos)
            references[line.substr (0, last)] = line.substr (last + 1);
    }

    return references;
}

std::string hex (std::uint64_t value)
{
    std::ostringstream out;
    out << std::hex << std::setw (16) << std::setfill ('0') << value;
    return out.str();
}

class RenderReference : public testing::TestWithParam<std::tuple<int, int>>
{};
} // namespace

TEST_P (RenderReference, MatchesTheStoredHash)
{
    const auto& setup = setups[std::get<0> (GetParam())];
    const auto mode = std::get<1> (GetParam());
    const auto key = caseKey (setup, mode);
    const auto actual = hex (renderHash (setup, mode));
    const auto references = loadReferences();
    const auto found = references.find (key);

    ASSERT_NE (found, references.end()) << "no reference; new line:\n" << key << "\t" << actual;
    EXPECT_EQ (found->second, actual) << "the render changed; new line:\n" << key << "\t" << actual;
}

TEST (RenderReferenceDriver, RendersAreRepeatable)
{
    // A hash that moved between two runs in one process would make the table worthless.
    EXPECT_EQ (renderHash (setups[0], 3), renderHash (setups[0], 3));
}

INSTANTIATE_TEST_SUITE_P (EveryModeAndSound, RenderReference,
                          testing::Combine (testing::Range (0, (int) std::size (setups)), testing::Range (0, 4)),
                          [] (const testing::TestParamInfo<std::tuple<int, int>>& param)
                          {
                              auto name = juce::String (setups[std::get<0> (param.param)].name).replaceCharacter ('-', '_');
                              return (name + "_mode" + juce::String (std::get<1> (param.param))).toStdString();
                          });
