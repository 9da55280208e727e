// The frame behind the generic pages: module table, taglines, panels, inset boxes, wells and what the
// painter draws on each page, checked as pictures of the drawing code alone.

#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/support/EditorHarness.h"
#include "editor/support/StillPictures.h"
#include "editor/support/XPageInputsForTests.h"

#include <algorithm>

using namespace halvane::test::editor;
using namespace halvane::editor::xpage;

namespace
{
// Every picture starts from this one colour, so a shape that draws nothing compares identical to a
// blank picture. Its blue exceeds its red by only 10, which matters to the outline check further
// down.
const juce::Colour backdrop (12, 15, 22);

// Scale 1.0 makes one page unit one pixel, so the tests can pass page rectangles straight to the
// pixel counters.
juce::Image paint (int w, int h, const std::function<void (juce::Graphics&)>& fn) { return renderWith (w, h, backdrop, 1.0f, fn); }

// Paints one page at the size of the page area alone. The header's 52 rows are not part of it, so
// module bounds need no offset here, unlike in pictures of the whole window.
juce::Image paintPage (int page, const PaintInputs& in)
{
    return paint (1180, 720, [&] (juce::Graphics& g) { paintGenericPage (g, page, in); });
}
} // namespace

TEST (XPagePainter, ModuleTableTitlesBoundsAndColours)
{
    struct Row
    {
        int page;
        const char* title;
        juce::Rectangle<int> bounds;
        juce::Colour colour;
    };

    const juce::Colour oscillator (92, 178, 255), quiet (216, 222, 236);
    // Within a page the rows must stand in the module table's own order, because the loop below
    // walks both in step. The order of the pages themselves does not matter.
    const Row rows[] = {
        { pageEngine, "OSCILLATOR 1", { 22, 24, 561, 329 }, oscillator },
        { pageEngine, "OSCILLATOR 2", { 597, 24, 561, 329 }, oscillator.brighter (0.12f) },
        { pageEngine, "MIX & PWM", { 22, 367, 561, 329 }, { 154, 202, 255 } },
        { pageEngine, "UNISON", { 597, 367, 561, 159 }, quiet },
        { pageEngine, "GLIDE", { 597, 536, 364, 160 }, quiet.brighter (0.1f) },
        { pageEngine, "GAIN", { 971, 536, 187, 160 }, quiet.brighter (0.18f) },
        { pageLayers, "NOISE CORE", { 18, 18, 373, 336 }, { 176, 214, 255 } },
        { pageLayers, "WIND NOISE", { 403, 18, 373, 336 }, { 156, 198, 238 } },
        { pageLayers, "SUB LAYER", { 788, 18, 374, 336 }, { 138, 170, 222 } },
        { pageLayers, "SHIMMER LAYER", { 18, 366, 566, 336 }, { 206, 222, 255 } },
        { pageLayers, "TEXTURE LAYER", { 596, 366, 566, 336 }, { 184, 204, 236 } },
        { pageAura, "AURA WAVETABLE", { 18, 18, 566, 336 }, { 216, 160, 255 } },
        { pageAura, "HARMONIC GLOW", { 596, 18, 566, 336 }, { 224, 198, 255 } },
        { pageAura, "AIR TEXTURE", { 18, 366, 566, 336 }, { 178, 210, 255 } },
        { pageAura, "SPARKLE", { 596, 366, 566, 336 }, { 255, 212, 126 } },
        { pageDrift, "DRIFT CORE", { 18, 18, 566, 336 }, { 178, 116, 255 } },
        { pageDrift, "OSC DRIFT", { 596, 18, 566, 336 }, { 154, 144, 255 } },
        { pageDrift, "VOICE DRIFT", { 18, 366, 566, 336 }, { 202, 184, 238 } },
        { pageDrift, "SPECTRAL DRIFT", { 596, 366, 566, 336 }, { 176, 214, 255 } },
    };

    // One cursor per page number, all starting at 0. Pages run from 1 to 4, so slot 0 stays unused
    // and five slots are enough.
    int index[5] {};

    for (const auto& row : rows)
    {
        const auto modules = modulesForPage (row.page);
        // This must stop the test rather than just record a failure, since the next line reads the
        // table at this index.
        ASSERT_LT (index[row.page], modules.size);
        const auto& module = modules.first[index[row.page]++];
        EXPECT_STREQ (module.title, row.title);
        EXPECT_EQ (module.bounds(), row.bounds) << row.title;
        EXPECT_EQ (module.panelColour(), row.colour) << row.title;
        // Compares addresses, not contents: the lookup has to return the table's own entry, so a
        // caller may hold the pointer and never sees a copy.
        EXPECT_EQ (findModule (row.page, row.title), &module);
    }

    // The loop shows that the table holds at least the listed rows. A cursor equal to the size
    // shows that nothing follows them, so a module added to one of these pages needs a row above.
    EXPECT_EQ (index[pageEngine], modulesForPage (pageEngine).size);
    EXPECT_EQ (index[pageDrift], modulesForPage (pageDrift).size);

    // Page numbers outside 1 to 4 give an empty range instead of failing, which lets callers loop
    // over the modules of whatever page is showing.
    for (const auto page : { 0, 5, 9, 10, 11 })
        EXPECT_TRUE (modulesForPage (page).isEmpty()) << page;

    // The title exists, but on the Engine page. The lookup is confined to the page it is given and
    // answers null when that page lacks the title.
    EXPECT_EQ (findModule (pageLayers, "UNISON"), nullptr);
}

TEST (XPagePainter, Taglines)
{
    // The last four rows pin the fallback: titles without a line of their own, a known title in
    // lower case and an empty title all get the general text, so matching is case-sensitive.
    const std::pair<const char*, const char*> cases[] = {
        { "OSCILLATOR 1", "WAVE / PITCH / CHARACTER" },
        { "OSCILLATOR 2", "WAVE / PITCH / CHARACTER" },
        { "MIX & PWM", "BLEND / PWM" },
        { "UNISON", "VOICES / WIDTH / PHASE" },
        { "GLIDE", "PORTAMENTO / RESPONSE" },
        { "GAIN", "OUTPUT / DRIVE" },
        { "DRIFT CORE", "INTERNAL MOVEMENT LAYERS" },
        { "OSC DRIFT", "OSCILLATOR INSTABILITY" },
        { "VOICE DRIFT", "VOICE SPREAD / PHASE LIFE" },
        { "SPECTRAL DRIFT", "FILTER / AIR / HARMONIC MOTION" },
        { "NOISE CORE", "Halvane Strell X deep control module" },
        { "SPARKLE", "Halvane Strell X deep control module" },
        { "oscillator 1", "Halvane Strell X deep control module" },
        { "", "Halvane Strell X deep control module" },
    };

    for (const auto& [title, tagline] : cases)
        EXPECT_EQ (getXModuleTagline (title), tagline) << title;
}

TEST (XPagePainter, EmptyShapesDrawNothingAndWellsSkipSmallModules)
{
    const auto blank = paint (200, 200, [] (juce::Graphics&) {});
    const juce::Colour c (92, 178, 255);

    // Zero width here and zero height in the next check: either one alone must suppress the whole
    // shape, including the title or caption that was passed in.
    EXPECT_TRUE (imagesIdentical (paint (200, 200,
                                         [&] (juce::Graphics& g) {
                                             drawXModulePanel (g, { 10, 10, 0, 80 }, "T", "t", c);
                                         }),
                                  blank));
    EXPECT_TRUE (imagesIdentical (paint (200, 200, [&] (juce::Graphics& g) { drawXInsetBox (g, { 10, 10, 80, 0 }, "C", c); }), blank));

    // A narrow panel still has its frame.
    EXPECT_FALSE (imagesIdentical (paint (200, 200,
                                          [&] (juce::Graphics& g) {
                                              drawXModulePanel (g, { 10, 10, 20, 80 }, "", "", c);
                                          }),
                                   blank));

    // The well: 534 x 120 in the pages' modules; nothing at 32 wide or 63 high.
    EXPECT_EQ (visualScreenBounds ({ 18, 18, 566, 336 }), juce::Rectangle<float> (34.0f, 67.0f, 534.0f, 120.0f));
    // The well is inset 16 units on both sides, so 566 gives 534, 33 gives 1 and 32 leaves
    // nothing.
    EXPECT_TRUE (visualScreenBounds ({ 0, 0, 32, 336 }).isEmpty());
    EXPECT_EQ (visualScreenBounds ({ 0, 0, 33, 336 }).getWidth(), 1.0f);
    // Height starts at 1 for a module 64 high and has reached its 120 in the pages' 336-high
    // modules. One unit less than 64 must give an empty rectangle, not a negative height.
    EXPECT_TRUE (visualScreenBounds ({ 0, 0, 300, 63 }).isEmpty());
    EXPECT_EQ (visualScreenBounds ({ 0, 0, 300, 64 }).getHeight(), 1.0f);

    // Starts out non-empty so that the check below can only pass if the call really handed back an
    // empty rectangle.
    juce::Rectangle<float> returned (1.0f, 1.0f, 1.0f, 1.0f);
    // The module is amply wide and one unit too low, so height alone decides. Callers can test the
    // returned rectangle to learn whether there is a well to draw in.
    const auto none = paint (200, 200, [&] (juce::Graphics& g) { returned = drawXVisualScreen (g, {}, { 0, 0, 200, 63 }, c); });
    EXPECT_TRUE (returned.isEmpty());
    EXPECT_TRUE (imagesIdentical (none, blank));
}

TEST (XPagePainter, PanelHeaderAndInsetCaption)
{
    const juce::Colour c (92, 178, 255);
    const auto panel = paint (400, 200,
                              [&] (juce::Graphics& g) {
                                  drawXModulePanel (g, { 10, 10, 380, 180 }, "OSCILLATOR 1", "WAVE / PITCH / CHARACTER", c);
                              });
    savePicture (panel, "xpage-panel");

    // Title on the left half of the header, tagline on the right half, nothing written below the divider.
    EXPECT_GT (countBrightPixels (panel, { 22, 12, 178, 20 }), 30);
    // The panel spans x 10 to 390, so its middle is 200. The title's region ends exactly there and
    // the tagline's begins there, which means neither text can satisfy the other's count.
    EXPECT_GT (countBrightPixels (panel, { 200, 12, 178, 20 }), 30);
    EXPECT_EQ (countBrightPixels (panel, { 20, 50, 360, 120 }), 0);

    // The outline takes the panel colour.
    const auto outline = averageColour (panel, { 10, 60, 2, 60 });
    // The bare backdrop has a blue-over-red difference of 10 and would fail this margin of 20, so
    // the check needs the panel's blue to show in the two outermost columns.
    EXPECT_GT (outline.getBlue(), outline.getRed() + 20);

    const auto withCaption = paint (200, 100, [&] (juce::Graphics& g) { drawXInsetBox (g, { 5, 5, 190, 90 }, "OSC1 PWM", c); });
    const auto without = paint (200, 100, [&] (juce::Graphics& g) { drawXInsetBox (g, { 5, 5, 190, 90 }, {}, c); });
    EXPECT_GT (countBrightPixels (withCaption, { 10, 5, 100, 18 }, 0.3f), 10);
    EXPECT_EQ (countBrightPixels (without, { 10, 5, 100, 18 }, 0.3f), 0);
    // From y 30 down to the box's bottom edge at 95 the two pictures must match exactly: a caption
    // may change the strip at the top but not the box's body or its lower outline.
    EXPECT_EQ (countDifferentPixels (withCaption, without, { 5, 30, 190, 65 }, 0), 0);
}

TEST (XPagePainter, EachPageDrawsBackgroundPanelsAndOnlyItsOwnVisuals)
{
    // Activity 0.6 and a clock of 12, so the visuals are painted in a sounding state rather than
    // at rest.
    const auto in = XPageParameters().inputs (0.6f, 12.0f);
    const auto background = paint (1180, 720, [] (juce::Graphics& g) { paintBackground (g); });

    // Only pages 1-4 have a frame.
    const auto nothing = paint (1180, 720, [] (juce::Graphics&) {});

    // Other page numbers must leave even the background undrawn, hence the comparison with an
    // untouched picture instead of with the background.
    for (const auto page : { 0, 5, 8, 11 })
        EXPECT_TRUE (imagesIdentical (paintPage (page, in), nothing)) << page;

    for (const auto page : { pageEngine, pageLayers, pageAura, pageDrift })
    {
        // Background and panels without visuals. Comparing the whole page with this isolates what
        // the visuals add.
        const auto panels = paint (1180, 720,
                                   [&] (juce::Graphics& g)
                                   {
                                       paintBackground (g);
                                       paintPanels (g, page);
                                   });
        const auto whole = paintPage (page, in);

        // Every panel stands out from the background, and visuals only add to it inside the modules.
        for (const auto& module : modulesForPage (page))
        {
            // Trims the rim at the sides and the header and its mirror at the bottom, leaving the
            // panel's body. For a 566 x 336 module that is 558 x 276, so more than 77004 pixels
            // must differ from the background.
            const auto inside = module.bounds().reduced (4, 30);
            EXPECT_GT (countDifferentPixels (panels, background, inside, 4), inside.getWidth() * inside.getHeight() / 2) << module.title;
        }

        // The highest modules start at y 18, so these top 14 rows lie outside all of them and no
        // visual may touch them.
        EXPECT_EQ (countDifferentPixels (whole, panels, { 0, 0, 1180, 14 }, 0), 0);

        // The Aura page has no visual.
        EXPECT_EQ (imagesIdentical (whole, panels), page == pageAura) << page;
    }
}

TEST (XPagePainter, EnginePwmAreaGeometry)
{
    const auto* mix = findModule (pageEngine, "MIX & PWM");
    ASSERT_NE (mix, nullptr);
    const auto chips = layout::pwmChips (mix->bounds());

    // Columns 257 and 258 wide with a 14-unit gap; each chip centred in its column; boxes below the chips.
    EXPECT_EQ (chips.boxes[0].getWidth(), 257);
    EXPECT_EQ (chips.boxes[1].getWidth(), 258);
    EXPECT_EQ (chips.boxes[1].getX() - chips.boxes[0].getRight(), 14);

    for (int side = 0; side < 2; ++side)
    {
        // The tolerance of one unit covers the integer centre of an odd width: box 0 is centred at
        // 166.5, but its integer centre is 166.
        EXPECT_NEAR (chips.chips[side].getCentreX(), (float) chips.boxes[side].getCentreX(), 1.0f);
        EXPECT_GE ((float) chips.boxes[side].getY(), chips.chips[side].getBottom());
        EXPECT_TRUE (mix->bounds().toFloat().contains (chips.chips[side]));
    }
}

// The timer repaints only the live areas: whatever the activity, clock, LFOs or any parameter's value, a
// page must not change a pixel outside them, or the window would keep stale pictures between ticks.
TEST (XPagePainter, PicturesChangeOnlyInsideTheLiveAreas)
{
    // The resting picture, with no activity and the clock at 0. The lively inputs below differ
    // from it in all the ways the painter can be fed, so whatever reacts shows up in the
    // comparison.
    auto quiet = XPageParameters().inputs (0.0f, 0.0f);

    PaintInputs lively;
    // Ignores both the id and the fallback, so every parameter a visual asks for reads 0.93. A
    // parameter that a visual starts to read later is covered without a change here.
    lively.parameter = [] (const char*, float) { return 0.93f; };
    lively.activity = 0.9f;
    lively.phase = 37.5f;

    for (int i = 0; i < 2; ++i)
    {
        // Opposite signs push the two LFOs to different sides, so a picture following either one
        // moves away from its rest.
        lively.lfo.output[i] = i == 0 ? 0.8f : -0.7f;
        lively.lfo.effectiveDepth[i] = 1.0f;
        lively.lfo.active[i] = true;
    }

    // Engine has two oscillator previews and two PWM chips, Layers one field for each of its five
    // modules, Drift one well for each of its four. Aura has nothing that moves.
    for (const auto& [page, areaCount] : { std::pair { pageEngine, 4 }, { pageLayers, 5 }, { pageAura, 0 }, { pageDrift, 4 } })
    {
        const auto areas = liveAreas (page);
        ASSERT_EQ ((int) areas.size(), areaCount) << page;

        const auto a = paintPage (page, quiet);
        const auto b = paintPage (page, lively);
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int outside = 0, inside = 0;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                if (da.getPixelColour (x, y) == db.getPixelColour (x, y))
                    continue;

                // Areas are float rectangles and may end between pixels, so a pixel belongs to an
                // area if its centre does. Testing its corner would misjudge the pixels along
                // fractional edges.
                const auto point = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f);
                const auto inArea = std::any_of (areas.begin(), areas.end(), [point] (const auto& r) { return r.contains (point); });
                ++(inArea ? inside : outside);
            }
        }

        EXPECT_EQ (outside, 0) << page;
        // Guards the check above against passing for nothing: where a page has live areas, the two
        // inputs must really have produced different pictures inside them.
        EXPECT_EQ (inside > 0, areaCount > 0) << page;
    }
}

TEST (XPagePainter, TheFrameInOnePassGivesThePixelsOfBackgroundThenPanels)
{
    // Whole-number shifts and scales keep edges on pixel boundaries. The last placement puts them
    // between pixels, where blending a partly covered pixel twice or in another order would show.
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x", {} },
        { "1x below a header", juce::AffineTransform::translation (0.0f, 52.0f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
    };

    for (const auto page : { pageEngine, pageLayers, pageAura, pageDrift })
        for (const auto& p : placements)
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                SCOPED_TRACE (juce::String ("page ") + juce::String (page) + ", " + p.what
                              + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
                const auto draw = [&] (const std::function<void (juce::Graphics&)>& paintFrame)
                {
                    // Starts cleared, so in ARGB the frame blends over transparent pixels and in
                    // RGB over black. At 2x the page is 2360 wide and the image cuts it off at
                    // 1800, which puts the right edge through the drawing.
                    juce::Image image (format, 1800, 1600, true);
                    juce::Graphics g (image);
                    g.addTransform (p.transform);
                    paintFrame (g);
                    return image;
                };

                const auto inTurn = draw (
                    [page] (juce::Graphics& g)
                    {
                        paintBackground (g);
                        paintPanels (g, page);
                    });

                // The tolerance is 0: the single pass may replace the two separate ones only if
                // not one channel of one pixel differs.
                EXPECT_EQ (largestChannelDifference (inTurn, draw ([page] (juce::Graphics& g) { paintBackgroundAndPanels (g, page); })), 0);
            }
}

TEST (XPagePainter, ModuleRimsGiveJucesPixelsByteForByte)
{
    // The modules' rims and the inset boxes', drawn plainly by JUCE (bypass) and through the one-row edge
    // table, over a gradient so that each row blends over pixels of its own, under the window's scales and
    // clips that cut through their sides.
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x below a header", juce::AffineTransform::translation (0.0f, 52.0f) },
        { "2x", juce::AffineTransform::scale (2.0f).translated (0.0f, 104.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
    };

    // Two separate rectangles, so the clip is a real region and not a single box. Rows 200 to 300
    // cross both of them, with a gap between x 700 and 900.
    juce::RectangleList<int> pieces (juce::Rectangle<int> (0, 0, 700, 300));
    pieces.add ({ 900, 200, 500, 900 });

    const struct
    {
        const char* what;
        juce::RectangleList<int> clip;
    } clips[] = {
        { "everything", juce::Rectangle<int> (0, 0, 2400, 1600) },
        { "a band across the sides", juce::Rectangle<int> (0, 333, 2400, 41) },
        { "two rectangles", pieces },
    };

    const auto paintRims = [] (int page, juce::Graphics& g)
    {
        // The gradient runs from top to bottom, so a row wrongly copied from its neighbour would
        // blend over the wrong colour and be caught. A flat fill would hide that.
        g.setGradientFill (juce::ColourGradient (juce::Colour (40, 20, 60), 0.0f, 0.0f, juce::Colour (10, 60, 50), 0.0f, 720.0f, false));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1180.0f, 720.0f));

        for (const auto& module : modulesForPage (page))
            drawXModuleDecorations (g, module.bounds(), module.title, getXModuleTagline (module.title), module.panelColour());

        if (page == pageEngine)
            for (const auto& box : layout::pwmChips (findModule (pageEngine, "MIX & PWM")->bounds()).boxes)
                drawXInsetBox (g, box, "OSC1 PWM", juce::Colour (154, 202, 255));
    };

    // Aura is left out because its four modules have the same bounds as Drift's and would repeat
    // the same rims.
    for (const auto page : { pageEngine, pageLayers, pageDrift })
        for (const auto& p : placements)
            for (const auto& c : clips)
                for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
                {
                    SCOPED_TRACE (juce::String ("page ") + juce::String (page) + ", " + p.what + ", " + c.what
                                  + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
                    const auto draw = [&] (bool plainly)
                    {
                        // Has to be in place before any drawing and lasts until this call returns,
                        // so the plain picture's bypass does not reach into the other one.
                        const halvane::editor::StillLayer::ScopedBypass bypass (plainly);
                        // Large enough for the biggest placement: at 2x the page is 2360 wide and
                        // ends at 1440 + 104 = 1544 rows.
                        juce::Image image (format, 2400, 1600, true);
                        juce::Graphics g (image);
                        // The clip is set before the transform, so its rectangles are in image
                        // pixels. The band at rows 333 to 374 therefore crosses the sides of the
                        // upper modules in each placement instead of scaling along with them.
                        g.reduceClipRegion (c.clip);
                        g.addTransform (p.transform);
                        paintRims (page, g);
                        return image;
                    };

                    EXPECT_EQ (largestChannelDifference (draw (true), draw (false)), 0);
                }
}
