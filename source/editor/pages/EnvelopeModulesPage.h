#pragma once

// What the Env and Motion Env pages share: four envelope modules in a 2 x 2 grid, each a panel with its
// live graph and six knobs. A 24 Hz timer feeds the graphs one telemetry frame per tick and refreshes the
// knobs' modulation rings; it does nothing while the page is hidden. A page describes its modules and
// knobs, draws its module headers and adds what is its own.

#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/EnvelopeGraph.h"
#include "editor/pages/ShownPageTimer.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
class EnvelopeModulesPage : public juce::Component, public ShownPageTimer<EnvelopeModulesPage>, public WindowStillPart
{
public:
    static constexpr int numModules = 4;
    static constexpr int numKnobs = 24;

    struct Module
    {
        const char* title;
        const char* subtitle;
        juce::Colour accent;
        envgraph::Source source;
    };

    struct Knob
    {
        const char* label;
        juce::String parameterId;
        ValueStyle style;
        juce::Colour colour;
    };

    // Six knobs a module, in module order; a module's first four are its envelope's attack, decay,
    // sustain and release, which its graph draws and drags.
    struct Description
    {
        std::array<Module, numModules> modules;
        std::array<Knob, numKnobs> knobs;
        bool motionEnvelopes; // the graphs take the motion telemetry, else the voices'
    };

    EnvelopeModulesPage (HalvaneStrellAudioProcessor& processor, const Description& description);
    ~EnvelopeModulesPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // Frees the kept pictures (a page's panels at 2x take megabytes): the editor calls it once the page
    // is neither shown nor the one to switch back to.
    void releasePictures() noexcept;

    // The four panels, kept in the window's picture when the page is shown in the editor.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;

    // One tick's work, whether shown or not: rings, telemetry and repaints.
    void refreshFromProcessor();

    // One panel: its body and header.
    virtual void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                             juce::Colour accent) const = 0;

    EnvelopeGraph& getGraph (int module) noexcept { return *graphs[(size_t) module]; }
    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::Rectangle<int> getModuleArea (int module) const noexcept { return moduleAreas[(size_t) module]; }
    const juce::String& getKnobParameterId (int index) const noexcept { return knobIds[(size_t) index]; }
    int getNumSliderAttachments() const noexcept { return (int) sliderAttachments.size(); }

protected:
    // Called on each tick before the graphs take their frame: a page dims what is switched off.
    virtual void updateModuleStates() {}

    HalvaneStrellAudioProcessor& processorRef;
    const std::array<Module, numModules> modules;

private:
    static constexpr int tickHz = 24;

    const bool motionEnvelopes;
    std::array<std::unique_ptr<EnvelopeGraph>, numModules> graphs;
    std::array<PageKnob, numKnobs> knobs;
    std::array<juce::String, numKnobs> knobIds;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::array<juce::Rectangle<int>, numModules> moduleAreas;
    std::array<StillLayer, numModules> modulePictures;
    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeModulesPage)
};
} // namespace halvane::editor
