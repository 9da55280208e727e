#pragma once

// The Motion page: LFO 1 and LFO 2 side by side on top, LFO 3 and the two random sources below. Each LFO
// has a switch, a shape selector, six knobs and a one-cycle display; each random source a switch, four
// knobs and a trace of its recent values. A 30 Hz timer reads the engine once, feeds the traces, moves
// the knobs' modulation rings, dims the sources that are off or that the performance mode drops, and
// repaints what moved in the displays: a marker or a dot alone when only it moved (an LFO's marker once
// it reaches another device pixel), a whole display when its curve, trace or caption changed, nothing
// when the engine stands still.

#include "editor/ParameterHelpers.h"
#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/LfoDisplays.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
namespace lfopage
{
constexpr int numKnobs = 26;
constexpr int numSources = 5; // LFO 1-3, Random 1-2

// Knob k of the table; LFOs have six (Rate, Depth, Phase, Smooth, Bend, Bias), random sources four
// (Rate, Depth, Smooth, Bias).
const char* knobParameterId (int knob) noexcept;

// The table's first knob and knob count of a source.
int firstKnobOf (int source) noexcept;
int knobCountOf (int source) noexcept;

// The alpha of a source's knobs (and an LFO's shape selector): full while the source is switched on and
// the mode keeps it (LFO 2 and Random 2 only up to "Optimal", the others up to "CPU Saver"), else 0.48.
float sourceAlpha (int source, int performanceMode, bool switchedOn) noexcept;

// Every rectangle of the page for its bounds; tw measures a title at a font height, in whole pixels.
struct Layout
{
    juce::Rectangle<int> lfoArea[3], randomArea;
    juce::Rectangle<int> shapingArea[2]; // LFO 1 and 2
    juce::Rectangle<int> waveArea[3];
    juce::Rectangle<int> randomHalf[2], randomDisplay[2];
    juce::Rectangle<int> knobs[numKnobs];
    juce::Rectangle<int> shapeBoxes[3];
    juce::Rectangle<int> toggles[numSources];
};

using TextMeasure = std::function<int (const juce::String&, float)>;

Layout computeLayout (juce::Rectangle<int> bounds, const TextMeasure& tw);

// The default font's width of the text, rounded.
int measureTitle (const juce::String& text, float height);
} // namespace lfopage

class LfoPage : public juce::Component, public juce::Timer, public WindowStillPart
{
public:
    explicit LfoPage (HalvaneStrellAudioProcessor& processor);
    ~LfoPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // Frees the kept pictures: the editor calls it once the page is neither shown nor the one to switch
    // back to.
    void releasePictures() noexcept;

    void timerCallback() override;

    // The tint, panels, headers and shape captions, kept in the window's picture when the page is shown
    // in the editor.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;

    PageKnob& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::ComboBox& getShapeBox (int lfo) noexcept { return *shapeBoxes[(size_t) lfo]; }
    juce::TextButton& getToggle (int source) noexcept { return *toggles[(size_t) source]; }
    const lfodisplay::History& getHistory (int random) const noexcept { return random == 0 ? random1History : random2History; }
    const lfopage::Layout& getLayout() const noexcept { return layout; }

    // The engine read-out the last tick took (what paint draws).
    const lfodisplay::SourceReadout& getReadout() const noexcept { return readout; }

    // Each display's whole painted area (LFO 1-3, Random 1-2), the most a tick repaints of it.
    std::array<juce::Rectangle<int>, lfopage::numSources> getDisplayAreas() const;

    // What a display shows of its inputs; a tick compares the last one with the one now.
    struct WaveShown
    {
        std::uint64_t still = 0; // shape, knob positions, depth: the frame's picture
        juce::Point<float> marker;
        float phase = 0.0f, output = 0.0f; // the engine's phase and output the marker is drawn at
        bool active = false;
    };

    struct RandomShown
    {
        lfodisplay::History history {};
        juce::Point<float> dot;
        bool active = false;
        int captionPercent = 0; // the caption's text, with active and the source's name
    };

private:
    static constexpr int tickHz = 30;

    void configureComboBox (juce::ComboBox& box, std::initializer_list<const char*> items);
    void bindParameters();
    void takeReadout();
    void updateRings();
    void updateSourceAlphas();

    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const;
    void drawComboLabel (juce::Graphics& g, const juce::ComboBox& box, const juce::String& text) const;
    void drawTargetLabel (juce::Graphics& g, juce::Rectangle<int> area) const;
    void drawWaveformDisplay (juce::Graphics& g, int lfo);
    void drawRandomSource (juce::Graphics& g, int random);

    lfodisplay::WaveformInputs waveformInputs (int lfo) const;
    lfodisplay::WaveformInputs drawnInputs (int lfo) const;
    float devicePixelsPerUnit() const;
    std::uint64_t waveStillKey (int lfo, const lfodisplay::WaveformInputs& in) const;
    WaveShown waveShown (int lfo) const;
    RandomShown randomShown (int random) const;
    void repaintMove (juce::Rectangle<int> from, juce::Rectangle<int> to);
    void repaintWhatMoved();

    HalvaneStrellAudioProcessor& processorRef;
    const PerformanceModeReader performanceMode;

    std::array<PageKnob, lfopage::numKnobs> knobs;
    juce::ComboBox lfo1ShapeBox, lfo2ShapeBox, lfo3ShapeBox;
    juce::TextButton lfo1Toggle, lfo2Toggle, lfo3Toggle, random1Toggle, random2Toggle;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    lfopage::Layout layout;
    lfodisplay::History random1History {}, random2History {};
    lfodisplay::SourceReadout readout;

    std::array<WaveShown, 3> wavesShown;
    std::array<RandomShown, 2> randomsShown;
    std::array<StillLayer, 3> wavePictures;
    std::array<StillLayer, 2> randomPictures;

    const std::array<juce::ComboBox*, 3> shapeBoxes { &lfo1ShapeBox, &lfo2ShapeBox, &lfo3ShapeBox };
    const std::array<juce::TextButton*, lfopage::numSources> toggles { &lfo1Toggle, &lfo2Toggle, &lfo3Toggle, &random1Toggle,
                                                                       &random2Toggle };

    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
} // namespace halvane::editor
