#include "editor/render/SoftwareTargetWide.h"
#include "editor/pages/WindowStillPart.h"
#include "editor/shell/EditorBackdrop.h"
#include "editor/support/EditorFixture.h"
#include "editor/support/StillPictures.h"

#include <cstdio>
#include <cstring>
#include <map>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace backdrop = halvane::editor::backdrop;

namespace
{
const auto black = juce::Colours::black;

// The editor's own paint alone, without its children: what lies behind the widgets.
juce::Image paintOnly (Editor& e)
{
    return renderWith (e.getWidth(), e.getHeight(), black, 1.0f, [&e] (juce::Graphics& g) { e.paint (g); });
}

// A main-area rectangle in window pixels at the design size.
juce::Rectangle<int> inWindow (int x, int y, int w, int h) { return { x, y + 52, w, h }; }
} // namespace

TEST (EditorPaint, OutputTextsAndPointer)
{
    struct Case
    {
        double value;
        const char* text;
    };

    const Case cases[] = {
        { 0.0, "MUTE" },           { 0.0000005, "MUTE" }, { 1.0, "3.0 dB" },
        { 12.0 / 13.0, "0.0 dB" }, { 0.923, "0.0 dB" },   { 11.0 / 13.0, "-3.0 dB" },
        { 0.846, "-3.0 dB" },      { 0.5, "-16.5 dB" },   { 0.001, "-36.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (backdrop::outputLevelText (c.value), c.text) << c.value;

    EXPECT_FLOAT_EQ (backdrop::outputPointerAngle (0.0), 132.0f);
    EXPECT_FLOAT_EQ (backdrop::outputPointerAngle (1.0), 408.0f);
    EXPECT_FLOAT_EQ (backdrop::meterWidth (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (backdrop::meterWidth (0.5f), 39.0f);
    EXPECT_FLOAT_EQ (backdrop::meterWidth (3.0f), 78.0f);
}

TEST (EditorPaint, LobesAreOneClosedShapeAroundTheOrbsAndTheVisual)
{
    const auto& path = backdrop::lobesPath();
    EXPECT_EQ (path.getBounds().toNearestInt(), juce::Rectangle<int> (93, 50, 994, 350));

    // Inside the two outer lobes and the middle one; outside between their waists and below.
    EXPECT_TRUE (path.contains (243.0f, 250.0f));
    EXPECT_TRUE (path.contains (937.0f, 250.0f));
    EXPECT_TRUE (path.contains (590.0f, 120.0f));
    EXPECT_FALSE (path.contains (420.0f, 100.0f));
    EXPECT_FALSE (path.contains (590.0f, 380.0f));
}

TEST (EditorPaint, MainPageBackdropRegions)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.renderUntilSilent();

    const auto image = paintOnly (e);
    savePicture (image, "editor-backdrop-main");

    // Background: the window gradient's start colour in the top-left corner.
    EXPECT_TRUE (colourNear (image.getPixelAt (1, 1), juce::Colour (8, 13, 24), 3));

    // Header: lighter than the background beside it, with its outline across the top.
    const auto header = averageColour (image, { 400, 20, 200, 20 });
    const auto beside = averageColour (image, { 400, 62, 200, 4 });
    EXPECT_GT (header.getBrightness(), beside.getBrightness());
    EXPECT_GT (header.getBlue(), header.getRed());

    // Lobes: the middle lobe's fill is lighter than the background above and below the shape.
    const auto lobe = averageColour (image, inWindow (560, 70, 60, 20));
    const auto aboveLobes = averageColour (image, inWindow (560, 20, 60, 20));
    const auto belowLobes = averageColour (image, inWindow (560, 420, 60, 20));
    EXPECT_GT (lobe.getBrightness(), aboveLobes.getBrightness() + 0.03f);
    EXPECT_GT (lobe.getBrightness(), belowLobes.getBrightness() + 0.03f);

    // Preset bar panel: its captions are drawn, and the panel stands out from what lies below it.
    EXPECT_GT (countBrightPixels (image, inWindow (268, 653, 108, 11), 0.25f), 10) << "CATEGORY";
    EXPECT_GT (countBrightPixels (image, inWindow (386, 653, 200, 11), 0.25f), 10) << "PRESET";
    EXPECT_EQ (countBrightPixels (image, inWindow (440, 666, 100, 10), 0.25f), 0) << "nothing else in the slot";

    // Output dial: texts above the meter, a dark meter at silence, a pointer to the right at -3 dB.
    EXPECT_GT (countBrightPixels (image, inWindow (846, 635, 70, 14), 0.4f), 20) << "OUTPUT";
    EXPECT_GT (countBrightPixels (image, inWindow (876, 635, 58, 14), 0.3f), 20) << "-3.0 dB";
    EXPECT_EQ (countBrightPixels (image, inWindow (851, 660, 78, 8), 0.2f), 0) << "meter at silence";
    EXPECT_GT (countBrightPixels (image, inWindow (818, 664, 8, 6), 0.6f), 4) << "pointer at 5 degrees";
    EXPECT_EQ (countBrightPixels (image, inWindow (790, 670, 10, 10), 0.6f), 0) << "no pointer to the lower left";

    // The dB text follows the output value: MUTE is a different picture in that box.
    e.outputSlider.setValue (0.0, juce::sendNotificationSync);
    const auto muted = paintOnly (e);
    EXPECT_GT (countDifferentPixels (image, muted, inWindow (876, 635, 58, 14)), 20);
    EXPECT_GT (countDifferentPixels (image, muted, inWindow (790, 650, 40, 40)), 10) << "the pointer moved";

    // A sounding chord lights the meter from the left.
    e.outputSlider.setValue (11.0 / 13.0, juce::sendNotificationSync);
    open.live.playChord ({ 48, 55, 60, 64 }, 60, 127);
    const auto playing = paintOnly (e);
    savePicture (playing, "editor-backdrop-playing");
    const auto level = open.processor().getGuiOutputActivity();
    ASSERT_GT (level, 0.05f);
    const auto lit = juce::jlimit (1, 6, (int) (78.0f * level) - 2);
    const auto bar = averageColour (playing, inWindow (852, 661, lit, 6));
    EXPECT_GT (bar.getBlue(), 120);
    EXPECT_GT (bar.getRed(), 80);
}

TEST (EditorPaint, BackgroundWrittenAsPixelsMatchesTheGradientFill)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> window;
        float scale;
        bool written;
        juce::Rectangle<int> leaveOut; // image pixels that must keep what they held
    };

    // The window's sizes at its limits and in between, at the scales of displays and of the 2x window;
    // pixels left out for a page painted over them, their edges on odd pixels and at the image's edges.
    const Case cases[] = {
        { "design size", { 0, 0, 1180, 772 }, 1.0f, true, {} },
        { "smallest", { 0, 0, 885, 579 }, 1.0f, true, {} },
        { "largest", { 0, 0, 2360, 1544 }, 1.0f, true, {} },
        { "design size on a 2x display", { 0, 0, 1180, 772 }, 2.0f, true, {} },
        { "1.5x display", { 0, 0, 900, 600 }, 1.5f, true, {} },
        { "1.25x display, edges between pixels", { 0, 0, 901, 601 }, 1.25f, false, {} },
        { "a page's area left out", { 0, 0, 1180, 772 }, 1.0f, true, { 0, 52, 1180, 720 } },
        { "left out on odd pixels at 2x", { 0, 0, 1180, 772 }, 2.0f, true, { 49, 101, 301, 203 } },
        { "left out up to the right and bottom edges", { 0, 0, 901, 600 }, 1.0f, true, { 777, 555, 200, 100 } },
        { "left out one pixel wide", { 0, 0, 885, 579 }, 1.0f, true, { 3, 0, 1, 579 } },
        { "everything left out", { 0, 0, 885, 579 }, 1.0f, true, { -5, -5, 900, 600 } },
    };

    const auto marker = juce::Colour (255, 0, 255);

    // The window's picture takes the format of the image it is drawn into: three-byte and four-byte pixels.
    for (const auto& c : cases)
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            SCOPED_TRACE (juce::String (c.what) + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
            const auto toPixels = juce::AffineTransform::scale (c.scale);
            const auto pixels = c.window.toFloat().transformedBy (toPixels).getSmallestIntegerContainer();

            juce::Image painted (format, pixels.getWidth(), pixels.getHeight(), true);
            {
                juce::Graphics g (painted);
                g.addTransform (toPixels);
                backdrop::paintBackground (g, c.window);
            }

            juce::Image written (format, pixels.getWidth(), pixels.getHeight(), true);
            written.clear (written.getBounds(), marker);
            ASSERT_EQ (backdrop::writeBackgroundPixels (written, toPixels, c.window, c.leaveOut), c.written);

            if (! c.written)
                continue;

            const PixelReader writtenPixels (written), paintedPixels (painted);
            int wrong = 0;

            for (int y = 0; y < written.getHeight(); ++y)
                for (int x = 0; x < written.getWidth(); ++x)
                    if (writtenPixels (x, y) != (c.leaveOut.contains (x, y) ? marker : paintedPixels (x, y)))
                        ++wrong;

            EXPECT_EQ (wrong, 0);
        }
}

TEST (EditorPaint, BackgroundWrittenEightAtATimeMatchesOneAtATime)
{
    if (! halvane::editor::softwaretarget::wideBlends())
        GTEST_SKIP() << "no AVX2 here";

    struct Case
    {
        const char* what;
        juce::Rectangle<int> window;
        float scale;
        juce::Rectangle<int> leaveOut;
    };

    // Rows whose inner runs end at every remainder of eight; runs cut short by a page left out; the
    // gradient's steps at the scales the window is drawn at.
    const Case cases[] = {
        { "design size", { 0, 0, 1180, 772 }, 1.0f, {} },
        { "2x", { 0, 0, 1180, 772 }, 2.0f, {} },
        { "1.5x", { 0, 0, 900, 600 }, 1.5f, {} },
        { "widths off eight", { 0, 0, 887, 581 }, 1.0f, {} },
        { "runs cut at odd pixels", { 0, 0, 1180, 772 }, 1.0f, { 13, 40, 1101, 700 } },
        { "short runs either side", { 0, 0, 885, 579 }, 1.0f, { 7, 0, 870, 579 } },
        { "a small window: several entries a pixel", { 0, 0, 120, 80 }, 1.0f, {} },
    };

    for (const auto& c : cases)
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            SCOPED_TRACE (juce::String (c.what) + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
            const auto toPixels = juce::AffineTransform::scale (c.scale);
            const auto pixels = c.window.toFloat().transformedBy (toPixels).getSmallestIntegerContainer();

            const auto write = [&] (bool wide)
            {
                juce::Image image (format, pixels.getWidth(), pixels.getHeight(), true);
                image.clear (image.getBounds(), juce::Colour (255, 0, 255));
                const auto previous = halvane::editor::softwaretarget::allowWideBlends (wide);
                const auto written = backdrop::writeBackgroundPixels (image, toPixels, c.window, c.leaveOut);
                halvane::editor::softwaretarget::allowWideBlends (previous);
                EXPECT_TRUE (written);
                return image;
            };

            const auto one = write (false), eight = write (true);
            const juce::Image::BitmapData a (one, juce::Image::BitmapData::readOnly), b (eight, juce::Image::BitmapData::readOnly);
            int rowsDiffering = 0;

            for (int y = 0; y < a.height; ++y)
                rowsDiffering += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)) != 0 ? 1 : 0;

            EXPECT_EQ (rowsDiffering, 0);
        }
}

TEST (EditorPaint, DialMeterAndTextsNeedTheOutputSlidersSize)
{
    OpenEditor open;
    auto& e = open.editor();
    const auto full = paintOnly (e);

    e.outputSlider.setBounds (784, 642, 0, 52);
    const auto without = paintOnly (e);

    EXPECT_GT (countDifferentPixels (full, without, inWindow (784, 620, 160, 80)), 100);
    EXPECT_EQ (countDifferentPixels (full, without, inWindow (177, 645, 570, 46)), 0) << "the preset panel stays";
    EXPECT_EQ (countDifferentPixels (full, without, inWindow (0, 0, 1180, 600)), 0) << "the lobes stay";
}

TEST (EditorPaint, OtherPagesGetTheBackgroundAndHeaderOnly)
{
    OpenEditor open;
    auto& e = open.editor();

    const auto backgroundAndHeader = [&e] (juce::Graphics& g)
    {
        backdrop::paintBackground (g, e.getLocalBounds());
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (e.getGuiTransform());
        backdrop::paintHeader (g);
    };

    const auto expected = renderWith (1180, 772, black, 1.0f, backgroundAndHeader);

    // A page that hands its still part to the window has it painted by the window, under the page.
    const auto withStillPartOf = [&] (juce::Component& page)
    {
        return renderWith (1180, 772, black, 1.0f,
                           [&] (juce::Graphics& g)
                           {
                               backgroundAndHeader (g);
                               g.addTransform (
                                   juce::AffineTransform::translation (page.getPosition().toFloat()).followedBy (page.getTransform()));
                               g.reduceClipRegion (page.getLocalBounds());
                               dynamic_cast<halvane::editor::WindowStillPart&> (page).paintWindowStill (g);
                           });
    };

    const std::map<int, juce::Component*> pagesWithStillParts {
        { Editor::pageEnv, &e.envelopePage },   { Editor::pageFilter, &e.filterPage },
        { Editor::pageMotion, &e.lfoPage },     { Editor::pageMotionEnv, &e.motionEnvelopePage },
        { Editor::pageFx, &e.fxPage },          { Editor::pageMatrix, &e.matrixPage },
        { Editor::pagePresets, &e.presetsPage }
    };

    for (int page = Editor::pageEnv; page < Editor::numPages; ++page)
    {
        e.switchToPage ((Editor::HalvanePage) page);
        const auto withPart = pagesWithStillParts.find (page);
        const auto want = withPart != pagesWithStillParts.end() ? withStillPartOf (*withPart->second) : expected;
        EXPECT_TRUE (imagesIdentical (paintOnly (e), want)) << Editor::getPageName ((Editor::HalvanePage) page);
    }

    // The generic pages draw their frame over the main area; the header stays.
    e.switchToPage (Editor::pageEngine);
    const auto engine = paintOnly (e);
    EXPECT_EQ (countDifferentPixels (engine, expected, { 0, 0, 1180, 52 }), 0);
}

// The window keeps a page's still part in its own picture; the page painted alone, over the same
// ground, draws that part itself. Both give the same page, controls and read-outs included.
TEST (EditorPaint, APageLooksTheSameWhetherTheWindowKeepsItsStillPartOrNot)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.setParameter ("matrix1Enabled", 1.0f);
    open.live.setParameter ("matrix8Enabled", 1.0f);

    const std::pair<Editor::HalvanePage, juce::Component*> pages[] = {
        { Editor::pageEnv, &e.envelopePage },   { Editor::pageFilter, &e.filterPage },
        { Editor::pageMotion, &e.lfoPage },     { Editor::pageMotionEnv, &e.motionEnvelopePage },
        { Editor::pageFx, &e.fxPage },          { Editor::pageMatrix, &e.matrixPage },
        { Editor::pagePresets, &e.presetsPage }
    };

    juce::Rectangle<int> grip;

    for (auto* child : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            grip = child->getBounds();

    ASSERT_FALSE (grip.isEmpty());

    for (const auto scale : { 1.0f, 2.0f })
        for (const auto& [id, page] : pages)
        {
            e.switchToPage (id);
            fireRunningTimers (e);
            auto& part = dynamic_cast<halvane::editor::WindowStillPart&> (*page);

            const auto inWindow = renderWith (1180, 772, black, scale, [&e] (juce::Graphics& g) { e.paintEntireComponent (g, true); });
            ASSERT_TRUE (part.isKeptByWindow());

            const auto alone = renderWith (
                1180, 772, black, scale,
                [&e, &part, page = page] (juce::Graphics& g)
                {
                    backdrop::paintBackground (g, e.getLocalBounds());
                    {
                        const juce::Graphics::ScopedSaveState state (g);
                        g.addTransform (e.getGuiTransform());
                        backdrop::paintHeader (g);
                    }
                    part.setKeptByWindow (false);
                    g.addTransform (juce::AffineTransform::translation (page->getPosition().toFloat()).followedBy (page->getTransform()));
                    page->paintEntireComponent (g, true);
                });
            part.setKeptByWindow (true);

            const auto area = (page->getBoundsInParent().toFloat() * scale).getSmallestIntegerContainer();
            // The window's resize grip lies over the page's corner and is not the page's. Alone, the envelope
            // pages keep each panel as a picture of its own, which rounds a level or two, at most an edge
            // pixel more.
            const auto different =
                countDifferentPixels (inWindow, alone, area, 2) - countDifferentPixels (inWindow, alone, grip * scale, 2);
            EXPECT_LE (different, 2) << Editor::getPageName (id) << " at " << scale << "x";
        }
}

TEST (EditorPaint, ParameterReadsFallBackOnlyForMissingIds)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.setParameter ("tone", 0.25f);

    EXPECT_FLOAT_EQ (e.getParameterNormalisedValue ("tone", 0.9f), 0.25f);

    // Read again after a change: the parameter is kept, not its value.
    open.live.setParameter ("tone", 0.75f);
    EXPECT_FLOAT_EQ (e.getParameterNormalisedValue ("tone", 0.9f), 0.75f);

    EXPECT_FLOAT_EQ (e.getParameterNormalisedValue ("noSuchParameter", 0.9f), 0.9f);
    EXPECT_FLOAT_EQ (e.getParameterNormalisedValue ("noSuchParameter", -3.0f), -3.0f);

    const auto v = e.getParameterNormalisedValue ("filter1Cutoff", 42.0f);
    EXPECT_GE (v, 0.0f);
    EXPECT_LE (v, 1.0f);

    // One buffer holding one id after another: each read finds its own parameter.
    char id[32] {};
    open.live.setParameter ("tone", 0.5f);

    for (const auto* name : { "tone", "noSuchParameter", "filter1Cutoff", "tone" })
    {
        std::snprintf (id, sizeof (id), "%s", name);
        EXPECT_FLOAT_EQ (e.getParameterNormalisedValue (id, 42.0f), e.getParameterNormalisedValue (name, 42.0f)) << name;
    }

    EXPECT_FLOAT_EQ (e.getParameterNormalisedValue (nullptr, 0.3f), 0.3f);
}

TEST (EditorPaint, WholeWindowAtThreeSizes)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.playChord();

    for (const auto& [w, h] : { std::pair { 1180, 772 }, { 885, 579 }, { 2360, 1544 } })
    {
        e.setSize (w, h);
        const auto image = renderComponent (e);
        savePicture (image, "editor-window-" + juce::String (w) + "x" + juce::String (h));

        // The title sits under its scaled place, and nothing lies outside the window.
        const auto s = e.getGuiScale();
        const auto title = juce::Rectangle<float> (244.0f, 624.0f, 692.0f, 44.0f) * s;
        EXPECT_GT (countBrightPixels (image, title.toNearestInt(), 0.6f), 100);
    }
}
