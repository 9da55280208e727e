#pragma once

// Installed on a component (as its cached image) only to hear what it, its children and its timers ask
// to repaint; a repaint of everything counts as the component's whole bounds.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::test
{
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        area.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area.add (r);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> area;

private:
    juce::Component& owner;
};
} // namespace halvane::test
