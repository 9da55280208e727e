// Rows of the still-picture table for the Motion, Matrix, Fx and Presets pages. Drawn directly, their
// panels, cards and display frames are filled as before; otherwise through composed middles, and the
// Motion page's display frames and curves through kept pictures.

#include "editor/support/StillPictures.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// Two LFOs live (one a sharp saw, with its edge), one off; a random source live, one off.
void prepareMotion (OpenEditor& open)
{
    setAll (open, { { "lfo1Enabled", 1.0f },
                    { "lfo1Depth", 0.75f },
                    { "lfo2Enabled", 1.0f },
                    { "lfo2Depth", 0.6f },
                    { "lfo2Shape", 2.0f / 3.0f },
                    { "lfo2Smooth", 0.0f },
                    { "lfo3Enabled", 0.0f },
                    { "rnd1Enabled", 1.0f },
                    { "rnd1Depth", 0.8f },
                    { "rnd1Rate", 0.8f },
                    { "rnd2Enabled", 0.0f } });
}

// The curves' knobs, a shape and a switch: the kept frame pictures follow them.
void changeMotion (OpenEditor& open)
{
    auto& page = open.editor().lfoPage;
    page.getKnob (2).getSlider().setValue (0.35, juce::sendNotificationSync);
    page.getKnob (5).getSlider().setValue (0.9, juce::sendNotificationSync);
    page.getShapeBox (2).setSelectedItemIndex (3, juce::sendNotificationSync);
    setAll (open, { { "lfo3Enabled", 1.0f }, { "lfo3Depth", 0.5f }, { "rnd2Enabled", 1.0f }, { "rnd2Depth", 0.7f } });
    open.live.renderBlocks (4);
    fireRunningTimers (open.editor());
}

void prepareMatrix (OpenEditor& open)
{
    setAll (open, { { "matrix1Enabled", 1.0f }, { "matrix2Enabled", 0.0f }, { "matrix7Enabled", 1.0f }, { "matrix12Enabled", 1.0f } });
}

void changeMatrix (OpenEditor& open)
{
    setAll (open, { { "matrix1Enabled", 0.0f }, { "matrix2Enabled", 1.0f }, { "matrix9Amount", 0.9f } });
    fireRunningTimers (open.editor());
}

void changeFx (OpenEditor& open)
{
    setAll (open, { { "performanceMode", 2.0f / 3.0f }, { "chorusAmount", 0.9f } });
    fireRunningTimers (open.editor());
}

void changePresets (OpenEditor& open)
{
    setAll (open, { { "tone", 0.12f }, { "performanceMode", 1.0f } });
    fireRunningTimers (open.editor());
}

// Page rectangles of the text each page paints itself: headers, captions and labels.
const std::vector<juce::Rectangle<int>> motionTexts { { 18, 18, 567, 24 },   { 595, 18, 567, 24 },  { 18, 365, 420, 24 },
                                                      { 448, 365, 714, 24 }, { 85, 64, 170, 15 },   { 662, 64, 170, 15 },
                                                      { 58, 410, 180, 15 },  { 322, 151, 251, 18 }, { 899, 151, 251, 18 },
                                                      { 460, 407, 100, 22 }, { 810, 407, 100, 22 }, { 340, 121, 215, 16 },
                                                      { 917, 121, 215, 16 }, { 292, 639, 118, 16 }, { 477, 480, 306, 16 },
                                                      { 827, 480, 306, 16 } };

std::vector<juce::Rectangle<int>> matrixTexts()
{
    std::vector<juce::Rectangle<int>> texts { { 18, 18, 567, 24 }, { 595, 18, 567, 24 }, { 32, 62, 539, 16 }, { 609, 62, 539, 16 } };

    for (int k = 0; k < 6; ++k)
    {
        texts.push_back ({ 44, 115 + 102 * k, 48, 55 });
        texts.push_back ({ 621, 115 + 102 * k, 48, 55 });
    }

    return texts;
}

const std::vector<juce::Rectangle<int>> fxTexts { { 32, 26, 346, 20 },  { 416, 26, 346, 20 },  { 800, 26, 348, 20 },
                                                  { 32, 373, 346, 20 }, { 416, 373, 346, 20 }, { 800, 373, 348, 20 } };

const std::vector<juce::Rectangle<int>> presetsTexts { { 38, 28, 608, 34 },   { 38, 512, 608, 34 },  { 692, 28, 450, 34 },
                                                       { 692, 328, 450, 34 }, { 40, 70, 604, 24 },   { 40, 456, 604, 22 },
                                                       { 694, 72, 446, 182 }, { 694, 372, 446, 276 } };

const int added = addStillPageRows ({
    { "Motion", Editor::pageMotion, prepareMotion, motionTexts, changeMotion },
    { "Matrix", Editor::pageMatrix, prepareMatrix, matrixTexts(), changeMatrix },
    { "Fx", Editor::pageFx, {}, fxTexts, changeFx },
    { "Presets", Editor::pagePresets, {}, presetsTexts, changePresets },
});
} // namespace
