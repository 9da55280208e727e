#pragma once

// How the generic pages' live pictures reach the window: a visual whose inputs moved since its last paint
// is drawn straight into the window's pixels rather than into its kept picture and then copied, and the
// kept pictures laid over at an opacity are blended row by row rather than through the renderer's edge
// tables. Both give the pixels of the way they replace.

#include "editor/render/StillLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace halvane::editor::xpage::compose
{
// While alive (and active), graphics() paints straight into the device pixels of area in the image g
// draws into, exactly as into a picture of area being made for g: its own context over those pixels, under
// the picture's transform, so the same sums give the same pixels; painters that write pixels themselves
// (StillLayer::canvasBeingMade) write there too. Active only when g is JUCE's software renderer drawing
// into an RGB or ARGB image, its transform only scales and moves, and its clip is a list of rectangles
// holding every device pixel of area: what is painted must then cover the area with opaque paint, as an
// opaque kept picture of it would.
class StraightCanvas
{
public:
    // With `later`, nothing is painted through it until a Use is made for it on the thread that paints.
    enum class Install
    {
        now,
        later
    };

    StraightCanvas (juce::Graphics& g, juce::Rectangle<float> area, Install install = Install::now);
    ~StraightCanvas();

    StraightCanvas (const StraightCanvas&) = delete;
    StraightCanvas& operator= (const StraightCanvas&) = delete;

    bool isActive() const noexcept { return active; }

    // The context to paint the area with, in g's coordinates; only while active.
    juce::Graphics& graphics() const noexcept { return *context; }

    // Makes an active canvas made with Install::later the one painters writing pixels themselves find,
    // on this thread, while it lives.
    class Use
    {
    public:
        explicit Use (const StraightCanvas& canvas) noexcept;
        ~Use();

        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

    private:
        const StillLayer::Canvas* outer;
    };

private:
    std::unique_ptr<juce::Graphics> context;
    StillLayer::Canvas canvas;
    const StillLayer::Canvas* outer = nullptr;
    bool active = false, installed = false;
};

// Lays `picture` (ARGB, made by a StillLayer for `area` under g's transform) over what g draws into at
// `opacity`, within g's clip, as Graphics::drawImageTransformed of the kept picture at that opacity does.
// False, having drawn nothing, when g is no software renderer with a clip of rectangles or the picture does
// not fit the area.
bool layOver (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, float opacity);

// Writes opaque `from` faded into opaque `to` by amount (0..1) over the device pixels of area within g's
// clip, as copying `from` and laying `to` over it at that opacity would: for targets with an alpha channel
// (the window's own pixels). False, having drawn nothing, as for layOver.
bool fade (juce::Graphics& g, const juce::Image& from, const juce::Image& to, juce::Rectangle<float> area, float amount);
} // namespace halvane::editor::xpage::compose
