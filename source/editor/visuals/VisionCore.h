#pragma once

// The animated orb in the middle of the main page. Its colours follow the macro and effect settings and
// its motion follows the sound: the phase advances only while the plug-in produces output. Each tick
// reads the output activity and the raw parameter values without any lock (single atomic floats) into a
// small snapshot that the paint draws from.

#include "editor/visuals/VisionPainter.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace halvane::editor
{
class VisionCore : public juce::Component, public juce::Timer
{
public:
    // Reads the parameters' raw values and, on each tick, the processor's output activity; nothing else of
    // the processor.
    VisionCore (const juce::AudioProcessorValueTreeState& parameters, std::function<float()> readOutputActivity);
    ~VisionCore() override;

    float getAnimationPhase() const noexcept { return animationPhase; }
    const vision::Blends& getBlends() const noexcept { return blends; }

    // Advances the phase from the output activity, takes the parameter snapshot and repaints when the
    // picture changed.
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    // Raw values the visual reads, looked up once; null where the tree lacks the id.
    struct Sources
    {
        const std::atomic<float>* halvane = nullptr;
        const std::atomic<float>* drift = nullptr;
        const std::atomic<float>* tone = nullptr;
        const std::atomic<float>* motion = nullptr;
        const std::atomic<float>* depth = nullptr;
        const std::atomic<float>* width = nullptr;
        const std::atomic<float>* space = nullptr;
        const std::atomic<float>* air = nullptr;
        const std::atomic<float>* warmth = nullptr;
        const std::atomic<float>* performanceMode = nullptr;
        const std::atomic<float>* glowAmount = nullptr;
        const std::atomic<float>* sparkleAmount = nullptr;
        const std::atomic<float>* chorus = nullptr;
        const std::atomic<float>* chorusAmount = nullptr;
        const std::atomic<float>* ensemble = nullptr;
        const std::atomic<float>* ensembleAmount = nullptr;
        const std::atomic<float>* dimension = nullptr;
        const std::atomic<float>* dimensionAmount = nullptr;
        const std::atomic<float>* reverb = nullptr;
        const std::atomic<float>* reverbAmount = nullptr;
        const std::atomic<float>* filter1Enabled = nullptr;
        const std::atomic<float>* filter2Enabled = nullptr;
        const std::atomic<float>* filterEnvEnabled = nullptr;
        const std::atomic<float>* slowDriftAmount = nullptr;
        const std::atomic<float>* filterMotion = nullptr;
    };

    void followVisibility();
    vision::ColourInputs readColourInputs() const noexcept;
    vision::PhaseInputs readPhaseInputs() const noexcept;

    const juce::AudioProcessorValueTreeState& parameters;
    std::function<float()> readOutputActivity;
    float animationPhase = 0.0f;
    Sources sources;
    vision::Blends blends;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisionCore)
};
} // namespace halvane::editor
