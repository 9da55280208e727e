#pragma once

// Layout arithmetic shared by the dedicated pages: strips cut from a rectangle never take more than is
// left and never a negative amount, and panel outlines sit on half pixels.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::geometry
{
inline juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromTop (juce::jlimit (0, r.getHeight(), amount));
}

inline juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromBottom (juce::jlimit (0, r.getHeight(), amount));
}

inline juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromLeft (juce::jlimit (0, r.getWidth(), amount));
}

inline juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromRight (juce::jlimit (0, r.getWidth(), amount));
}

// The rectangle moved in by `inset` on every side, its size never below 0.
inline juce::Rectangle<float> insetClamped (juce::Rectangle<float> r, float inset)
{
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}

// The area as floats moved in by half a pixel, so 1-pixel outlines fall on whole pixels.
inline juce::Rectangle<float> halfPixelInset (juce::Rectangle<int> area) { return insetClamped (area.toFloat(), 0.5f); }
} // namespace halvane::editor::geometry
