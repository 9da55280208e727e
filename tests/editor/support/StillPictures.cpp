/*
 * Measures how far an editor window drawn through the StillLayer pictures strays from the same
 * window drawn with them bypassed. Page rows gather in one shared table; for a row, settleOn
 * renders sound and ticks the editor's timers by hand, then renderWindow and renderWindowDirectly
 * each give an image. Both images must come from the same settled state, or the comparison
 * measures movement instead of drawing. textAreasInWindow supplies the regions compareStill counts
 * separately, and saveStillComparison lays the pair out as one picture.
 */
#include "editor/support/StillPictures.h"

#include "editor/render/StillLayer.h"

namespace halvane::test::editor
{
namespace
{
std::vector<StillPageRow>& rowTable()
{
    // Built on the first call, so static initialisers in other source files can add rows in any
    // order without meeting an unconstructed vector.
    static std::vector<StillPageRow> rows;
    return rows;
}

void collectTimers (juce::Component& component, std::vector<juce::Timer*>& timers)
{
    // Finds only components that are themselves timers; a timer held as a member of a component is
    // not seen.
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
        timers.push_back (timer);

    for (auto* child : component.getChildren())
        collectTimers (*child, timers);
}

bool holdsText (const juce::Component& c)
{
    return dynamic_cast<const juce::Label*> (&c) != nullptr || dynamic_cast<const juce::Button*> (&c) != nullptr
           || dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
}

void collectTextAreas (juce::Component& editor, juce::Component& component, std::vector<juce::Rectangle<int>>& areas)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible())
            continue;

        // The walk stops at a text component, so a label inside a combo box is not listed again. A
        // hidden child has already been skipped together with its whole subtree.
        if (holdsText (*child))
            areas.push_back (editor.getLocalArea (child, child->getLocalBounds()));
        else
            collectTextAreas (editor, *child, areas);
    }
}
} // namespace

int addStillPageRows (std::vector<StillPageRow> rows)
{
    auto& table = rowTable();
    table.insert (table.end(), std::make_move_iterator (rows.begin()), std::make_move_iterator (rows.end()));
    return (int) table.size();
}

const std::vector<StillPageRow>& stillPageRows() { return rowTable(); }

void fireRunningTimers (juce::Component& root)
{
    std::vector<juce::Timer*> timers;
    // The list is complete before the first callback runs, so a callback that adds or removes
    // children cannot upset the walk. A timer started by a callback waits for the next call.
    collectTimers (root, timers);

    for (auto* timer : timers)
        timer->timerCallback();
}

void setAll (OpenEditor& open, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        open.live.setParameter (id, value);
}

void settleOn (OpenEditor& open, StillSound sound)
{
    if (sound == StillSound::chord)
        open.live.playChord ({ 48, 55, 60, 64 }, 40, 110);
    else
        open.live.renderBlocks (8);

    for (int tick = 0; tick < 3; ++tick)
    {
        // Each round renders a block before the timers fire, so the callbacks see the processor
        // after new audio and not the same reading three times.
        open.live.renderBlocks (1);
        fireRunningTimers (open.editor());
    }
}

StillComparison compareStill (const juce::Image& direct, const juce::Image& kept, const std::vector<juce::Rectangle<int>>& textAreas)
{
    StillComparison result;
    result.total = direct.getWidth() * direct.getHeight();
    result.differing = countDifferentPixels (direct, kept, direct.getBounds(), stillThreshold);

    for (const auto& area : textAreas)
    {
        const auto inText = countDifferentPixels (direct, kept, area, stillThreshold);

        // Must run before the sum below is updated, as a sum of 0 marks that no earlier area
        // differed. With counts 0, 5 and 3 the second area is kept and the sum ends at 8.
        if (inText > 0 && result.differingInText == 0)
            result.firstTextArea = area;

        result.differingInText += inText;
    }

    return result;
}

std::vector<juce::Rectangle<int>> textAreasInWindow (HalvaneStrellAudioProcessorEditor& editor, const StillPageRow& row)
{
    std::vector<juce::Rectangle<int>> areas;
    collectTextAreas (editor, editor, areas);

    for (const auto& area : row.textAreas)
        areas.push_back (area.toFloat().transformedBy (editor.getMainGuiTransform()).getSmallestIntegerContainer());

    return areas;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const PixelReader pixelsA (a), pixelsB (b);
    int largest = 0;
    // The default area is about a million pixels each way, so it is cut to the first image before
    // the walk. Runs that are passed over hold equal bytes and could not raise the maximum.
    area = area.getIntersection (a.getBounds());

    forEachPixelThatMayDiffer (pixelsA, pixelsB, area,
                               [&] (int x, int y)
                               {
                                   const auto p = pixelsA (x, y);
                                   const auto q = pixelsB (x, y);
                                   largest = juce::jmax (largest, std::abs ((int) p.getRed() - (int) q.getRed()),
                                                         std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                                         std::abs ((int) p.getBlue() - (int) q.getBlue()));
                               });

    return largest;
}

juce::Image renderWindow (HalvaneStrellAudioProcessorEditor& editor) { return renderComponent (editor); }

juce::Image renderWindowDirectly (HalvaneStrellAudioProcessorEditor& editor)
{
    // Needs a name: an unnamed temporary would end at the semicolon, before the window is drawn.
    const halvane::editor::StillLayer::ScopedBypass bypass;
    return renderComponent (editor);
}

void saveStillComparison (const juce::Image& direct, const juce::Image& kept, const juce::String& name)
{
    const auto w = direct.getWidth();
    const auto h = direct.getHeight();
    juce::Image sheet (juce::Image::ARGB, 2 * w, 2 * h, true);

    {
        juce::Graphics g (sheet);
        // The lower half relies on this fill, since pixels that are never visited keep the black.
        g.fillAll (juce::Colours::black);
        g.drawImageAt (direct, 0, 0);
        g.drawImageAt (kept, w, 0);
    }

    // Below: each channel's difference times 8, and in red every pixel over the threshold (black where the
    // two are the same).
    {
        const PixelReader directPixels (direct), keptPixels (kept);
        // Starts at row h of the sheet, so (x, y) here lands at (x, h + y) there. The inner scope
        // ends this access before the sheet is saved.
        juce::Image::BitmapData below (sheet, 0, h, 2 * w, h, juce::Image::BitmapData::writeOnly);

        forEachPixelThatMayDiffer (directPixels, keptPixels, direct.getBounds().getIntersection (kept.getBounds()),
                                   [&] (int x, int y)
                                   {
                                       const auto p = directPixels (x, y);
                                       const auto q = keptPixels (x, y);
                                       const auto largest = juce::jmax (std::abs ((int) p.getRed() - (int) q.getRed()),
                                                                        std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                                                        std::abs ((int) p.getBlue() - (int) q.getBlue()));
                                       // Capped before the cast, because 8 * 32 = 256 would wrap
                                       // to 0 and show a large difference as black. A difference
                                       // of 3 gives grey 24, and 24 gives 192 without a red mark,
                                       // which starts at 25.
                                       const auto amplified = (juce::uint8) juce::jmin (255, 8 * largest);
                                       below.setPixelColour (x, y, juce::Colour (amplified, amplified, amplified));

                                       if (largest > stillThreshold)
                                           below.setPixelColour (w + x, y, juce::Colours::red);
                                   });
    }

    savePicture (sheet, name);
}
} // namespace halvane::test::editor
