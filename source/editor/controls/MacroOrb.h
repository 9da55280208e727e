#pragma once

// The large macro control of the main page: a ring of 70 LEDs in a fixed colour sweep around a dark
// body with a pointer and the spaced title. The value follows the pointer's angle around the centre,
// so a click jumps straight there. Its slider only holds the value and carries the attachment.

#include "editor/controls/MacroControl.h"
#include "editor/render/StillLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace halvane::editor
{
namespace orb
{
constexpr int numLeds = 70;

// The slider's square inside the orb's local bounds: side min(w, h) - 84, kept within 120..238.
juce::Rectangle<int> sliderBounds (juce::Rectangle<int> localBounds) noexcept;

struct Geometry
{
    juce::Point<float> centre;
    float diameter = 0.0f;   // D: the slider's width less 16
    float bodyRadius = 0.0f; // r = 0.37 D
    float ledInner = 0.0f;   // R1 = r + 36
    float ledOuter = 0.0f;   // R2 = r + 48
    float ledMiddle = 0.0f;  // Rm = r + 42
};

Geometry geometry (juce::Rectangle<float> slider) noexcept;

// 124 degrees (below left) over the top to 416 (below right), a 68-degree gap at the bottom.
float angleForValue (float value) noexcept;

// Screen angle (degrees, 0..360, clockwise from +x) to value: the bottom gap splits at 72 degrees.
float valueForAngle (float degrees) noexcept;

// The value a press or drag at the point sets, or nothing within 12 px of the centre.
std::optional<float> valueForPoint (juce::Point<float> point, juce::Rectangle<float> slider) noexcept;

bool hitTest (juce::Point<float> point, juce::Rectangle<float> slider) noexcept;

// Lit LEDs for a value: v x 70 rounded half away from zero, 0..70.
int litLeds (float value) noexcept;

// LED j's colour in the sweep; the orb titled "HALVANE" ends in blue, any other in yellow.
juce::Colour ledColour (const juce::String& title, int led) noexcept;

constexpr float wheelStep = 0.08f;
} // namespace orb

class MacroOrb : public MacroControl
{
public:
    MacroOrb (const juce::String& title, juce::Colour accent);
    ~MacroOrb() override;

    void setModulationAmount (float amount);

    void updateValueFromMouse (juce::Point<float> position);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintRing (juce::Graphics& g, int lit, juce::Image* picture, const juce::AffineTransform& toPixels) const;
    void paintBody (juce::Graphics& g) const;
    void paintFace (juce::Graphics& g, const juce::GlyphArrangement& letters) const;
    const juce::GlyphArrangement& titleLetters (const orb::Geometry& geo);
    static float innerDiameter (const orb::Geometry& geo) noexcept;

    // Kept pictures of what stands still between the moving parts: halo, track and LEDs under the
    // modulation ring, the body under the pointer, the highlight and title over it.
    StillLayer ringPicture, bodyPicture, facePicture;
    juce::GlyphArrangement titleGlyphs;
    float lettersLaidOutFor = -1.0f;
    juce::Point<float> lettersCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroOrb)
};
} // namespace halvane::editor
