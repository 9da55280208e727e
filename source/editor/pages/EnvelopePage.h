#pragma once

// The Env page: the amplitude, gesture, body and spectral envelopes, each in a module with its live
// graph and six knobs. A 24 Hz timer feeds the graphs one telemetry frame per tick and refreshes the
// knobs' modulation rings; it does nothing while the page is hidden.

#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/look/StillLayer.h"
#include "editor/pages/EnvelopeGraph.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
class EnvelopePage : public juce::Component, public juce::Timer, public WindowStillPart
{
public:
    static constexpr int numModules = 4;
    static constexpr int numKnobs = 24;

    explicit EnvelopePage (HalvaneStrellAudioProcessor& processor);
    ~EnvelopePage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // The four panels, kept in the window's picture when the page is shown in the editor.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;

    // One tick's work, whether shown or not: rings, telemetry and repaints.
    void refreshFromProcessor();

    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const;

    // Module order: MASTER AMP, GESTURE EXCITATION, ENSEMBLE BODY, SPECTRAL SHAPE.
    EnvelopeGraph& getGraph (int module) noexcept { return *graphs[(size_t) module]; }
    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::Rectangle<int> getModuleArea (int module) const noexcept { return moduleAreas[(size_t) module]; }
    static juce::String getKnobParameterId (int index);
    int getNumSliderAttachments() const noexcept { return (int) sliderAttachments.size(); }

private:
    HalvaneStrellAudioProcessor& processorRef;
    EnvelopeGraph masterAmpGraph, gestureGraph, bodyGraph, spectralGraph;
    std::array<EnvelopeGraph*, numModules> graphs;
    std::array<PageKnob, numKnobs> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::array<juce::Rectangle<int>, numModules> moduleAreas;
    std::array<StillLayer, numModules> modulePictures;
    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopePage)
};
} // namespace halvane::editor
