#pragma once

// The Motion Env page: the four motion envelopes, each in a module with an on/off switch after its
// title, a live graph of the voice that carries it most and six knobs. A 24 Hz timer feeds the graphs,
// refreshes the modulation rings and dims the envelopes that are off or that the performance mode
// switches off; it does nothing while the page is hidden.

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
class MotionEnvelopePage : public juce::Component, public juce::Timer, public WindowStillPart
{
public:
    static constexpr int numModules = 4;
    static constexpr int numKnobs = 24;
    static constexpr float dimmedAlpha = 0.48f;

    explicit MotionEnvelopePage (HalvaneStrellAudioProcessor& processor);
    ~MotionEnvelopePage() override;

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

    // Index 0..3 is motion envelope 1..4.
    EnvelopeGraph& getGraph (int envelope) noexcept { return *motionEnvelopeGraphs[(size_t) envelope]; }
    juce::TextButton& getEnableToggle (int envelope) noexcept { return enableToggles[(size_t) envelope]; }
    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::Rectangle<int> getModuleArea (int envelope) const noexcept { return moduleAreas[(size_t) envelope]; }
    const juce::String& getKnobParameterId (int index) const noexcept { return knobIds[(size_t) index]; }
    int getNumSliderAttachments() const noexcept { return (int) sliderAttachments.size(); }
    int getNumButtonAttachments() const noexcept { return (int) buttonAttachments.size(); }

    // Title width in the header font, as the layout and the panel measure it.
    static float measureTitle (const juce::String& title);

private:
    HalvaneStrellAudioProcessor& processorRef;
    std::array<std::unique_ptr<EnvelopeGraph>, numModules> motionEnvelopeGraphs;
    std::array<juce::TextButton, numModules> enableToggles;
    std::array<PageKnob, numKnobs> knobs;
    std::array<juce::String, numKnobs> knobIds;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::array<juce::Rectangle<int>, numModules> moduleAreas;
    std::array<StillLayer, numModules> modulePictures;
    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionEnvelopePage)
};
} // namespace halvane::editor
