#pragma once

// A component dimmed with setAlpha is painted by JUCE into a transparency layer that its software
// renderer then lays over the target pixel by pixel through an edge table. fading::setAlpha paints such a
// component through the same layer and lays it over with the same arithmetic, eight pixels at a time: the
// same pixels. Where the target is not a four-byte software image, or StillLayer's test bypass is on,
// JUCE paints it as before.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor::fading
{
// component.setAlpha (alpha), and the painting above for it (installed once, kept by the component).
void setAlpha (juce::Component& component, float alpha);

// JUCE's lay-over of a finished transparency layer, made at `layerBounds` of `target`, at the opacity
// JUCE's image fill takes from `opacity`. Returns false, with nothing drawn, for a target or layer that is
// not a four-byte image.
bool layOver (juce::Image& target, const juce::Image& layer, juce::Rectangle<int> layerBounds, float opacity);
} // namespace halvane::editor::fading
