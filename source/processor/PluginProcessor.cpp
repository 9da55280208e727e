#include "PluginProcessor.h"
#include "BlockSplitter.h"
#include "editor/PluginEditor.h"

#include <cmath>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr int maximumBlockSize = 1048576;
constexpr int minimumScratchSize = 16384;
constexpr float sanitiseLimit = 4.0f;

// Linear gain for a raw `output` position: 0 is mute, 36/39 is 0 dB, 1 is +3 dB.
float outputGainTarget (const std::atomic<float>* outputValue) noexcept
{
    if (outputValue == nullptr)
        return std::pow (10.0f, -0.15f);

    const auto v = outputValue->load (std::memory_order_relaxed);

    if (! std::isfinite (v))
        return std::pow (10.0f, -0.15f);
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return std::pow (10.0f, 0.15f);
    if (v <= 0.000001f)
        return 0.0f;

    return std::pow (10.0f, (39.0f * v - 36.0f) / 20.0f);
}

} // namespace

//==============================================================================
HalvaneStrellAudioProcessor::HalvaneStrellAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout())
{
    outputParameterValue = parameters.getRawParameterValue ("output");

    loadPresetFavouritesFromDisk();
    reloadUserPresetsFromDisk();
    loadFactoryPreset (0);
}

HalvaneStrellAudioProcessor::~HalvaneStrellAudioProcessor() = default;

const juce::String HalvaneStrellAudioProcessor::getName() const { return "Halvane Strell X"; }

double HalvaneStrellAudioProcessor::getTailLengthSeconds() const { return 30.0; }
bool HalvaneStrellAudioProcessor::acceptsMidi() const { return true; }
bool HalvaneStrellAudioProcessor::producesMidi() const { return false; }
bool HalvaneStrellAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* HalvaneStrellAudioProcessor::createEditor() { return new HalvaneStrellAudioProcessorEditor (*this); }
bool HalvaneStrellAudioProcessor::hasEditor() const { return true; }

int HalvaneStrellAudioProcessor::getNumPrograms() { return 1; }
int HalvaneStrellAudioProcessor::getCurrentProgram() { return 0; }
void HalvaneStrellAudioProcessor::setCurrentProgram (int) {}
const juce::String HalvaneStrellAudioProcessor::getProgramName (int) { return {}; }
void HalvaneStrellAudioProcessor::changeProgramName (int, const juce::String&) {}

bool HalvaneStrellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void HalvaneStrellAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : fallbackSampleRate;
    hasLastNote = false;
    lastNoteFrequency = 440.0;

    const auto maxBlock = juce::jlimit (1, maximumBlockSize, samplesPerBlock);
    preparedBlockSize = maxBlock;

    const juce::dsp::ProcessSpec monoSpec { sampleRate, (juce::uint32) maxBlock, 1 };
    const juce::dsp::ProcessSpec stereoSpec { sampleRate, (juce::uint32) maxBlock,
                                              (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };

    for (auto& voice : voices)
        voice.prepare (sampleRate, monoSpec);

    chorusEffect.prepare (stereoSpec);
    chorusEffect.reset();
    delayLineLeft.prepare (stereoSpec);
    delayLineRight.prepare (stereoSpec);
    delayLineLeft.reset();
    delayLineRight.reset();

    noiseFilter.prepare (monoSpec);
    noiseFilter.reset();
    noiseFilterCutoff = juce::jlimit (20.0f, 20000.0f, currentPad.noiseFilterCutoff);

    const auto scratchSize = juce::jmax (maxBlock, minimumScratchSize);
    if (effectScratch.getNumChannels() != 2 || effectScratch.getNumSamples() != scratchSize)
        effectScratch.setSize (2, scratchSize, false, false, true);

    outputGainInUse = outputGainTarget (outputParameterValue);
    softClipMix = currentPad.softClipEnabled ? 1.0f : 0.0f;
    normalisationGain = 1.0f;

    chorusAmountSmoothed = ensembleAmountSmoothed = dimensionAmountSmoothed = reverbAmountSmoothed = 0.0f;
    chorusRateSmoothed = currentPad.chorusRate;
    chorusDepthSmoothed = currentPad.chorusDepth;
    chorusCentreDelaySmoothed = 7.0f;
    chorusFeedbackSmoothed = 0.06f;
    modulationWetSmoothed = 0.0f;
    delayMixSmoothed = 0.0f;
    delayTimeSmoothed = (float) (sampleRate * 0.34);
    delayFeedbackSmoothed = currentPad.delayFeedback;
    reverbWetSmoothed = 0.0f;
    reverbSizeSmoothed = currentPad.reverbSize;
    reverbDampingSmoothed = currentPad.reverbDamp;
    reverbWidthSmoothed = 0.8f;

    resetGlints();
    resetModulationState();

    reverbEffect.reset();
    reverbEffect.setSampleRate (sampleRate);

    syncHalvaneEngineFromPad();
}

void HalvaneStrellAudioProcessor::releaseResources()
{
    for (auto& voice : voices)
        voice.reset();

    hasLastNote = false;
    lastNoteFrequency = 440.0;

    chorusEffect.reset();
    delayLineLeft.reset();
    delayLineRight.reset();
    reverbEffect.reset();

    modulationWetSmoothed = delayMixSmoothed = reverbWetSmoothed = 0.0f;
    resetGlints();
    resetModulationState();
}

void HalvaneStrellAudioProcessor::resetGlints() noexcept
{
    glintPhase = glintIncrement = 0.0;
    glintLevel = glintTarget = glintNoise = 0.0f;
    glintCountdown = 0;
}

void HalvaneStrellAudioProcessor::resetModulationState() noexcept
{
    modulationRawSums.fill (0.0f);
    modulationSums.fill (0.0f);
    modulationSampleSums.fill (0.0f);
    effectModulationSums.fill (0.0f);

    for (auto& amount : modulationLedAmounts)
        amount.store (0.0f, std::memory_order_relaxed);

    activeModulationTargetCount = 0;

    for (auto& value : lfoValue)
        value = 0.0f;
}

//==============================================================================
void HalvaneStrellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    buffer.clear();

    syncCurrentPadFromLiveParameters();

    halvane::splitBlockAtEvents (
        midi, numSamples, numChannels,
        [&] (int start, int end)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, start, end - start);
            updateModulationTelemetry (end - start);
            renderPadVoices (view);
        },
        [&] (const juce::MidiMessageMetadata& event)
        {
            handleMidiMessage (juce::MidiMessage (event.data, event.numBytes, (double) event.samplePosition));
        });

    processPadEffects (buffer);
    applyOutputStage (buffer);
}

void HalvaneStrellAudioProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // Sanitise the stereo pair; a non-finite sample never reaches the gain, the meter or the host.
    if (numSamples > 0 && numChannels > 0)
    {
        for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = data[i];
                data[i] = std::isfinite (x) ? juce::jlimit (-sanitiseLimit, sanitiseLimit, x) : 0.0f;
            }
        }
    }

    // Output gain: one smoothing step per block, applied as a linear ramp.
    const auto target = outputGainTarget (outputParameterValue);
    const auto coefficient = juce::jlimit (0.002f, 0.18f, 1.0f - std::exp (-(float) numSamples / (0.03f * (float) sampleRate)));
    const auto oldGain = outputGainInUse;
    const auto newGain = oldGain + (target - oldGain) * coefficient;
    outputGainInUse = newGain;

    if (numChannels >= 1 && numSamples >= 1)
    {
        const auto increment = (newGain - oldGain) / (float) numSamples;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
                data[i] *= oldGain + (float) i * increment;
        }
    }

    // Output activity meter for the editor.
    double loudest = 0.0;

    if (numSamples > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            double sum = 0.0;

            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[i] * (double) data[i];

            loudest = juce::jmax (loudest, std::sqrt (sum / numSamples));
        }
    }

    const auto m = (float) loudest;
    auto meter = guiOutputActivity.load (std::memory_order_relaxed);
    const auto meterTarget = juce::jlimit (0.0f, 1.0f, 3.0f * m);
    const auto meterCoefficient = m > meter ? 0.24f : 0.055f;
    meter = juce::jlimit (0.0f, 1.0f, meter + (meterTarget - meter) * meterCoefficient);
    guiOutputActivity.store (meter, std::memory_order_relaxed);
}

//==============================================================================
void HalvaneStrellAudioProcessor::setFloatParameter (const juce::String& id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value)
                                                                : parameter->getDefaultValue());
}

void HalvaneStrellAudioProcessor::setBoolParameter (const juce::String& id, bool value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (value ? 1.0f : 0.0f);
}

void HalvaneStrellAudioProcessor::setChoiceParameter (const juce::String& id, int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (id)))
    {
        const auto clamped = juce::jlimit (0, juce::jmax (0, choice->choices.size() - 1), index);
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) clamped));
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

    return std::isfinite (fallback) ? fallback : 0.0f;
}

bool HalvaneStrellAudioProcessor::getBoolParameter (juce::StringRef id, bool fallback) const
{
    if (const auto* raw = parameters.getRawParameterValue (id))
    {
        const auto value = raw->load (std::memory_order_relaxed);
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
        if (std::isfinite (value))
            return (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value));   // halfway goes to even
    }

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameters.getParameter (id)))
        return choice->getIndex();

    return fallback;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvaneStrellAudioProcessor();
}
