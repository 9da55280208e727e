/*
 * Fits a fixed design into a window of arbitrary size. One uniform scale is taken from the window,
 * a centred rectangle follows from it, and both transforms use that rectangle's corner as their
 * translation.
 */
#include "editor/shell/EditorLayout.h"

namespace halvane::editor::layout
{
float guiScale (int width, int height) noexcept
{
    // The smaller ratio wins so the whole design fits: a 2360 x 772 window gives ratios 1 and 2,
    // so s is 1 and 590 pixels stay free on either side.
    return juce::jmin ((float) height / (float) designHeight, (float) width / (float) designWidth);
}

juce::Rectangle<float> contentBounds (juce::Rectangle<int> localBounds) noexcept
{
    const auto s = guiScale (localBounds.getWidth(), localBounds.getHeight());
    const auto w = (float) designWidth * s;
    const auto h = (float) designHeight * s;
    const auto x = ((float) localBounds.getX() + (float) localBounds.getWidth() * 0.5f) - w * 0.5f;
    const auto y = ((float) localBounds.getY() + (float) localBounds.getHeight() * 0.5f) - h * 0.5f;
    return { x, y, w, h };
}

juce::AffineTransform guiTransform (juce::Rectangle<int> localBounds) noexcept
{
    const auto s = guiScale (localBounds.getWidth(), localBounds.getHeight());
    const auto origin = contentBounds (localBounds).getPosition();
    return { s, 0.0f, origin.x, 0.0f, s, origin.y };
}

juce::AffineTransform mainGuiTransform (juce::Rectangle<int> localBounds) noexcept
{
    const auto s = guiScale (localBounds.getWidth(), localBounds.getHeight());
    const auto origin = contentBounds (localBounds).getPosition();
    // The translation is in window pixels, so the header height is scaled first: 104 pixels at
    // scale 2.
    return { s, 0.0f, origin.x, 0.0f, s, origin.y + (float) headerHeight * s };
}

juce::Rectangle<int> tabBounds (int index) noexcept { return { 34 + 93 * index, 15, 89, 30 }; }

PresetBar presetBar (int b) noexcept
{
    // With b = 634 the 30-unit buttons start at 653 and the 20-unit boxes at 663, so both end at
    // 683.
    return { { 185, b + 19, 30, 30 }, { 225, b + 19, 30, 30 }, { 268, b + 29, 108, 20 }, { 386, b + 29, 200, 20 },
             { 595, b + 19, 26, 30 }, { 629, b + 19, 48, 30 }, { 685, b + 19, 48, 30 },  { 784, b + 8, 52, 52 } };
}
} // namespace halvane::editor::layout
