#include "editor/render/XPageRaster.h"

#include "editor/render/StillLayer.h"

#include <cmath>
#include <utility>

namespace halvane::editor::xpage::raster
{
namespace
{
// How many ScopedExactLines are alive; message thread only.
int exactLines = 0;

// Beyond this slope the column raster's line sums lose too much to float rounding.
constexpr float steepestLine = 16.0f;
} // namespace

ScopedExactLines::ScopedExactLines() noexcept { ++exactLines; }
ScopedExactLines::~ScopedExactLines() { --exactLines; }

bool strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width, juce::Colour colour)
{
    const auto* canvas = exactLines == 0 ? StillLayer::canvasBeingMade() : nullptr;

    if (canvas == nullptr || canvas->context != &g)
        return false;

    // The slope is judged in device pixels, where the raster samples.
    auto da = a, db = b;
    canvas->transform.transformPoint (da.x, da.y);
    canvas->transform.transformPoint (db.x, db.y);

    if (! (std::abs (db.y - da.y) <= steepestLine * std::abs (db.x - da.x)))
        return false;

    if (da.x > db.x)
        std::swap (a, b);

    const juce::Point<float> points[] { a, b };
    return strokeAcross (g, points, 2, width, colour);
}
} // namespace halvane::editor::xpage::raster
