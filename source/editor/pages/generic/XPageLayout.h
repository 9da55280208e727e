#pragma once

// Where the generic pages put their knobs and switches inside a module, and the shared geometry of the
// "MIX & PWM" module (PWM areas, chips and inset boxes). Plain integer arithmetic in page coordinates;
// halving and division truncate toward zero and sizes never go below 0.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace halvane::editor::xpage::layout
{
using Rect = juce::Rectangle<int>;

// A centred row of 92-wide knobs 12 apart across (x, width), each `height` high at y.
std::vector<Rect> knobRow (int x, int y, int width, int count, int height);

// A header switch w x 16 centred across r, one unit below its top.
Rect headerToggle (Rect r, int width) noexcept;

// Engine: the six oscillator knobs, a 3 x 2 grid right of the wave preview.
std::vector<Rect> oscillatorKnobs (Rect module);

// Engine "MIX & PWM": the mix knob, the two PWM areas (left, right) with their switch and a row of up to
// two knobs each (the counts given).
struct MixPwm
{
    Rect mixKnob;
    Rect areas[2];
    Rect toggles[2];
    std::vector<Rect> knobs[2];
};

MixPwm mixPwm (Rect module, int leftKnobs = 2, int rightKnobs = 2);

// The painter's chips and inset boxes in "MIX & PWM" (the boxes are the PWM areas).
struct PwmChips
{
    juce::Rectangle<float> chips[2];
    Rect boxes[2];
};

PwmChips pwmChips (Rect module) noexcept;

// Engine "UNISON" and "GLIDE": the switch in the header and a centred row of up to three knobs 110 high;
// the two modules differ only in the switch's frame and the row's drop (30 and 28).
struct HeaderAndRow
{
    Rect toggle;
    std::vector<Rect> knobs;
};

HeaderAndRow unison (Rect module, int knobs = 3);
HeaderAndRow glide (Rect module, int knobs = 3);

// Engine "GAIN": the knob and the status switch over its bottom-right corner.
struct Gain
{
    Rect knob;
    Rect toggle;
};

Gain gain (Rect module) noexcept;

// Layers: one row along the bottom of the module, the visual above it.
std::vector<Rect> layersRow (Rect module, int count);

// Aura: a grid under the header, 3 columns for 5 or more knobs, else 2.
std::vector<Rect> auraGrid (Rect module, int count);

// Drift: one centred row under the 132-unit visual band, knobs at most 87 wide.
std::vector<Rect> driftRow (Rect module, int count);
} // namespace halvane::editor::xpage::layout
