#pragma once

// The Fx page: chorus, ensemble and dimension on top, delay, reverb and the glass and glow stage below,
// each a panel with its switch and knobs. The thinner performance modes grey out and disable the
// effects the engine drops; a 30 Hz timer re-applies that and moves the knobs' modulation rings.

#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
namespace fxpage
{
constexpr int numKnobs = 32;
constexpr int numModules = 6; // chorus, ensemble, dimension, delay, reverb, glass & glow

const char* knobParameterId (int knob) noexcept;
const char* toggleParameterId (int module) noexcept;

// The module a knob belongs to.
int moduleOfKnob (int knob) noexcept;

// Whether the timer drives the knob's modulation ring (the two Type knobs name no modulation target).
bool knobHasRing (int knob) noexcept;

// Whether a module's controls are usable in a performance mode: chorus and reverb up to "CPU Saver",
// the others up to "Optimal".
bool moduleUsable (int module, int performanceMode) noexcept;

struct Layout
{
    juce::Rectangle<int> modules[numModules];
    juce::Rectangle<int> knobs[numKnobs];
    juce::Rectangle<int> toggles[numModules];
};

Layout computeLayout (juce::Rectangle<int> bounds);
} // namespace fxpage

class FxPage : public juce::Component, public juce::Timer, public WindowStillPart
{
public:
    explicit FxPage (HalvaneStrellAudioProcessor& processor);
    ~FxPage() override;

    void paint (juce::Graphics& g) override;

    // The panels and their headers: all of the page's own painting, kept by the window.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // Greys out the effects that the current performance mode switches off. The editor calls it after a
    // performance-mode click, whether the page is showing or not.
    void updatePerformanceModeRestrictions();

    // The mode applied by the last updatePerformanceModeRestrictions, -1 before the first.
    int getAppliedPerformanceMode() const noexcept { return appliedPerformanceMode; }

    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::TextButton& getToggle (int module) noexcept { return toggles[(size_t) module]; }
    const fxpage::Layout& getLayout() const noexcept { return layout; }

private:
    static constexpr int tickHz = 30;

    void configureToggleButton (juce::TextButton& button, const juce::String& text);
    void bindParameters();
    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const;

    HalvaneStrellAudioProcessor& processorRef;

    std::array<PageKnob, fxpage::numKnobs> knobs;
    std::array<juce::TextButton, fxpage::numModules> toggles;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    fxpage::Layout layout;
    int appliedPerformanceMode = -1;

    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace halvane::editor
