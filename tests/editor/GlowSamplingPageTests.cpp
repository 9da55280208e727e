// The Layers and Drift wells sample their faint glows once per pixel column. Against the same windows
// with every glow sampled as finely as before: at most one pixel in a hundred off by more than the
// still-picture threshold, none in text, at 1x and 2x, with a chord and in silence, over several ticks.

#include "editor/render/StillLayer.h"
#include "editor/render/XPageRaster.h"
#include "editor/support/StillPictures.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace halvane::test::editor;
using halvane::editor::StillLayer;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
const StillPageRow* rowFor (Editor::HalvanePage page)
{
    for (const auto& row : stillPageRows())
        if (row.page == page)
            return &row;

    return nullptr;
}

// The window with every picture made afresh, so that none made the other way is reused.
juce::Image renderAfresh (Editor& editor, bool exact)
{
    StillLayer::forgetShared();
    StillLayer::forgetAll();

    if (! exact)
        return renderWindow (editor);

    const halvane::editor::xpage::raster::ScopedExactStrokes exactStrokes;
    return renderWindow (editor);
}
} // namespace

TEST (GlowSampling, LayersAndDriftStayWithinTheStillThresholdOfFineSampling)
{
    const struct
    {
        const char* name;
        Editor::HalvanePage page;
    } pages[] = { { "Layers", Editor::pageLayers }, { "Drift", Editor::pageDrift } };

    for (const auto& [name, page] : pages)
        for (const auto scale : { 1, 2 })
            for (const auto sound : { StillSound::chord, StillSound::silence })
            {
                const auto* row = rowFor (page);
                ASSERT_NE (row, nullptr) << name;

                OpenEditor open;
                auto& e = open.editor();
                e.setSize (1180 * scale, 772 * scale);
                e.switchToPage (page);
                row->prepare (open);
                settleOn (open, sound);
                const auto texts = textAreasInWindow (e, *row);
                const auto when =
                    juce::String (name) + " at " + juce::String (scale) + "x, " + (sound == StillSound::chord ? "chord" : "silence");
                auto worst = 0, glowPixels = 0;

                for (int tick = 0; tick < 3; ++tick)
                {
                    const auto exact = renderAfresh (e, true);
                    const auto sampledOnce = renderAfresh (e, false);
                    const auto c = compareStill (exact, sampledOnce, texts);

                    EXPECT_LE (c.differing * 100, c.total) << when << ", tick " << tick << ": " << c.differing << " pixels differ";
                    EXPECT_EQ (c.differingInText, 0) << when << ", tick " << tick << ": text differs in " << c.firstTextArea.toString();
                    worst = juce::jmax (worst, largestChannelDifference (exact, sampledOnce));
                    glowPixels += countDifferentPixels (exact, sampledOnce, exact.getBounds(), 0);

                    if (tick == 0 && scale == 2 && sound == StillSound::chord)
                        saveStillComparison (exact, sampledOnce, "glow-sampling-" + juce::String (name) + "-2x-chord");

                    open.live.renderBlocks (4);
                    fireRunningTimers (e);
                }

                // The glows are drawn (some pixels differ), and no pixel moves by more than the brightest
                // glow's whole opacity (0.15 of a channel): anything more came from something else.
                EXPECT_GT (glowPixels, 0) << when;
                EXPECT_LE (worst, 39) << when;
                RecordProperty ((when.removeCharacters (" ,") + "_worst").toStdString(), worst);
                std::cout << when << ": worst channel difference " << worst << " levels\n";
            }
}
