#pragma once

// The generic pages' kept pictures, and what each live visual was last drawn from. The page's frame stands
// still (the editor keeps it in the window's picture); each live visual keeps its well and captions as
// pictures and draws only its moving parts. A tick asks which visuals would look different with the inputs
// of now and repaints only those: in silence, nothing.

#include "editor/pages/generic/VisualWorkers.h"
#include "editor/render/XPageCompose.h"
#include "editor/pages/generic/XPageInputs.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace halvane::editor::xpage
{
class PagePictures
{
public:
    // Draws the page's live visuals (not its frame) into g, in page coordinates. Visuals outside the clip
    // are skipped.
    void paint (juce::Graphics& g, int page, PaintInputs in);

    // The live areas of the page (as liveAreas gives them) whose visual would draw other pixels from
    // these inputs than it last drew, or whose last drawing was only partly painted. Each area returned
    // is taken to be repainted whole next. For a tick: while the repaint a tick asked for is still to
    // come, the area is not returned again unless its inputs moved on, so however late the window paints,
    // a still picture is asked for once.
    std::vector<juce::Rectangle<float>> changedAreas (int page, const PaintInputs& now, bool tick = true);

    // A new page, or a window about to be painted whole: every area counts as changed until painted whole.
    // Frees the pictures; keeps the LFO copy.
    void forget() noexcept;

    // The LFO reading the PWM chips show: one copy per tick, shared by the tick's check and the paints.
    void setLfo (const LfoReading& reading) noexcept
    {
        lfo = reading;
        hasLfo = true;
    }
    bool holdsLfo() const noexcept { return hasLfo; }

    // A page shown again reads the LFOs anew, not a tick's copy from before it was left.
    void forgetLfo() noexcept { hasLfo = false; }

    static constexpr size_t maxVisuals = 5;

private:
    struct Visual
    {
        // The whole visual, made for what it reads; its parts that stand still are kept in stills.
        StillLayer live { StillLayer::Opacity::opaqueAsTarget };
        InputTrace lastTrace; // what the last paint read
        bool hasTrace = false;

        VisualStills stills;
        InputTrace drawn;   // what the whole area shows
        bool known = false; // false: drawn from inputs no trace holds, or not drawn yet
        bool requested = false;

        // The key of the last paint through the kept pictures: a visual painted with another twice running
        // is moving, and while it moves it is drawn straight into the window instead of into its picture.
        std::uint64_t lastKey = 0;
        bool hasLastKey = false;
        bool moving = false; // the last paint had another key than the one before

        // A whole repaint asked for by a tick and not painted yet (nor painted in part since), and the key
        // of the inputs it was asked for.
        bool asked = false;
        std::uint64_t askedKey = 0;
    };

    // The key of what the visual reads, as the inputs give it now.
    std::uint64_t keyOf (Visual& visual, int page, size_t index, const PaintInputs& in);

    // Draws one visual into area, through its picture or, while it keeps moving, straight into g. Leaves
    // in.trace pointing at trace, which ends up holding what the visual reads.
    void paintVisual (juce::Graphics& g, Visual& visual, int page, size_t index, PaintInputs& in, juce::Rectangle<float> area,
                      std::uint64_t key, InputTrace& trace);

    // What paintVisual records after drawing from key.
    static void notePainted (Visual& visual, std::uint64_t key);

    // A moving visual to be drawn straight into the window, on whichever thread takes it: its own canvas
    // over its own pixels, its own inputs and trace.
    struct StraightJob
    {
        Visual* visual = nullptr;
        size_t index = 0;
        juce::Rectangle<int> pixels;
        std::uint64_t key = 0;
        PaintInputs in;
        InputTrace trace;
        std::optional<compose::StraightCanvas> canvas;
        raster::Scratch scratch;
    };

    // Takes the visual as the next job if it moves on and its pixels can be drawn straight.
    bool takeStraight (juce::Graphics& g, Visual& visual, size_t index, juce::Rectangle<float> area, juce::Rectangle<int> pixels,
                       std::uint64_t key, int jobCount);

    // Draws the jobs taken, at once where there are threads for them, then records them as paintVisual does.
    void drawStraightJobs (juce::Graphics& g, int page, const PaintInputs& in, int jobCount);

    // After a paint that drew trace: records whether the visual's whole area is known to show it now, and
    // that a tick's request was spent.
    static void noteShown (Visual& visual, const InputTrace& trace, const juce::Graphics& g, juce::Rectangle<int> pixels);

    // Makes sure the visual's trace says what it reads, drawing it into nothing if it never drew.
    void traceReads (Visual& visual, int page, size_t index, const PaintInputs& in);

    std::array<Visual, maxVisuals> visuals;
    std::array<StraightJob, maxVisuals> straightJobs;
    VisualWorkers workers;
    int pageShown = -1;
    LfoReading lfo;
    bool hasLfo = false;
};
} // namespace halvane::editor::xpage
