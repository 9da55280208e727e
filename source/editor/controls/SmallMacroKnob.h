#pragma once

// The small dial of the main page: a full-circle value arc that starts at the bottom and runs clockwise
// in a warm-to-cool blend of the accent, the title above it. Dragging is relative: up and right raise
// the value, shift gives fine steps. Its slider only holds the value and carries the attachment.

#include "editor/controls/MacroControl.h"
#include "editor/render/StillLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
namespace smallknob
{
// The dial square: side round(min(h - 14, w - 4) x 0.88), centred, 8 px below the middle.
juce::Rectangle<int> sliderBounds (int width, int height) noexcept;

// 0 at the bottom (90 degrees), once around clockwise.
float angleForValue (float value) noexcept;

constexpr float dragStep = 0.0068f;
constexpr float fineDragStep = 0.0022f;
constexpr float wheelStep = 0.075f;
constexpr float fineWheelStep = 0.025f;
constexpr int numArcPieces = 96;

// Value after a drag of (dx, dy) pixels from a press at startValue: upward movement counts fully,
// sideways 0.3 times; clamped to 0..1.
float valueAfterDrag (float startValue, float dx, float dy, bool fine) noexcept;

float valueAfterWheel (float value, float deltaY, bool reversed, bool fine) noexcept;

// Arc pieces drawn for a value: piece i is drawn while i / 96 < value.
int arcPieceCount (float value) noexcept;

juce::Colour arcPieceColour (juce::Colour accent, int piece) noexcept;
} // namespace smallknob

class SmallMacroKnob : public MacroControl
{
public:
    SmallMacroKnob (const juce::String& title, juce::Colour accent);
    ~SmallMacroKnob() override;

    void setModulationAmount (float amount);

    const juce::Label& getNameLabel() const noexcept { return nameLabel; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintDial (juce::Graphics& g, float value, juce::Image* picture, const juce::AffineTransform& toPixels) const;
    void paintCap (juce::Graphics& g) const;

    juce::Label nameLabel;
    juce::Point<float> dragStartPosition;
    float dragStartValue = 0.0f;

    // Kept pictures: the body, track and value arc under the modulation ring; the accent ring and cap
    // over it, under the pointer.
    StillLayer dialPicture, capPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallMacroKnob)
};
} // namespace halvane::editor
