#pragma once

// The Filter page: both filters (switch, model, mode, slope, response display, six knobs each), the
// filter envelope (switch, graph, six knobs) and the spectral character (routing, animated display, six
// knobs). Dragging in a response display sets that filter's cutoff (across) and resonance (up), inside
// host gestures. A 30 Hz timer advances the character display's motion, feeds the live read-outs one
// telemetry frame per tick and repaints only the displays; it does nothing while the page is hidden.

#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/EnvelopeGraph.h"
#include "editor/pages/FilterCharacterDisplay.h"
#include "editor/pages/FilterResponseDisplay.h"
#include "editor/pages/LiveTelemetry.h"
#include "editor/pages/ShownPageTimer.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
class FilterPage : public juce::Component, public ShownPageTimer<FilterPage>, public WindowStillPart
{
public:
    static constexpr int numKnobs = 24;
    static constexpr int numComboBoxes = 7;
    static constexpr int numSwitches = 3;

    explicit FilterPage (HalvaneStrellAudioProcessor& processor);
    ~FilterPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // Frees the kept pictures (the page at 2x takes megabytes): the editor calls it once the page is
    // neither shown nor the one to switch back to.
    void releasePictures() noexcept;

    // Backdrop, panels, display frames and captions, kept in the window's picture when the page is
    // shown in the editor.
    std::uint64_t getWindowStillKey() const override { return stillKey(); }
    void paintWindowStill (juce::Graphics& g) const override { paintStill (g); }

    // One tick's work, whether shown or not: rings, telemetry and repaints.
    void refreshFromProcessor();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static void configureComboBox (juce::ComboBox& box, std::initializer_list<const char*> items);
    // withBody false: the outline, title and line only, over a body already filled.
    void drawModule (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, const juce::String& subtitle,
                     juce::Colour colour, bool withBody = true) const;
    void drawComboLabel (juce::Graphics& g, const juce::ComboBox& box, const juce::String& text) const;
    void drawFilterResponse (juce::Graphics& g, juce::Rectangle<int> area, int filterIndex) const;
    void drawCharacterDisplay (juce::Graphics& g, juce::Rectangle<int> area) const;

    // The raw value of the id, or the fallback when it is missing or not finite.
    float getParameterValue (const char* parameterId, float fallback) const;

    // The plot of response display 1 (filter 2) or, for any other index, display 0 (filter 1).
    juce::Rectangle<float> getFilterResponseGraphBounds (int filterIndex) const;
    filterresponse::DisplayModel getFilterResponseModel (int filterIndex) const;
    void updateFilterResponseFromMouse (juce::Point<float> position);
    void updateFilterResponseCursor (juce::Point<float> position);

    // Knobs in table order (filter 1, filter 2, envelope, character); combo boxes filter 1 model, mode,
    // slope, filter 2 model, mode, slope, routing; switches filter 1, filter 2, envelope.
    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    static juce::String getKnobParameterId (int index);
    juce::ComboBox& getComboBox (int index) noexcept { return comboBoxes[(size_t) index]; }
    juce::TextButton& getSwitch (int index) noexcept { return switches[(size_t) index]; }
    EnvelopeGraph& getEnvelopeGraph() noexcept { return envelopeGraph; }

    juce::Rectangle<int> getFilterOneArea() const noexcept { return filterOneArea; }
    juce::Rectangle<int> getFilterTwoArea() const noexcept { return filterTwoArea; }
    juce::Rectangle<int> getFilterEnvelopeArea() const noexcept { return filterEnvelopeArea; }
    juce::Rectangle<int> getCharacterArea() const noexcept { return characterArea; }
    juce::Rectangle<int> getFilterOneResponseArea() const noexcept { return filterOneResponseArea; }
    juce::Rectangle<int> getFilterTwoResponseArea() const noexcept { return filterTwoResponseArea; }
    juce::Rectangle<int> getCharacterDisplayArea() const noexcept { return characterDisplayArea; }

    float getMotionPhase() const noexcept { return motionPhase; }
    int getDraggedFilterIndex() const noexcept { return draggedFilterIndex; }
    bool isHoveringOverResponse() const noexcept { return isHoveringResponse; }
    bool isDraggingOverResponse() const noexcept { return isDraggingResponse; }

    int getNumSliderAttachments() const noexcept { return (int) sliderAttachments.size(); }
    int getNumComboAttachments() const noexcept { return (int) comboAttachments.size(); }
    int getNumButtonAttachments() const noexcept { return (int) buttonAttachments.size(); }

private:
    static constexpr int tickHz = 30;

    void createAttachments();
    void layoutFilterModule (juce::Rectangle<int> module, int firstCombo, int firstKnob, juce::Rectangle<int>& responseArea);
    void layoutKnobRow (juce::Rectangle<int> rest, int firstKnob);
    void placeSwitch (juce::TextButton& button, juce::Rectangle<int> module, const juce::String& title);
    void advanceMotionPhase();
    void repaintDisplaysThatChanged();
    void paintStill (juce::Graphics& g) const;
    std::uint64_t stillKey() const;
    bool isResponseActive (int filterIndex) const;
    filtercharacter::Inputs characterInputs() const;
    void endResponseDrag();
    int responsePlotAt (juce::Point<float> position) const;

    HalvaneStrellAudioProcessor& processorRef;
    std::array<PageKnob, numKnobs> knobs;
    EnvelopeGraph envelopeGraph;
    std::array<juce::ComboBox, numComboBoxes> comboBoxes;
    std::array<juce::TextButton, numSwitches> switches;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    juce::Rectangle<int> filterOneArea, filterTwoArea, filterEnvelopeArea, characterArea;
    juce::Rectangle<int> filterOneResponseArea, filterTwoResponseArea, characterDisplayArea;

    juce::RangedAudioParameter* dragCutoffParameter = nullptr;
    juce::RangedAudioParameter* dragResonanceParameter = nullptr;
    int draggedFilterIndex = -1;
    bool isHoveringResponse = false;
    bool isDraggingResponse = false;
    float motionPhase = 0.0f;

    // The live read-outs of the last tick, derived outside the processor's lock.
    std::array<filterresponse::LiveValues, 2> liveValues {};

    // What each display was last asked to show, so a tick repaints only displays that change.
    std::array<std::optional<filterresponse::DisplayModel>, 2> requestedResponse;
    std::optional<std::pair<filtercharacter::Inputs, float>> requestedCharacter;

    // The page's backdrop, panels, display frames and captions, and the displays' curves and texts.
    mutable StillLayer pagePicture;
    mutable std::array<filterresponse::Pictures, 2> responsePictures;
    mutable filtercharacter::Pictures characterPictures;

    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPage)
};
} // namespace halvane::editor
