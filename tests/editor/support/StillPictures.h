#pragma once

// The pages drawn through their kept still pictures against the same pages drawn directly (every
// StillLayer bypassed): a table of page rows, each rendered at 1x and 2x, with a chord and in silence.
// Each page's file adds its rows once at start-up:
//
//   const int added = addStillPageRows ({ { "Main", Editor::pageMain, {}, { { 268, 653, 108, 11 } },
//                                           [] (OpenEditor& open) { open.editor().outputSlider.setValue (0.3); } } });

#include "editor/support/EditorFixture.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace halvane::test::editor
{
struct StillPageRow
{
    juce::String name;
    HalvaneStrellAudioProcessorEditor::HalvanePage page;

    // Settings the page should show before the sound starts (optional).
    std::function<void (OpenEditor&)> prepare;

    // Text the page paints itself, in main-area units. Labels, buttons and combo boxes are found on
    // their own; no pixel in any text may differ by more than the threshold.
    std::vector<juce::Rectangle<int>> textAreas;

    // A change of values that kept pictures depend on (a knob turned, a switch, a mode). The pictures
    // made before it must follow it (optional).
    std::function<void (OpenEditor&)> change;
};

// Adds rows to the table; returns how many it holds, so a file can add its rows in a static initialiser.
int addStillPageRows (std::vector<StillPageRow> rows);
const std::vector<StillPageRow>& stillPageRows();

enum class StillSound
{
    chord,
    silence
};

// Brings the editor's pictures to rest on the sound: renders blocks and fires every running timer of the
// editor's tree (the editor, the visual, the pages) a few times.
void settleOn (OpenEditor& open, StillSound sound);

// Fires each running juce::Timer among the component and its descendants once.
void fireRunningTimers (juce::Component& root);

// Sets each listed parameter to its value (0..1), in list order.
void setAll (OpenEditor& open, std::initializer_list<std::pair<const char*, float>> values);

// How a picture drawn through the kept pictures compares with the one drawn directly.
struct StillComparison
{
    int differing = 0;                  // pixels off by more than the threshold in any channel
    int total = 0;                      // pixels compared
    int differingInText = 0;            // of those, pixels inside text
    juce::Rectangle<int> firstTextArea; // the first text area with a differing pixel
};

constexpr int stillThreshold = 24;

StillComparison compareStill (const juce::Image& direct, const juce::Image& kept, const std::vector<juce::Rectangle<int>>& textAreas);

// Where text is in the window, in window pixels: the visible labels, buttons and combo boxes, and the
// row's own text areas.
std::vector<juce::Rectangle<int>> textAreasInWindow (HalvaneStrellAudioProcessorEditor& editor, const StillPageRow& row);

// The whole window, children included, as the screen would show it.
// The largest difference in any colour channel between two pictures, within `area`.
int largestChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = { 0, 0, 1 << 20, 1 << 20 });

juce::Image renderWindow (HalvaneStrellAudioProcessorEditor& editor);
juce::Image renderWindowDirectly (HalvaneStrellAudioProcessorEditor& editor);

// Writes the two pictures side by side with their differences (amplified) below, for looking at.
void saveStillComparison (const juce::Image& direct, const juce::Image& kept, const juce::String& name);
} // namespace halvane::test::editor
