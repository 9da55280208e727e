#pragma once

// The editor's design space and where everything sits in it. The window scales a fixed 1180 x 772 design
// uniformly and centres it; the twelve tabs use the whole design space, everything else the 1180 x 720
// main area whose origin is the design point (0, 52). Bounds here are in those units, never in pixels.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace halvane::editor::layout
{
constexpr int designWidth = 1180;
constexpr int designHeight = 772;
constexpr int headerHeight = 52;
constexpr int minWidth = 885;
constexpr int minHeight = 579;
constexpr int maxWidth = 2360;
constexpr int maxHeight = 1544;
constexpr double aspectRatio = (double) designWidth / (double) designHeight;

// s = min(height / 772, width / 1180).
float guiScale (int width, int height) noexcept;

// The 1180 s x 772 s rectangle centred in the window's bounds.
juce::Rectangle<float> contentBounds (juce::Rectangle<int> localBounds) noexcept;

// Design units to window pixels, and main-area units to window pixels.
juce::AffineTransform guiTransform (juce::Rectangle<int> localBounds) noexcept;
juce::AffineTransform mainGuiTransform (juce::Rectangle<int> localBounds) noexcept;

// Tab i of the twelve, in design units.
juce::Rectangle<int> tabBounds (int index) noexcept;

// The header's performance controls and about button, in main-area units.
inline const juce::Rectangle<int> performanceModeLabel { 668, 5, 156, 24 };
inline const std::array<juce::Rectangle<int>, 4> modeSegments {
    { { 828, 6, 50, 25 }, { 882, 6, 74, 25 }, { 960, 6, 90, 25 }, { 1054, 6, 92, 25 } }
};
inline const juce::Rectangle<int> aboutButton { 1070, 34, 76, 25 };

// The main page, in main-area units.
inline const juce::Rectangle<int> visionCore { 450, 30, 280, 320 };
inline const juce::Rectangle<int> halvaneOrb { 18, 55, 450, 390 };
inline const juce::Rectangle<int> driftOrb { 712, 55, 450, 390 };

// The thirteen small knobs in member order: tone, motion, depth, width, space, air, warmth (an arch on a
// 98-unit pitch), attack, decay, sustain, release (a lower arch), sparkle and reverb flanking it.
inline const std::array<juce::Rectangle<int>, 13> smallKnobs { { { 256, 430, 80, 100 },
                                                                 { 354, 420, 80, 100 },
                                                                 { 452, 410, 80, 100 },
                                                                 { 550, 402, 80, 100 },
                                                                 { 648, 410, 80, 100 },
                                                                 { 746, 420, 80, 100 },
                                                                 { 844, 430, 80, 100 },
                                                                 { 407, 508, 72, 82 },
                                                                 { 505, 500, 72, 82 },
                                                                 { 603, 500, 72, 82 },
                                                                 { 701, 508, 72, 82 },
                                                                 { 799, 514, 72, 82 },
                                                                 { 309, 514, 72, 82 } } };

inline const juce::Rectangle<int> resetButton { 42, 534, 89, 25 };
inline const juce::Rectangle<int> panicButton { 137, 534, 89, 25 };
inline const juce::Rectangle<int> inspireButton { 42, 568, 184, 25 };
inline const juce::Rectangle<int> evolveButton { 42, 601, 184, 25 };
// chorus, ensemble, dimension, reverb
inline const std::array<juce::Rectangle<int>, 4> effectToggles {
    { { 954, 568, 184, 25 }, { 954, 601, 184, 25 }, { 954, 634, 184, 25 }, { 954, 667, 184, 25 } }
};

inline const juce::Rectangle<int> titleLabel { 244, 572, 692, 44 };
inline const juce::Rectangle<int> subtitleLabel { 244, 616, 692, 18 };

// The preset bar hangs from b, the subtitle's bottom edge.
struct PresetBar
{
    juce::Rectangle<int> previous, next, category, preset, favourite, save, load, output;
};

PresetBar presetBar (int b) noexcept;

// Every dedicated page covers the whole main area.
inline const juce::Rectangle<int> pageBounds { 0, 0, designWidth, designHeight - headerHeight };
} // namespace halvane::editor::layout
