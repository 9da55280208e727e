#pragma once

// A page whose still backdrop (panels, frames, captions) the window keeps inside its own opaque picture,
// under the page, so the page's pixels that stand still are copied with the window's and never blended
// on their own. The window asks the page that is shown for its key and paints the part while it remakes
// its picture; from then on the page's own paint leaves the part out. A page used outside the window
// paints the part itself.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace halvane::editor
{
class WindowStillPart
{
public:
    virtual ~WindowStillPart() = default;

    // Everything the part shows folded into one number (its layout and any value it depends on).
    virtual std::uint64_t getWindowStillKey() const = 0;

    // Paints the part in the page's own coordinates.
    virtual void paintWindowStill (juce::Graphics& g) const = 0;

    void setKeptByWindow (bool kept) noexcept { keptByWindow = kept; }
    bool isKeptByWindow() const noexcept { return keptByWindow; }

private:
    bool keptByWindow = false;
};
} // namespace halvane::editor
