#pragma once

// Drawing straight into a picture being made (StillLayer::canvasBeingMade) for the shapes the generic pages
// draw by the hundred on every tick: polylines running left to right (ribbons, strands, terrain lines)
// stroked with round joints and ends, and filled dots. JUCE's renderer builds an edge table for each of
// them, which costs several times the pixels it fills; these compute each pixel column's covered span
// directly. They give JUCE's pixels to a few levels (a stroke's edges are sampled 1 to 4 times across a
// pixel column, more where they are steep, a faint glow's once; small dots 4 to 8 times each way) and are
// used only while a kept picture is made: drawn directly (StillLayer bypassed, as the pictures are
// compared against), JUCE draws as before.

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace halvane::editor::xpage::raster
{
// While alive, the raster functions called with g draw into the picture being made for g, clipped to
// `clip` (in g's coordinates, as Graphics::reduceClipRegion takes it), which is also applied to g.
class ScopedClip
{
public:
    ScopedClip (juce::Graphics& g, juce::Rectangle<int> clip);
    ~ScopedClip();

    ScopedClip (const ScopedClip&) = delete;
    ScopedClip& operator= (const ScopedClip&) = delete;

private:
    juce::Graphics& context;
    juce::Graphics::ScopedSaveState state;
    const ScopedClip* outer;
    juce::Rectangle<int> deviceClip;
    bool active = false;

    friend struct Target;
};

// Strokes the polyline with round joints and ends in the current colour of g; its x must increase from
// point to point. Returns false, having drawn nothing, when g has no picture being made under a
// ScopedClip: the caller then draws with JUCE.
bool strokeAcross (juce::Graphics& g, const juce::Point<float>* points, int count, float width, juce::Colour colour);

// One stroke's width and colour.
struct Pen
{
    float width;
    juce::Colour colour;
};

// While alive, wide faint pens are sampled as finely as the others (see strokeAcross with pens), which
// gives JUCE's pixels to a few levels; message thread only.
class ScopedExactStrokes
{
public:
    ScopedExactStrokes() noexcept;
    ~ScopedExactStrokes();

    ScopedExactStrokes (const ScopedExactStrokes&) = delete;
    ScopedExactStrokes& operator= (const ScopedExactStrokes&) = delete;
};

// Strokes the polyline with each pen (one or two) in turn, in one pass over the pixels; the same pixels
// as a strokeAcross per pen. A wide faint pen (a glow: 3 units wide or more, opacity 0.15 at most) is
// sampled once per pixel column, unless a ScopedExactStrokes is alive: its pixels then stray from JUCE's
// mostly by less than half the pen's opacity, never by more than all of it. False, having drawn
// nothing, as for strokeAcross.
bool strokeAcross (juce::Graphics& g, const juce::Point<float>* points, int count, const Pen* pens, int penCount);

// The buffers strokes and discs reuse from one to the next. The message thread has its own; a thread
// drawing beside it (VisualWorkers) installs one of these for as long as it draws.
class Scratch
{
public:
    Scratch();
    ~Scratch();

    Scratch (const Scratch&) = delete;
    Scratch& operator= (const Scratch&) = delete;

    struct Buffers;

private:
    friend class ScopedScratch;
    std::unique_ptr<Buffers> buffers;
};

class ScopedScratch
{
public:
    explicit ScopedScratch (Scratch& scratch) noexcept;
    ~ScopedScratch();

    ScopedScratch (const ScopedScratch&) = delete;
    ScopedScratch& operator= (const ScopedScratch&) = delete;

private:
    Scratch::Buffers* outer;
};

// Writes `from` faded into `to` by amount (0..1) over the device pixels of area (in g's coordinates), as
// copying `from` and laying `to` over it at that opacity would, in one pass: both are opaque pictures made
// for that area under g's transform. False, having drawn nothing, as for strokeAcross or when the pictures
// do not fit the area.
bool fade (juce::Graphics& g, const juce::Image& from, const juce::Image& to, juce::Rectangle<float> area, float amount);

// Fills a circle; false as for strokeAcross.
bool fillDisc (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour);

// The straight line from a to b (in either order) with round ends, as strokeAcross strokes it; false,
// having drawn nothing, as for strokeAcross, for a line standing steeper than 16 device pixels down per
// pixel across (JUCE draws those), or while a ScopedExactLines is alive. Meant for faint thin lines, whose
// pixels stray from JUCE's butt-ended line by a fraction of their opacity.
bool strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width, juce::Colour colour);

// While alive, strokeLine draws nothing and returns false, so that JUCE draws the lines; message thread
// only.
class ScopedExactLines
{
public:
    ScopedExactLines() noexcept;
    ~ScopedExactLines();

    ScopedExactLines (const ScopedExactLines&) = delete;
    ScopedExactLines& operator= (const ScopedExactLines&) = delete;
};
} // namespace halvane::editor::xpage::raster
