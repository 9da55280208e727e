// How the generic pages' live pictures reach the window: kept pictures laid over at an opacity row by row
// give JUCE's pixels, and a moving visual drawn straight into the window gives the pixels its kept picture
// would.

#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"
#include "editor/render/XPageCompose.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/support/EditorFixture.h"
#include "editor/support/StillPictures.h"
#include "editor/support/XPageInputsForTests.h"

#include <algorithm>
#include <cmath>

using namespace halvane::test::editor;
using halvane::editor::StillLayer;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace compose = halvane::editor::xpage::compose;
namespace xpage = halvane::editor::xpage;

namespace
{
struct Difference
{
    int differing = 0, largest = 0;
};

// Every channel, alpha included.
Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            const auto level = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            d.largest = std::max (d.largest, level);
            d.differing += level > 0 ? 1 : 0;
        }

    return d;
}

juce::Image backdrop (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false);
    juce::Graphics g (image);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (10, 240, 30), 0.0f, 0.0f, juce::Colour (250, 8, 200), (float) width, (float) height, false));
    g.fillAll();
    return image;
}
} // namespace

TEST (XPageCompose, LayingOverGivesJucePixels)
{
    // A soft disc kept at full alpha, laid over an opaque target at its colour's alpha, cut by clips of one
    // or several rectangles (each row's runs start with JUCE's own rounding), at whole and sub-pixel places,
    // blended eight pixels at a time where the processor can and four at a time.
    const juce::Rectangle<int> whole (0, 0, 200, 100);
    const juce::RectangleList<int> clips[] = { juce::RectangleList<int> (whole), juce::RectangleList<int> ({ 30, 15, 90, 50 }),
                                               []
                                               {
                                                   juce::RectangleList<int> two ({ 10, 10, 40, 60 });
                                                   two.add ({ 80, 30, 60, 60 });
                                                   return two;
                                               }() };
    const juce::Rectangle<float> places[] = { { 20.0f, 10.0f, 150.0f, 80.0f }, { 13.25f, 8.5f, 151.5f, 61.75f } };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& clip : clips)
            for (const auto& place : places)
                for (const auto scale : { 1.0f, 2.0f })
                    for (const auto opacity : { 0.004f, 0.13f, 0.5f, 0.996f, 1.0f })
                        for (const auto wide : { true, false })
                        {
                            const auto t = juce::AffineTransform::scale (scale);
                            const auto device = place.transformedBy (t);
                            const auto left = (int) std::floor (device.getX()), top = (int) std::floor (device.getY());
                            juce::Image picture (juce::Image::ARGB, (int) std::ceil (device.getRight()) - left,
                                                 (int) std::ceil (device.getBottom()) - top, true);
                            {
                                juce::Graphics g (picture);
                                const auto c = picture.getBounds().toFloat().getCentre();
                                g.setGradientFill (juce::ColourGradient (juce::Colour (120, 220, 255), c, juce::Colours::transparentBlack,
                                                                         c + juce::Point<float> (60.0f, 60.0f), true));
                                g.fillEllipse (picture.getBounds().toFloat());
                            }

                            const auto size = whole.transformedBy (t);
                            auto expected = backdrop (format, size.getWidth(), size.getHeight());
                            {
                                juce::Graphics g (expected);
                                juce::RectangleList<int> deviceClip;

                                for (const auto& r : clip)
                                    deviceClip.add (r.transformedBy (t));

                                g.reduceClipRegion (deviceClip);
                                g.setOpacity (opacity);
                                g.drawImageAt (picture, left, top);
                            }

                            auto laid = backdrop (format, size.getWidth(), size.getHeight());
                            {
                                juce::Graphics g (laid);
                                g.addTransform (t);
                                g.reduceClipRegion (clip);
                                const auto previous = halvane::editor::softwaretarget::allowWideBlends (wide);
                                EXPECT_TRUE (compose::layOver (g, picture, place, opacity));
                                halvane::editor::softwaretarget::allowWideBlends (previous);
                            }

                            const auto d = compare (expected, laid);
                            EXPECT_EQ (d.differing, 0) << (format == juce::Image::RGB ? "RGB" : "ARGB") << " target, clip "
                                                       << clip.getBounds().toString() << ", " << place.toString() << " at " << scale
                                                       << "x, " << opacity << (wide ? ", wide" : ", SSE2") << ": largest " << d.largest;
                        }
}

TEST (XPageCompose, AMovingVisualDrawnStraightGivesItsPicturesPixels)
{
    // Ticks move every visual: the paint after the second draws them straight into the window, the next one
    // (the same inputs) through their pictures, made again. Both into the window's pixels, with and without alpha.
    for (const auto page : { Editor::pageLayers, Editor::pageDrift })
        for (const auto scale : { 1, 2 })
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                OpenEditor open;
                auto& e = open.editor();
                e.setSize (1180 * scale, 772 * scale);
                e.switchToPage (page);
                settleOn (open, StillSound::chord);

                const auto paint = [&]
                {
                    juce::Image image (format, e.getWidth(), e.getHeight(), true);
                    juce::Graphics g (image);
                    e.paintEntireComponent (g, true);
                    return image;
                };

                for (int move = 0; move < 2; ++move)
                {
                    paint();
                    open.live.renderBlocks (1);
                    fireRunningTimers (e);
                }

                const auto before = StillLayer::getTotalRemakeCount();
                const auto straight = paint();
                const auto afterStraight = StillLayer::getTotalRemakeCount();
                const auto kept = paint();
                const auto what =
                    Editor::getPageName (page) + " at " + juce::String (scale) + "x, " + (format == juce::Image::RGB ? "RGB" : "ARGB");

                EXPECT_GT (StillLayer::getTotalRemakeCount() - afterStraight, afterStraight - before)
                    << what << ": the moving visuals were not drawn straight";

                // Drawn under the transform its picture is made with, every edge and glyph falls the same way.
                const auto d = compare (kept, straight);
                EXPECT_EQ (d.differing, 0) << what << ": largest " << d.largest;
            }
}

TEST (XPageCompose, FadingIntoTheWindowGivesJucePixels)
{
    // A well's pictures at activity 0 and 1 faded straight into a window with alpha, as copying the first
    // and laying the second over it would: whole and sub-pixel places, widths that do not fill whole groups
    // of four pixels, clips of one or several rectangles, pictures kept with and without alpha.
    const juce::Rectangle<int> whole (0, 0, 200, 100);
    const juce::RectangleList<int> clips[] = { juce::RectangleList<int> (whole), juce::RectangleList<int> ({ 31, 15, 89, 50 }),
                                               []
                                               {
                                                   juce::RectangleList<int> two ({ 10, 10, 41, 60 });
                                                   two.add ({ 79, 30, 62, 60 });
                                                   return two;
                                               }() };
    const juce::Rectangle<float> places[] = { { 20.0f, 10.0f, 150.0f, 80.0f }, { 13.3f, 8.6f, 150.4f, 61.7f } };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& clip : clips)
            for (const auto& place : places)
                for (const auto scale : { 1.0f, 2.0f })
                    for (const auto amount : { 0.004f, 0.37f, 0.5f, 0.996f })
                    {
                        const auto t = juce::AffineTransform::scale (scale);
                        const auto device = place.transformedBy (t);
                        const auto left = (int) std::floor (device.getX()), top = (int) std::floor (device.getY());
                        const auto width = (int) std::ceil (device.getRight()) - left, height = (int) std::ceil (device.getBottom()) - top;

                        // Bright and dark ends so that the sums reach the top and bottom of a channel.
                        const auto picture = [&] (juce::Colour from, juce::Colour to)
                        {
                            juce::Image image (format, width, height, false);
                            juce::Graphics g (image);
                            g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, (float) width, (float) height, false));
                            g.fillAll();
                            return image;
                        };
                        const auto unlit = picture (juce::Colours::black, juce::Colours::white);
                        const auto lit = picture (juce::Colours::white, juce::Colour (0xff2060a0));

                        const auto size = whole.transformedBy (t);
                        juce::RectangleList<int> deviceClip;

                        for (const auto& r : clip)
                            deviceClip.add (r.transformedBy (t));

                        auto expected = backdrop (juce::Image::ARGB, size.getWidth(), size.getHeight());
                        {
                            juce::Graphics g (expected);
                            g.reduceClipRegion (deviceClip);
                            g.drawImageAt (unlit, left, top);
                            g.setOpacity (amount);
                            g.drawImageAt (lit, left, top);
                        }

                        auto faded = backdrop (juce::Image::ARGB, size.getWidth(), size.getHeight());
                        {
                            juce::Graphics g (faded);
                            g.addTransform (t);
                            g.reduceClipRegion (clip);
                            EXPECT_TRUE (compose::fade (g, unlit, lit, place, amount));
                        }

                        const auto d = compare (expected, faded);
                        EXPECT_LE (d.largest, 1) << place.toString() << " clipped to " << clip.getBounds().toString() << " at " << scale
                                                 << "x, " << amount << ", format " << (int) format;
                    }
}

TEST (XPageCompose, AWellFirstDrawnAtItsActivityMatchesItsFadedPictures)
{
    // The first paint of a fading well after its pictures were forgotten draws it at its activity; the
    // next makes its pictures at activity 0 and 1 and fades them. The two may differ by the fade's
    // rounding only, or opening a page and its first tick would show a jump.
    const struct
    {
        const char* what;
        int page;
        size_t index;
    } wells[] = { { "Layers field", xpage::pageLayers, 0 },
                  { "Layers field", xpage::pageLayers, 3 },
                  { "Drift well", xpage::pageDrift, 0 },
                  { "Drift well", xpage::pageDrift, 2 } };

    for (const auto& well : wells)
        for (const auto scale : { 1.0f, 2.0f })
            for (const auto activity : { 0.3f, 0.77f })
            {
                SCOPED_TRACE (juce::String (well.what) + " " + juce::String ((int) well.index) + " at " + juce::String (scale)
                              + "x, activity " + juce::String (activity));
                StillLayer::forgetAll();
                xpage::VisualStills stills;
                stills.paintFrame = [page = well.page] (juce::Graphics& s) { xpage::paintStillFrame (s, page); };
                // Every layer sounding, so that every field follows the activity.
                const auto in = XPageParameters()
                                    .set ("whiteNoiseMix", 0.1f)
                                    .set ("windAmount", 0.5f)
                                    .set ("subAmount", 0.5f)
                                    .set ("shimmerAmount", 0.4f)
                                    .set ("textureAmount", 0.4f)
                                    .inputs (activity, 3.25f);

                const auto paint = [&]
                {
                    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale), juce::roundToInt (720.0f * scale), true);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    xpage::paintLiveVisual (g, well.page, well.index, in, &stills);
                    return image;
                };

                const auto first = paint();
                EXPECT_FALSE (stills.below.holdsImage() || stills.belowLit.holdsImage()) << "the first paint made pictures";
                const auto faded = paint();
                ASSERT_TRUE (stills.below.holdsImage() && stills.belowLit.holdsImage()) << "the second paint faded no pictures";

                const juce::Image nothing (juce::Image::ARGB, first.getWidth(), first.getHeight(), true);
                EXPECT_GT (compare (first, nothing).differing, 10000) << "the well was not drawn";

                // Each picture and the fade round every channel once, and what is laid over the well
                // (glows, captions) once more: four levels at most.
                const auto d = compare (first, faded);
                EXPECT_LE (d.largest, 4) << d.differing << " pixels differ";
            }
}
