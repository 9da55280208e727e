#include "editor/pages/generic/XPagePictures.h"

#include "editor/render/XPageCompose.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"

#include <cstring>
#include <mutex>

namespace halvane::editor::xpage
{
void InputTrace::clear() noexcept
{
    parameters.clear();
    readActivity = readClock = readLfo = false;
}

void InputTrace::noteParameter (const char* parameterId, float fallback, float value)
{
    for (const auto& read : parameters)
        if (read.fallback == fallback && (read.id == parameterId || std::strcmp (read.id, parameterId) == 0))
            return;

    parameters.push_back ({ parameterId, fallback, value });
}

void InputTrace::noteActivity (float value) noexcept
{
    readActivity = true;
    activity = value;
}

void InputTrace::noteClock (float value) noexcept
{
    readClock = true;
    clock = value;
}

void InputTrace::noteLfo (const LfoReading& value) noexcept
{
    readLfo = true;
    lfo = value;
}

bool InputTrace::sameFor (const PaintInputs& now) const
{
    if ((readActivity && now.activity != activity) || (readClock && now.phase != clock) || (readLfo && ! (now.lfo == lfo)))
        return false;

    for (const auto& read : parameters)
    {
        const auto value = now.parameter != nullptr ? now.parameter (read.id, read.fallback) : read.fallback;

        if (value != read.value)
            return false;
    }

    return true;
}

std::uint64_t InputTrace::keyFor (const PaintInputs& now) const
{
    StillKey key;
    key.add (readActivity).add (readClock).add (readLfo);

    if (readActivity)
        key.add (now.activity);

    if (readClock)
        key.add (now.phase);

    if (readLfo)
        for (int i = 0; i < 2; ++i)
            key.add (now.lfo.output[i]).add (now.lfo.effectiveDepth[i]).add (now.lfo.active[i]);

    for (const auto& read : parameters)
        key.add (now.parameter != nullptr ? now.parameter (read.id, read.fallback) : read.fallback);

    return key.get();
}

bool InputTrace::operator== (const InputTrace& other) const
{
    if (readActivity != other.readActivity || readClock != other.readClock || readLfo != other.readLfo
        || parameters.size() != other.parameters.size())
        return false;

    if ((readActivity && activity != other.activity) || (readClock && clock != other.clock) || (readLfo && ! (lfo == other.lfo)))
        return false;

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& a = parameters[i];
        const auto& b = other.parameters[i];

        if (a.value != b.value || a.fallback != b.fallback || std::strcmp (a.id, b.id) != 0)
            return false;
    }

    return true;
}

//==============================================================================
namespace
{
// Whether no two of the areas share a pixel: then their visuals can be drawn in any order, or at once.
bool apart (const std::vector<juce::Rectangle<float>>& areas)
{
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            if (areas[i].getSmallestIntegerContainer().intersects (areas[j].getSmallestIntegerContainer()))
                return false;

    return true;
}

// Pages whose visuals draw only paths and pixels: the Engine page's write text, and a typeface loads
// its glyphs lazily without a lock, so its visuals are drawn one after the other.
bool drawsAtOnce (int page) noexcept { return page == pageLayers || page == pageDrift; }
} // namespace

void PagePictures::paint (juce::Graphics& g, int page, PaintInputs in)
{
    if (page != pageShown)
    {
        forget();
        pageShown = page;
    }

    if (hasLfo)
        in.lfo = lfo;

    const auto areas = liveAreas (page);
    const auto painted = paintedAreas (page);
    const auto separate = drawsAtOnce (page) && apart (painted);
    InputTrace trace;
    auto jobs = 0;

    for (size_t i = 0; i < areas.size() && i < visuals.size(); ++i)
    {
        auto& visual = visuals[i];
        const auto pixels = areas[i].getSmallestIntegerContainer();

        if (! g.clipRegionIntersects (pixels))
            continue;

        const auto key = keyOf (visual, page, i, in);

        if (separate && takeStraight (g, visual, i, painted[i], pixels, key, jobs))
        {
            ++jobs;
            continue;
        }

        paintVisual (g, visual, page, i, in, painted[i], key, trace);
        noteShown (visual, trace, g, pixels);
    }

    drawStraightJobs (g, page, in, jobs);
}

std::uint64_t PagePictures::keyOf (Visual& visual, int page, size_t index, const PaintInputs& in)
{
    traceReads (visual, page, index, in);
    auto now = in;
    now.trace = nullptr;
    return visual.lastTrace.keyFor (now);
}

void PagePictures::notePainted (Visual& visual, std::uint64_t key)
{
    if (StillLayer::isBypassed())
        return;

    visual.moving = visual.hasLastKey && key != visual.lastKey;
    visual.lastKey = key;
    visual.hasLastKey = true;
}

void PagePictures::paintVisual (juce::Graphics& g, Visual& visual, int page, size_t index, PaintInputs& in, juce::Rectangle<float> area,
                                std::uint64_t key, InputTrace& trace)
{
    // The whole visual is one picture, made again when what it reads gives other values.
    auto drew = false;
    trace.clear();
    in.trace = &trace;

    const auto drawVisual = [&] (juce::Graphics& s)
    {
        drew = true;
        paintLiveVisual (s, page, index, in, &visual.stills);
    };

    // A picture made for each new key of a moving visual is copied once and made again: drawn straight
    // into the window it costs the drawing alone. Only from its second move on: a visual whose inputs
    // change once (a value set, a sound dying away) is made again as a picture, as it shows standing still.
    auto straight = false;
    const auto moved = visual.hasLastKey && key != visual.lastKey;

    if (moved && visual.moving)
    {
        const compose::StraightCanvas canvas (g, area);

        if (canvas.isActive())
        {
            drawVisual (canvas.graphics());
            straight = true;
        }
    }

    if (! straight)
        visual.live.draw (g, area, key, drawVisual);

    notePainted (visual, key);

    if (! drew)
        trace = visual.lastTrace;

    visual.lastTrace = trace;
}

bool PagePictures::takeStraight (juce::Graphics& g, Visual& visual, size_t index, juce::Rectangle<float> area, juce::Rectangle<int> pixels,
                                 std::uint64_t key, int jobCount)
{
    if (! (visual.hasLastKey && key != visual.lastKey && visual.moving) || jobCount >= (int) straightJobs.size())
        return false;

    auto& job = straightJobs[(size_t) jobCount];
    job.canvas.emplace (g, area, compose::StraightCanvas::Install::later);

    if (! job.canvas->isActive())
    {
        job.canvas.reset();
        return false;
    }

    job.visual = &visual;
    job.index = index;
    job.pixels = pixels;
    job.key = key;
    return true;
}

void PagePictures::drawStraightJobs (juce::Graphics& g, int page, const PaintInputs& in, int jobCount)
{
    if (jobCount == 0)
        return;

    // The editor's parameter lookups keep a cache: the jobs read through one lock.
    std::mutex reading;
    const auto& read = in.parameter;

    for (int i = 0; i < jobCount; ++i)
    {
        auto& job = straightJobs[(size_t) i];
        job.in = in;
        job.trace.clear();
        job.in.trace = &job.trace;

        if (read != nullptr)
            job.in.parameter = [&read, &reading] (const char* id, float fallback)
            {
                const std::lock_guard<std::mutex> lock (reading);
                return read (id, fallback);
            };
    }

    workers.run (jobCount,
                 [this, page] (int i)
                 {
                     auto& job = straightJobs[(size_t) i];
                     const compose::StraightCanvas::Use use (*job.canvas);
                     const raster::ScopedScratch scratch (job.scratch);
                     paintLiveVisual (job.canvas->graphics(), page, job.index, job.in, &job.visual->stills);
                 });

    for (int i = 0; i < jobCount; ++i)
    {
        auto& job = straightJobs[(size_t) i];
        job.canvas.reset();
        notePainted (*job.visual, job.key);
        job.visual->lastTrace = job.trace;
        noteShown (*job.visual, job.trace, g, job.pixels);
        job.in = {};
    }
}

void PagePictures::noteShown (Visual& visual, const InputTrace& trace, const juce::Graphics& g, juce::Rectangle<int> pixels)
{
    // A paint asked for by changedAreas covers the whole area. Any other may cover part of it only
    // (its clip may be a list of rectangles): then the area is known only while it drew the same.
    if (visual.requested && g.getClipBounds().contains (pixels))
    {
        visual.drawn = trace;
        visual.known = true;
        visual.requested = false;
        visual.asked = false;
    }
    else
    {
        // Painted in part: what was asked for may have been spent on this paint.
        visual.asked = false;

        if (visual.known && trace != visual.drawn)
            visual.known = false;
    }
}

void PagePictures::traceReads (Visual& visual, int page, size_t index, const PaintInputs& inputs)
{
    if (visual.stills.paintFrame == nullptr)
        visual.stills.paintFrame = [page] (juce::Graphics& s) { paintStillFrame (s, page); };

    // What a visual reads is known once it has drawn: the first time, it draws into nothing to find out.
    if (visual.hasTrace)
        return;

    auto in = inputs;
    juce::Image nothing (juce::Image::ARGB, 1, 1, false);
    juce::Graphics dry (nothing);
    dry.reduceClipRegion (juce::Rectangle<int>());
    visual.lastTrace.clear();
    in.trace = &visual.lastTrace;
    paintLiveVisual (dry, page, index, in, &visual.stills);
    visual.hasTrace = true;
}

std::vector<juce::Rectangle<float>> PagePictures::changedAreas (int page, const PaintInputs& inputs, bool tick)
{
    auto areas = liveAreas (page);

    if (page != pageShown)
    {
        forget();
        pageShown = page;
    }

    // The LFO as the paints will read it: the tick's copy.
    auto now = inputs;

    if (hasLfo)
        now.lfo = lfo;

    std::vector<juce::Rectangle<float>> changed;

    for (size_t i = 0; i < areas.size() && i < visuals.size(); ++i)
    {
        auto& visual = visuals[i];

        if (visual.known && visual.drawn.sameFor (now))
            continue;

        // The repaint a tick asked for will draw from the inputs of its paint: asking again for the same
        // inputs would only repaint the area twice when the window is late.
        if (tick)
        {
            traceReads (visual, page, i, now);
            const auto key = visual.lastTrace.keyFor (now);

            if (visual.asked && key == visual.askedKey)
                continue;

            visual.asked = true;
            visual.askedKey = key;
        }

        visual.requested = true;
        changed.push_back (areas[i]);
    }

    return changed;
}

void PagePictures::forget() noexcept
{
    for (auto& visual : visuals)
    {
        visual.stills.release();
        visual.stills.paintFrame = nullptr;
        visual.live.release();
        visual.lastTrace.clear();
        visual.hasTrace = false;
        visual.known = false;
        visual.requested = true;
        visual.asked = false;
        visual.hasLastKey = false;
        visual.moving = false;
    }

    // The LFO copy stays: the paint that follows a forget (the first on a page) reads it, and it is no
    // older than the last tick.
    pageShown = -1;
}
} // namespace halvane::editor::xpage
