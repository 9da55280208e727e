/*
 * Connects the host and the editor to the engine through one edited preset, currentPad. Each audio
 * block first refreshes that preset from the live parameters, then renders the engine with it,
 * then runs the output stage over the result. Editor calls either go through the parameter tree by
 * id, so that their effect reaches the sound at the next block's refresh, or copy engine state
 * under the callback lock. prepareToPlay has to come before the first block, since it sets the
 * sample rate and prepares both the engine and the output stage.
 */
#include "PluginProcessor.h"

#include <cmath>

// The processor's shell: construction, the host's life cycle, the audio block, the programs and parameter
// access by id. Presets and state are in plugin/ProcessorPresets.cpp and plugin/HostState.cpp. createEditor
// and the plug-in's entry point are defined with the editor (editor/PluginEntry.cpp): the processor's
// library builds and links without the editor.

namespace
{
constexpr double fallbackSampleRate = 44100.0;
// Upper limit for the block size passed to the engine, so an absurd figure from the host cannot
// ask for unbounded buffers.
constexpr int maximumBlockSize = 1048576;

// The one program. VST3 hosts list it in the program list the framework's wrapper publishes, and a
// program without a name fails their checks.
const char* const programName = "Halvane Strell X";
} // namespace

//==============================================================================
HalvaneStrellAudioProcessor::HalvaneStrellAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      liveParameterSources (halvane::resolveLiveParameterSources (parameters)),
      outputParameterValue (parameters.getRawParameterValue ("output"))
{
    // Members are initialised in declaration order, so the tree exists before the live sources and
    // the output pointer are looked up in it. The hold covers only the tree's construction and is
    // let go before any preset is loaded. Factory preset 0 comes last and is the sound a new
    // instance starts with.
    treeConstructionHold.release();
    loadPresetFavouritesFromDisk();
    reloadUserPresetsFromDisk();
    loadFactoryPreset (0);
}

HalvaneStrellAudioProcessor::~HalvaneStrellAudioProcessor() = default;

const juce::String HalvaneStrellAudioProcessor::getName() const { return "Halvane Strell X"; }

// A fixed figure, reported whatever the current preset's release or effects are.
double HalvaneStrellAudioProcessor::getTailLengthSeconds() const { return 30.0; }
bool HalvaneStrellAudioProcessor::acceptsMidi() const { return true; }
bool HalvaneStrellAudioProcessor::producesMidi() const { return false; }
bool HalvaneStrellAudioProcessor::isMidiEffect() const { return false; }

bool HalvaneStrellAudioProcessor::hasEditor() const { return true; }

int HalvaneStrellAudioProcessor::getNumPrograms() { return 1; }
int HalvaneStrellAudioProcessor::getCurrentProgram() { return 0; }
// Ignored on purpose of the single program: a host that selects program 0 again leaves the edited
// preset as it is.
void HalvaneStrellAudioProcessor::setCurrentProgram (int) {}
const juce::String HalvaneStrellAudioProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String (programName) : juce::String();
}
void HalvaneStrellAudioProcessor::changeProgramName (int, const juce::String&) {}

bool HalvaneStrellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main output is tested. Mono and surround layouts are refused, so the rendering code
    // can count on two channels.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void HalvaneStrellAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // NaN, infinity, zero and negative rates all become 44100. The member is set first because the
    // engine is prepared with it and every later block hands it to the output stage.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : fallbackSampleRate;

    // A block size of 0 or less becomes 1.
    const auto maxBlock = juce::jlimit (1, maximumBlockSize, samplesPerBlock);
    engine.prepare (sampleRate, maxBlock, getTotalNumOutputChannels(), currentPad);
    outputStage.prepare (outputParameterValue);

    // Runs after prepare, so that the preset's settings go into objects already set up for the new
    // sample rate.
    syncHalvaneEngineFromPad();
}

void HalvaneStrellAudioProcessor::releaseResources() { engine.releaseResources(); }

//==============================================================================
void HalvaneStrellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The host's buffer may hold old samples, and this plug-in has no input to keep.
    buffer.clear();

    // The refresh comes first so that a parameter change is heard in this block, and the output
    // stage comes last because it works on the finished mix.
    syncCurrentPadFromLiveParameters();
    engine.process (buffer, midi, currentPad);
    outputStage.process (buffer, outputParameterValue, sampleRate);
}

void HalvaneStrellAudioProcessor::syncCurrentPadFromLiveParameters()
{
    auto& voices = engine.voices();
    // The voice budget and the engine gain are taken from fields this call has just refreshed, so
    // it has to stay ahead of the two lines below.
    halvane::syncPresetFromLiveParameters (currentPad, liveParameterSources, voices.anyVoiceBusy());
    voices.enforcePerformanceVoiceBudget (currentPad.performanceMode);
    voices.followEngineGain (currentPad.engineGain);
}

//==============================================================================
void HalvaneStrellAudioProcessor::panicPadVoices() noexcept { engine.panicPadVoices (currentPad); }

void HalvaneStrellAudioProcessor::triggerPanic()
{
    // Keeps the panic from cutting into a block that is being rendered. panicPadVoices takes no
    // lock itself, so code that already holds it can call that directly.
    const juce::ScopedLock lock (getCallbackLock());
    panicPadVoices();
}

void HalvaneStrellAudioProcessor::syncHalvaneEngineFromPad()
{
    engine.syncHalvaneEngineFromPad (currentPad, halvane::getMappedAdsrParameters (currentPad, liveParameterSources),
                                     halvane::getMappedFilterEnvelopeParameters (currentPad, liveParameterSources));
}

// The telemetry getters hold the callback lock only while they copy plain values; the snapshots are
// computed after it is released, so the audio block never waits for the editor's arithmetic.
HalvaneStrellAudioProcessor::EnvelopeTelemetrySnapshot HalvaneStrellAudioProcessor::getEnvelopeTelemetrySnapshot() const
{
    // Declared outside the inner scope so that the copied values outlive the lock.
    halvane::EnvelopeTelemetryInputs inputs;

    {
        const juce::ScopedLock lock (getCallbackLock());
        halvane::copyEnvelopeTelemetryInputs (engine.voices(), inputs);
    }

    return halvane::makeEnvelopeTelemetrySnapshot (inputs);
}

HalvaneStrellAudioProcessor::LfoPhaseSnapshot HalvaneStrellAudioProcessor::getLfoPhaseSnapshot() const
{
    halvane::LfoPhaseInputs inputs;

    {
        const juce::ScopedLock lock (getCallbackLock());
        // The matrix state and the preset are copied under the same lock, so the snapshot cannot
        // mix values from two different blocks.
        halvane::copyLfoPhaseInputs (engine.matrix(), currentPad, inputs);
    }

    return halvane::makeLfoPhaseSnapshot (inputs);
}

HalvaneStrellAudioProcessor::MotionEnvelopeSnapshot HalvaneStrellAudioProcessor::getMotionEnvelopeSnapshot() const
{
    halvane::MotionEnvelopeInputs inputs;

    {
        const juce::ScopedLock lock (getCallbackLock());
        halvane::copyMotionEnvelopeInputs (engine.voices(), currentPad, inputs);
    }

    return halvane::makeMotionEnvelopeSnapshot (inputs);
}

float HalvaneStrellAudioProcessor::getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept
{
    return engine.matrix().getModulationLedAmountForParameter (parameterId);
}

int HalvaneStrellAudioProcessor::getModulationTargetForParameter (const juce::String& parameterId) noexcept
{
    // An id that matches no target, including one that differs only in case, gives 0.
    return halvane::findMatrixTargetForParameter (parameterId);
}

float HalvaneStrellAudioProcessor::getModulationLedAmountForTarget (int target) const noexcept
{
    return engine.matrix().getModulationLedAmount (target);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout HalvaneStrellAudioProcessor::createParameterLayout()
{
    return halvane::createParameterLayout();
}

juce::StringArray HalvaneStrellAudioProcessor::getMatrixSourceNames() { return halvane::getMatrixSourceNames(); }
juce::StringArray HalvaneStrellAudioProcessor::getMatrixTargetNames() { return halvane::getMatrixTargetNames(); }
juce::String HalvaneStrellAudioProcessor::getMatrixSourceName (int index) { return halvane::getMatrixSourceName (index); }
juce::String HalvaneStrellAudioProcessor::getMatrixTargetName (int index) { return halvane::getMatrixTargetName (index); }

void HalvaneStrellAudioProcessor::setFloatParameter (const juce::String& id, float value)
{
    // An unknown id is ignored. The value is passed on unconverted as a 0..1 position, the same
    // scale as getDefaultValue, which stands in for NaN or infinity. getFloatParameter, in
    // contrast, returns the value in the parameter's own units.
    if (auto* parameter = parameters.getParameter (id))
        halvane::setParameterNotifyingHost (*parameter, std::isfinite (value) ? value : parameter->getDefaultValue());
}

void HalvaneStrellAudioProcessor::setBoolParameter (const juce::String& id, bool value)
{
    if (auto* parameter = parameters.getParameter (id))
        halvane::setParameterNotifyingHost (*parameter, value ? 1.0f : 0.0f);
}

void HalvaneStrellAudioProcessor::setChoiceParameter (const juce::String& id, int index)
{
    // The cast gives null both for an unknown id and for a parameter that is not a choice, so
    // either is ignored.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
    {
        // The inner jmax keeps the upper limit at 0 when the list is empty. With four choices,
        // index 9 becomes 3, which converts to position 1.0.
        const auto clamped = juce::jlimit (0, juce::jmax (0, choice->choices.size() - 1), index);
        halvane::setParameterNotifyingHost (*choice, choice->convertTo0to1 ((float) clamped));
    }
}

float HalvaneStrellAudioProcessor::getFloatParameter (juce::StringRef id, float fallback) const
{
    if (const auto* raw = parameters.getRawParameterValue (id))
    {
        const auto value = raw->load (std::memory_order_relaxed);
        if (std::isfinite (value))
            return value;
    }

    // Reached for an unknown id or a non-finite value. The fallback is checked as well, so callers
    // always get a finite number.
    return std::isfinite (fallback) ? fallback : 0.0f;
}

bool HalvaneStrellAudioProcessor::getBoolParameter (juce::StringRef id, bool fallback) const
{
    if (const auto* raw = parameters.getRawParameterValue (id))
    {
        const auto value = raw->load (std::memory_order_relaxed);
        // Bool parameters are stored as floats, so the halfway point decides.
        if (std::isfinite (value))
            return value >= 0.5f;
    }

    return fallback;
}

int HalvaneStrellAudioProcessor::getChoiceParameter (juce::StringRef id, int fallback) const
{
    if (const auto* raw = parameters.getRawParameterValue (id))
    {
        const auto value = raw->load (std::memory_order_relaxed);
        // The clamp keeps the value well inside the range of int, where the cast is defined. 2.5
        // gives 2 and 3.5 gives 4.
        if (std::isfinite (value))
            return (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value)); // halfway goes to even
    }

    // Second try when the raw value is absent or not finite: a choice parameter can still report
    // its own index. The caller's fallback is used only after that.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameters.getParameter (id)))
        return choice->getIndex();

    return fallback;
}
