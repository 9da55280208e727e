#pragma once

// The Matrix page: the twelve modulation routes, six in each of two panels. Each route is a card with its
// switch, source selector, target selector and amount knob; a route that is off draws a grey card and
// dims its controls. The 30 Hz timer repaints the cards whose switch changed, by a click or by the host.

#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"
#include "editor/pages/MatrixTargetBinding.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
namespace matrixpage
{
constexpr int numRoutes = 12;

struct RouteLayout
{
    juce::Rectangle<int> row, toggle, source, target, amount, label;
};

struct Layout
{
    juce::Rectangle<int> leftArea, rightArea;
    RouteLayout routes[numRoutes];
};

Layout computeLayout (juce::Rectangle<int> bounds);

// The column captions of a routes panel: SLOT, SOURCE, TARGET, DEPTH.
std::array<juce::Rectangle<int>, 4> captionAreas (juce::Rectangle<int> panel);

// The route's parameter id: "matrix" + route (1..12) + suffix.
juce::String parameterId (int route, const char* suffix);
} // namespace matrixpage

class MatrixPage : public juce::Component, public juce::Timer, public WindowStillPart
{
public:
    struct MatrixRouteRow
    {
        MatrixRouteRow (const juce::String& name, juce::Colour colour);
        ~MatrixRouteRow();

        juce::String routeName;
        juce::Colour accent;
        juce::TextButton routeToggle;
        juce::ComboBox sourceBox;
        juce::ComboBox targetBox;
        PageKnob amountKnob;
        juce::Rectangle<int> rowBounds;

        JUCE_DECLARE_NON_COPYABLE (MatrixRouteRow)
    };

    explicit MatrixPage (HalvaneStrellAudioProcessor& processor);
    ~MatrixPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // The panels, captions and cards: all of the page's own painting, kept by the window with the
    // cards' switches in its key.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;

    MatrixRouteRow& getRoute (int index) noexcept { return *routeRows[(size_t) index]; }
    const matrixpage::Layout& getLayout() const noexcept { return layout; }

private:
    static constexpr int tickHz = 30;

    void configureComboBox (juce::ComboBox& box, const juce::StringArray& items);
    void configureMatrixTargetComboBox (juce::ComboBox& box);
    void applySelectorLook (juce::ComboBox& box);
    void bindRoute (int route);
    void updateRouteAlphas();

    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const;
    void drawCaptions (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent) const;
    void drawRouteRow (juce::Graphics& g, const MatrixRouteRow& row, int index) const;

    HalvaneStrellAudioProcessor& processorRef;
    std::array<std::unique_ptr<MatrixRouteRow>, matrixpage::numRoutes> routeRows;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<matrixtargets::TargetBoxAttachment>> targetAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    juce::StringArray targetNames;
    matrixpage::Layout layout;
    std::array<bool, matrixpage::numRoutes> cardsOn {}; // the switch states the timer last saw

    DragGestureGuard gestureGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
} // namespace halvane::editor
