#pragma once

// Twelve route records kept by the editor for their row rectangles: the Matrix page paints and edits the
// routes itself, so these widgets are never added to a window, filled, bound or shown.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace halvane::editor
{
struct MatrixRouteControls
{
    MatrixRouteControls() = default;
    ~MatrixRouteControls();

    juce::Rectangle<int> bounds; // the route's row in main-area units
    juce::TextButton toggle;
    juce::ComboBox source;
    juce::ComboBox target;
    std::unique_ptr<juce::Component> amount; // never created by the editor
    juce::Colour accent { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE (MatrixRouteControls)
};

using MatrixRouteArray = std::array<MatrixRouteControls, 12>;

namespace matrixroutes
{
struct RowLayout
{
    juce::Rectangle<int> row, toggle, source, target, amount;
};

// Record i's row: two columns of six (records 0-5 at x 32, 6-11 at x 609), 539 x 96 rows from y 82
// with gaps of 6.
RowLayout rowLayout (int index) noexcept;

void layout (MatrixRouteArray& routes);
void hide (MatrixRouteArray& routes);
void setTransform (MatrixRouteArray& routes, const juce::AffineTransform& transform);
void clearLookAndFeels (MatrixRouteArray& routes);
} // namespace matrixroutes
} // namespace halvane::editor
