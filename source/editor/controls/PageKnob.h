#pragma once

// The rotary knob of the pages: a title above, the formatted value below, a dark body with a track and
// an accent value arc, selector dots for named choices and a ring for live modulation. Its slider holds
// the raw parameter value 0..1, takes the mouse and carries the parameter attachment; the knob draws it.

#include "editor/controls/ValueStyles.h"
#include "editor/controls/SilentSlider.h"
#include "editor/look/KeptText.h"
#include "editor/render/StillLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvane::editor
{
namespace pageknob
{
struct Layout
{
    juce::Rectangle<int> nameLabel;
    juce::Rectangle<int> valueLabel;
    juce::Rectangle<int> slider;
};

// Labels 16 and 15 high; the slider fills the rest inset by 2, or in compact layout sits in it as a
// centred square.
Layout layout (juce::Rectangle<int> bounds, bool compact) noexcept;

// Scale angle of a position 0..1: 132 degrees (below left) over the top to 408 (below right).
float angleForPosition (float position) noexcept;

// The selector dot nearest to the position, ties to the even dot.
int selectedDot (float position, int numDots) noexcept;
} // namespace pageknob

class PageKnob : public juce::Component
{
public:
    using ValueStyle = halvane::editor::ValueStyle;

    PageKnob (const juce::String& title, juce::Colour accent, ValueStyle style);
    ~PageKnob() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::Slider& getSlider() const noexcept { return slider; }

    bool usesDiscreteSelectorSteps() const noexcept { return getDiscreteSelectorStepCount() > 1; }
    int getDiscreteSelectorStepCount() const noexcept;
    double snapToDiscreteSelectorStep (double value) const noexcept;

    void setCompactLayout (bool shouldBeCompact);
    bool isCompactLayout() const noexcept { return compactLayout; }

    void setModulationAmount (float amount);
    float getModulationAmount() const noexcept { return modulationAmount; }

    // The matrix target whose amount the ring shows, kept once found (ids do not change at run time), so
    // that a tick need not look it up by name; -1 until it is set.
    void setModulationTarget (int target) noexcept { modulationTarget = target; }
    int getModulationTarget() const noexcept { return modulationTarget; }

    void setValueChangedCallback (std::function<void()> callback);

    juce::String formatValue (double value) const;
    void updateValueLabel();

    const juce::String& getTitle() const noexcept { return title; }
    juce::Colour getAccent() const noexcept { return accent; }
    ValueStyle getValueStyle() const noexcept { return valueStyle; }
    juce::String getValueText() const { return valueLabel.getText(); }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void handleValueChange();
    void paintBody (juce::Graphics& g, float pos, bool enabled) const;

    juce::String title;
    juce::Colour accent;
    ValueStyle valueStyle;
    SilentSlider slider;
    KeptTextLabel nameLabel;
    KeptTextLabel valueLabel;
    bool compactLayout = false;
    bool applyingSnap = false;
    float modulationAmount = 0.0f;
    int modulationTarget = -1;
    std::function<void()> valueChangedCallback;

    // The kept picture of what the modulation ring does not move and lies under it: body, track, dots
    // and value arc. (The cap over it comes from a picture all knobs of a size share.)
    StillLayer bodyPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageKnob)
};
} // namespace halvane::editor
