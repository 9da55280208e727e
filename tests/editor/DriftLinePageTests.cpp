// The Drift page's faint straight lines (the aurora's strands) go through the column raster when drawn
// into kept pictures. Against the same windows with JUCE drawing them: only the aurora's well changes, by
// no more than the lines' opacity; and against the windows with every stroke exact: within the
// still-picture measure, none in text. At 1x and 2x, with a chord and in silence, over several ticks.

#include "editor/render/StillLayer.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"
#include "editor/support/StillPictures.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace halvane::test::editor;
using halvane::editor::StillLayer;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace xpage = halvane::editor::xpage;
namespace raster = xpage::raster;

namespace
{
enum class Strokes
{
    asShipped,
    exactLines,
    allExact
};

// The window with every picture made afresh, so that none made the other way is reused.
juce::Image renderAfresh (Editor& editor, Strokes strokes)
{
    StillLayer::forgetShared();
    StillLayer::forgetAll();

    if (strokes == Strokes::asShipped)
        return renderWindow (editor);

    const raster::ScopedExactLines exactLines;

    if (strokes == Strokes::exactLines)
        return renderWindow (editor);

    const raster::ScopedExactStrokes exactStrokes;
    return renderWindow (editor);
}
} // namespace

TEST (DriftLines, StayWithinTheirOpacityOfJuceAndTheStillMeasureOfExactStrokes)
{
    const StillPageRow* row = nullptr;

    for (const auto& candidate : stillPageRows())
        if (candidate.page == Editor::pageDrift)
            row = &candidate;

    ASSERT_NE (row, nullptr);

    for (const auto scale : { 1, 2 })
        for (const auto sound : { StillSound::chord, StillSound::silence })
        {
            OpenEditor open;
            auto& e = open.editor();
            e.setSize (1180 * scale, 772 * scale);
            e.switchToPage (Editor::pageDrift);
            row->prepare (open);
            settleOn (open, sound);
            const auto texts = textAreasInWindow (e, *row);
            const auto* aurora = xpage::findModule (xpage::pageDrift, "DRIFT CORE");
            ASSERT_NE (aurora, nullptr);
            const auto auroraWell =
                xpage::visualScreenBounds (aurora->bounds()).transformedBy (e.getMainGuiTransform()).getSmallestIntegerContainer();
            const auto when = juce::String (scale) + "x, " + (sound == StillSound::chord ? "chord" : "silence");
            auto worstAgainstJuce = 0, worstAgainstExact = 0, linePixels = 0;

            for (int tick = 0; tick < 3; ++tick)
            {
                const auto shipped = renderAfresh (e, Strokes::asShipped);
                const auto juceLines = renderAfresh (e, Strokes::exactLines);
                const auto exact = renderAfresh (e, Strokes::allExact);

                // The strands' opacity is 0.04 at most: 10 levels of any channel.
                worstAgainstJuce = juce::jmax (worstAgainstJuce, largestChannelDifference (juceLines, shipped, auroraWell));
                linePixels += countDifferentPixels (juceLines, shipped, auroraWell, 0);
                EXPECT_EQ (countDifferentPixels (juceLines, shipped, shipped.getBounds(), 0),
                           countDifferentPixels (juceLines, shipped, auroraWell, 0))
                    << when << ", tick " << tick << ": pixels outside the aurora's well differ";

                const auto c = compareStill (exact, shipped, texts);
                EXPECT_LE (c.differing * 100, c.total) << when << ", tick " << tick << ": " << c.differing << " pixels differ";
                EXPECT_EQ (c.differingInText, 0) << when << ", tick " << tick << ": text differs in " << c.firstTextArea.toString();
                worstAgainstExact = juce::jmax (worstAgainstExact, largestChannelDifference (exact, shipped));

                if (tick == 0 && scale == 2 && sound == StillSound::chord)
                    saveStillComparison (juceLines, shipped, "drift-lines-2x-chord");

                open.live.renderBlocks (4);
                fireRunningTimers (e);
            }

            EXPECT_GT (linePixels, 0) << when << ": the lines went through JUCE";
            EXPECT_LE (worstAgainstJuce, 11) << when;
            std::cout << "Drift at " << when << ": worst channel difference " << worstAgainstJuce << " levels against JUCE's lines, "
                      << worstAgainstExact << " against exact strokes\n";
        }
}
