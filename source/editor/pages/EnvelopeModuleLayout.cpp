/*
 * Splits a page into a two-by-two grid of envelope modules and draws each module's panel and
 * header. layoutModules divides the bounds into four areas, and layoutModule then divides each
 * area into a graph and a row of six knobs. Both hand out space in a fixed order and limit each
 * share to what remains, so a page that is too small yields empty rectangles rather than negative
 * sizes. The drawing functions take an area and keep nothing between calls.
 */
#include "editor/pages/EnvelopeModuleLayout.h"

#include "editor/look/Fonts.h"
#include "editor/pages/ModulePanel.h"

namespace halvane::editor::envlayout
{
namespace
{
juce::Rectangle<int> rect (int x, int y, int w, int h) noexcept { return { x, y, std::max (w, 0), std::max (h, 0) }; }

ModuleLayout layoutModule (juce::Rectangle<int> area) noexcept
{
    ModuleLayout m;
    m.area = area;

    const auto innerX = area.getX() + 10;
    const auto innerY = area.getY() + 10;
    const auto iw = std::max (area.getWidth() - 20, 0);
    const auto ih = std::max (area.getHeight() - 20, 0);
    const auto titleBand = std::min (29, ih);
    // The title band is served first, then the graph, the gap and last the knobs, so the knob row
    // is the first to shrink. An area 300 high leaves 280 inside, which splits into 29, 132, 4 and
    // 115.
    const auto graphBand = std::min (132, ih - titleBand);
    const auto gap = std::min (4, ih - titleBand - graphBand);

    m.graph = rect (innerX + 2, innerY + titleBand + 2, iw - 4, graphBand - 4);

    const auto rowY = innerY + titleBand + graphBand + gap;
    const auto rowHeight = ih - titleBand - graphBand - gap;
    // The 20 is five gaps of 4 px between six knobs. An inner width of 380 gives knobs of 60 that
    // fill it exactly; otherwise the division leaves up to 5 px unused at the right.
    const auto knobWidth = (iw - 20) / 6;

    for (int i = 0; i < 6; ++i)
        m.knobs[(size_t) i] = rect (innerX + i * (knobWidth + 4), rowY, knobWidth, rowHeight);

    return m;
}

// The values are positional and must stay in the order modulepanel::Style takes them.
const modulepanel::Style panelStyle { 0.0f,
                                      13.0f,
                                      0.30f,
                                      0.10f,
                                      juce::Colour (9, 12, 18).withAlpha (0.95f),
                                      0.42,
                                      juce::Colour (14, 17, 25).withAlpha (0.92f),
                                      0.82,
                                      juce::Colour (10, 13, 20).withAlpha (0.96f),
                                      0.30f,
                                      1.2f,
                                      0.06f,
                                      11.0f };

} // namespace

std::array<ModuleLayout, 4> layoutModules (juce::Rectangle<int> bounds) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = std::max (bounds.getWidth() - 36, 0);
    const auto h = std::max (bounds.getHeight() - 36, 0);

    // The second column takes what the first and the gap leave, so an odd pixel goes to it: a
    // width of 813 splits into 400, 12 and 401. The rows below work the same way.
    const auto c1 = std::min ((w - 12) / 2, w);
    const auto gx = std::min (12, w - c1);
    const auto c2 = w - c1 - gx;
    const auto r1 = std::min ((h - 12) / 2, h);
    const auto gy = std::min (12, h - r1);
    const auto r2 = h - r1 - gy;

    // The order is top left, top right, bottom left, bottom right; callers that index the array
    // depend on it.
    return { layoutModule (rect (x + 18, y + 18, c1, r1)), layoutModule (rect (x + 18 + c1 + gx, y + 18, c2, r1)),
             layoutModule (rect (x + 18, y + 18 + r1 + gy, c1, r2)), layoutModule (rect (x + 18 + c1 + gx, y + 18 + r1 + gy, c2, r2)) };
}

void drawModuleBody (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent)
{
    modulepanel::drawBody (g, area, accent, panelStyle);
}

void drawModuleHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                       juce::Colour accent, int titleWidth, int gapAfterTitle)
{
    const auto innerWidth = std::max (area.getWidth() - 24, 0);
    const auto bandHeight = std::min (std::max (area.getHeight(), 0), headerHeight);
    // The subtitle gets the width the title and gap leave and ends 12 px from the right edge. With
    // an area 400 wide at x 0, a title of 120 and a gap of 8, it runs from 140 to 388.
    const auto subtitleX = area.getX() + 12 + titleWidth + gapAfterTitle;

    g.setColour (accent.brighter (0.18f).withAlpha (0.90f));
    g.setFont (makeFont (titleFontHeight));
    g.drawFittedText (title, { area.getX() + 12, area.getY(), titleWidth, bandHeight }, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colours::white.withAlpha (0.40f));
    g.setFont (makeFont (subtitleFontHeight));
    g.drawFittedText (subtitle, { subtitleX, area.getY(), std::max (innerWidth - titleWidth - gapAfterTitle, 0), bandHeight },
                      juce::Justification::centredRight, 1);
}
} // namespace halvane::editor::envlayout
