/*
 * Derives row rectangles for route records from their index and applies bounds, visibility,
 * transforms and look-and-feel resets to the widgets in bulk. rowLayout() is pure arithmetic, and
 * layout() writes its results into the records. The amount component may be null, so the functions
 * that use it check first.
 */
#include "editor/shell/MatrixRouteControls.h"

namespace halvane::editor
{
// Destroys amount while the record's other widgets still exist; reset() on a null pointer does
// nothing.
MatrixRouteControls::~MatrixRouteControls() { amount.reset(); }

namespace matrixroutes
{
RowLayout rowLayout (int index) noexcept
{
    constexpr int areaTop = 82, areaHeight = 608, rowWidth = 539;
    const auto column = index / 6;
    const auto x = column == 0 ? 32 : 609;

    auto top = areaTop;
    auto remaining = areaHeight;
    RowLayout result;

    // Walks down the column to the wanted row. Index 8 is row 2 of the second column, so y is 82 +
    // 2 x (96 + 6) = 286. Six rows and five gaps take 606 of the 608 units, so neither jmin trims
    // anything with these constants.
    for (int k = 0; k <= index % 6; ++k)
    {
        const auto h = juce::jmin (96, remaining);
        result.row = { x, top, rowWidth, h };
        top += h;
        remaining -= h;

        if (k < 5)
        {
            const auto gap = juce::jmin (6, remaining);
            top += gap;
            remaining -= gap;
        }
    }

    const auto y = result.row.getY();
    const auto inner = juce::jmax (0, result.row.getHeight() - 16);
    result.toggle = { x + 13, y + 8, 46, juce::jmin (inner, 24) };
    result.source = { x + 70, y + 26, 178, 28 };
    result.target = { x + 260, y + 26, 179, 28 };
    // Centres the 58-unit height: a 96-unit row has inner = 80, so amount starts 8 + 11 = 19 below
    // the row's top.
    result.amount = { x + 451, y + 8 + (inner - 58) / 2, 74, 58 };
    return result;
}

void layout (MatrixRouteArray& routes)
{
    for (int i = 0; i < (int) routes.size(); ++i)
    {
        auto& route = routes[(size_t) i];
        const auto rows = rowLayout (i);
        route.bounds = rows.row;
        route.toggle.setBounds (rows.toggle);
        route.source.setBounds (rows.source);
        route.target.setBounds (rows.target);

        if (route.amount != nullptr)
            route.amount->setBounds (rows.amount);
    }
}

void hide (MatrixRouteArray& routes)
{
    for (auto& route : routes)
    {
        route.toggle.setVisible (false);
        route.source.setVisible (false);
        route.target.setVisible (false);

        if (route.amount != nullptr)
            route.amount->setVisible (false);
    }
}

void setTransform (MatrixRouteArray& routes, const juce::AffineTransform& transform)
{
    for (auto& route : routes)
    {
        route.toggle.setTransform (transform);
        route.source.setTransform (transform);
        route.target.setTransform (transform);

        if (route.amount != nullptr)
            route.amount->setTransform (transform);
    }
}

// JUCE components do not own their look-and-feel, so this must run before the object they point to
// is destroyed.
void clearLookAndFeels (MatrixRouteArray& routes)
{
    for (auto& route : routes)
    {
        route.toggle.setLookAndFeel (nullptr);
        route.source.setLookAndFeel (nullptr);
        route.target.setLookAndFeel (nullptr);
    }
}
} // namespace matrixroutes
} // namespace halvane::editor
