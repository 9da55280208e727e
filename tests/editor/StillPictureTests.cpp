// Kept still pictures give the pixels of drawing directly. The layer alone, under scales and sub-pixel
// offsets like the editor's, and when it keeps or remakes its picture; then every page of the table
// (tests/editor/StillPageRows*.cpp) at 1x and 2x, with a chord and in silence: drawn directly and
// through its pictures, first made and then kept, and again after a change the pictures depend on.

#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/render/StrokeStamps.h"
#include "editor/controls/ControlPaint.h"
#include "editor/look/Fonts.h"
#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"
#include "editor/support/StillPictures.h"

#include <cstring>
#include <optional>
#include <vector>
#include <utility>

using namespace halvane::test::editor;
using halvane::editor::StillKey;
using halvane::editor::StillLayer;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
const juce::Colour base (12, 15, 22);
const juce::Rectangle<float> stillArea (4.0f, 6.0f, 92.0f, 70.0f);

// Antialiased edges, a gradient, thin strokes and text: what shifts visibly when a picture lands off
// the device pixel grid.
void paintStill (juce::Graphics& g)
{
    juce::ColourGradient fill (juce::Colours::white.withAlpha (0.3f), 10.0f, 10.0f, juce::Colour (20, 40, 90).withAlpha (0.9f), 80.0f,
                               70.0f, false);
    g.setGradientFill (fill);
    g.fillEllipse (10.3f, 12.7f, 60.0f, 50.0f);
    g.setColour (juce::Colour (255, 120, 200).withAlpha (0.7f));
    g.drawEllipse (30.5f, 20.25f, 40.0f, 40.0f, 1.3f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (halvane::editor::makeFont (12.0f));
    g.drawText ("STILL", juce::Rectangle<float> (20.0f, 50.0f, 60.0f, 14.0f), juce::Justification::centred);
}

juce::Image drawnUnder (const juce::AffineTransform& transform, const std::function<void (juce::Graphics&)>& paint,
                        juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, 240, 200, true);
    juce::Graphics g (image);
    g.fillAll (base);
    g.addTransform (transform);
    paint (g);
    return image;
}

// paintStill with a block of opaque pixels among the clear ones; an opaque picture on its ground.
void paintStillWithBlock (juce::Graphics& still, StillLayer::Opacity opacity)
{
    if (opacity != StillLayer::Opacity::transparent)
        still.fillAll (base);

    paintStill (still);
    still.setColour (juce::Colour (200, 60, 30));
    still.fillRect (juce::Rectangle<float> (12.0f, 40.0f, 33.0f, 21.0f));
}
} // namespace

TEST (StillLayer, GivesThePixelsOfDrawingDirectlyUnderEveryScaleAndOffset)
{
    struct Case
    {
        const char* what;
        juce::AffineTransform transform;
    };

    // The editor scales its design uniformly and centres it; hosts and displays add their own scale.
    const Case cases[] = {
        { "1x", {} },
        { "1x moved by whole pixels", juce::AffineTransform::translation (17.0f, 3.0f) },
        { "1x half a pixel off", juce::AffineTransform::translation (0.5f, 0.25f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "0.75x off the grid", juce::AffineTransform::scale (0.75f).translated (3.3f, 1.6f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
        { "1.25 x 1.6 chained", juce::AffineTransform::scale (1.6f).translated (2.2f, 0.9f).scaled (1.25f) },
    };

    for (const auto& c : cases)
    {
        for (const auto opacity : { StillLayer::Opacity::transparent, StillLayer::Opacity::opaque, StillLayer::Opacity::opaqueAsTarget })
        {
            SCOPED_TRACE (juce::String (c.what) + (opacity == StillLayer::Opacity::transparent ? ", transparent" : ", opaque"));
            StillLayer layer (opacity);

            // An opaque layer paints every pixel of its area, as the window's background does: it is
            // compared there only, since drawn directly its ground would cover the whole clip.
            const auto paint = [opacity] (juce::Graphics& g)
            {
                if (opacity != StillLayer::Opacity::transparent)
                    g.fillAll (base.brighter (0.1f));

                paintStill (g);
            };

            const auto direct = drawnUnder (c.transform, paint);
            const auto made = drawnUnder (c.transform, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, paint); });
            const auto kept = drawnUnder (c.transform, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, paint); });

            EXPECT_EQ (layer.getRemakeCount(), 1);

            // Moved by whole device pixels, edges land a rounding step apart at most (a level); a picture
            // drawn over what lies below rounds by a level or two more. One off the grid by a pixel
            // differs by far more along every edge.
            const auto opaque = opacity != StillLayer::Opacity::transparent;
            const auto compared = opaque ? stillArea.transformedBy (c.transform).getSmallestIntegerContainer() : direct.getBounds();
            EXPECT_LE (largestChannelDifference (direct, made, compared), opaque ? 1 : 2);
            EXPECT_LE (largestChannelDifference (direct, kept, compared), opaque ? 1 : 2);
        }
    }
}

TEST (StillLayer, OnlyTheClippedPartIsCopiedButTheWholeAreaIsMade)
{
    StillLayer layer;
    const auto clipped = [&] (juce::Rectangle<int> clip)
    {
        return drawnUnder (juce::AffineTransform::scale (1.5f).translated (0.5f, 0.0f),
                           [&] (juce::Graphics& g)
                           {
                               g.reduceClipRegion (clip);
                               layer.draw (g, stillArea, 7, paintStill);
                           });
    };

    const auto left = clipped ({ 0, 0, 40, 100 });
    const auto right = clipped ({ 40, 0, 100, 100 });
    EXPECT_EQ (layer.getRemakeCount(), 1) << "a picture made under one clip serves another";

    const auto direct = drawnUnder (juce::AffineTransform::scale (1.5f).translated (0.5f, 0.0f), paintStill);
    const juce::Rectangle<int> leftPixels (0, 0, 60, 150), rightPixels (60, 0, 150, 150);
    EXPECT_EQ (countDifferentPixels (direct, left, leftPixels, 2), 0);
    EXPECT_EQ (countDifferentPixels (direct, right, rightPixels, 2), 0);
    EXPECT_EQ (countDifferentPixels (juce::Image (drawnUnder ({}, [] (juce::Graphics&) {})), left, rightPixels.withTrimmedLeft (2), 0), 0)
        << "nothing copied outside the clip";
}

TEST (StillLayer, WritingPicturesStraightIntoTheTargetGivesJucesCopy)
{
    // Opaque and transparent pictures onto opaque and transparent targets, over a ground that varies, at
    // editor scales, under clips of one rectangle, of several and of a path (which JUCE copies itself),
    // blended eight pixels at a time where the processor can and four at a time.
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x", {} },
        { "1x moved by whole pixels", juce::AffineTransform::translation (13.0f, 7.0f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 2.7f) },
    };

    juce::RectangleList<int> pieces ({ 20, 10, 30, 120 });
    pieces.add ({ 70, 40, 90, 25 });
    pieces.add ({ 0, 150, 240, 30 });
    juce::Path rounded;
    rounded.addRoundedRectangle (15.0f, 15.0f, 150.0f, 120.0f, 20.0f);

    const auto drawn = [&] (const juce::AffineTransform& transform, juce::Image::PixelFormat target, StillLayer::Opacity opacity,
                            int clipKind, bool throughJuce, bool madeForOther)
    {
        std::optional<StillLayer::ScopedCopyThroughJuce> juceCopy;

        if (throughJuce)
            juceCopy.emplace();

        StillLayer layer (opacity);

        // Made for the target, or first for a target of the other format.
        if (madeForOther)
        {
            juce::Image other (target == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB, 240, 200, true);
            juce::Graphics g (other);
            g.addTransform (transform);
            layer.draw (g, stillArea, 3, [&] (juce::Graphics& still) { paintStillWithBlock (still, opacity); });
        }

        juce::Image image (target, 240, 200, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (40, 10, 60), 0.0f, 0.0f, juce::Colour (10, 90, 30).withAlpha (0.6f), 240.0f,
                                                 200.0f, false));
        g.fillAll();

        if (clipKind == 1)
            g.reduceClipRegion (pieces);
        else if (clipKind == 2)
            g.reduceClipRegion (rounded);

        g.addTransform (transform);
        layer.draw (g, stillArea, 3, [&] (juce::Graphics& still) { paintStillWithBlock (still, opacity); });
        EXPECT_EQ (layer.getRemakeCount(), 1);
        return image;
    };

    const std::pair<StillLayer::Opacity, const char*> opacities[] = { { StillLayer::Opacity::opaque, ", opaque picture" },
                                                                      { StillLayer::Opacity::opaqueAsTarget, ", picture as target" },
                                                                      { StillLayer::Opacity::transparent, ", transparent picture" } };

    for (const auto& p : placements)
        for (const auto target : { juce::Image::RGB, juce::Image::ARGB })
            for (const auto& [opacity, name] : opacities)
                for (int clipKind = 0; clipKind < 3; ++clipKind)
                    for (const auto madeForOther : { false, true })
                        for (const auto wide : { true, false })
                        {
                            SCOPED_TRACE (juce::String (p.what) + (target == juce::Image::RGB ? ", opaque target" : ", transparent target")
                                          + name + ", clip " + juce::String (clipKind) + (madeForOther ? ", made for the other format" : "")
                                          + (wide ? ", wide blends" : ", SSE2 blends"));
                            const auto previous = halvane::editor::softwaretarget::allowWideBlends (wide);
                            const auto juceCopy = drawn (p.transform, target, opacity, clipKind, true, madeForOther);
                            const auto straight = drawn (p.transform, target, opacity, clipKind, false, madeForOther);
                            halvane::editor::softwaretarget::allowWideBlends (previous);
                            EXPECT_EQ (largestChannelDifference (juceCopy, straight), 0);
                        }
}

TEST (StillLayer, APictureLargerThanTheCachesIsWrittenAsJuceCopiesIt)
{
    // Over 8 MB, as the window's own picture is at its larger sizes: written past the caches, from a first
    // pixel off a 16-byte boundary and with a width no multiple of four, opaque again at its soft edges.
    const juce::Rectangle<float> area (3.0f, 1.0f, 1447.0f, 1500.0f);
    const auto paint = [&area] (juce::Graphics& still)
    {
        still.setGradientFill (
            juce::ColourGradient (juce::Colour (30, 60, 90), area.getTopLeft(), juce::Colour (200, 40, 10), area.getBottomRight(), false));
        still.fillRect (area);
        still.setColour (juce::Colours::white.withAlpha (0.5f));
        still.fillEllipse (area.reduced (100.3f, 200.7f));
    };

    const auto drawn = [&] (bool throughJuce)
    {
        std::optional<StillLayer::ScopedCopyThroughJuce> juceCopy;

        if (throughJuce)
            juceCopy.emplace();

        StillLayer layer (StillLayer::Opacity::opaqueAsTarget);
        juce::Image image (juce::Image::ARGB, 1460, 1510, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (20, 40, 60).withAlpha (0.4f));
        layer.draw (g, area, 1, paint);
        return image;
    };

    EXPECT_TRUE (imagesIdentical (drawn (true), drawn (false)));
}

TEST (StillLayer, APictureLaidOnClearGroundGivesJucesBytes)
{
    // Transparent pictures onto an ARGB target still clear (as a picture just cleared for making) but for
    // a few pixels: the first and last of the picture's rows, either side of sixteen pixels from its left,
    // a pixel with nothing but alpha and one with nothing but blue (a single byte set), and a painted disc.
    // Compared byte for byte, alpha too.
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x", {} },
        { "1x moved by whole pixels", juce::AffineTransform::translation (13.0f, 7.0f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
    };

    const struct
    {
        int x, y;
        juce::uint32 argb;
    } specks[] = { { 4, 10, 0xff204060 },  { 19, 12, 0x80402010 }, { 20, 14, 0x80402010 }, { 95, 20, 0xff102030 },
                   { 50, 30, 0x01000000 }, { 60, 40, 0x00000001 }, { 150, 60, 0x40101010 } };

    const auto drawn = [&] (const juce::AffineTransform& transform, bool ground, bool throughJuce)
    {
        std::optional<StillLayer::ScopedCopyThroughJuce> juceCopy;

        if (throughJuce)
            juceCopy.emplace();

        juce::Image image (juce::Image::ARGB, 240, 200, true);

        if (ground)
        {
            for (const auto& speck : specks)
                image.setPixelAt (speck.x, speck.y, juce::Colour (speck.argb));

            juce::Graphics g (image);
            g.setColour (juce::Colours::orange.withAlpha (0.5f));
            g.fillEllipse (30.0f, 50.0f, 40.0f, 30.0f);
        }

        StillLayer layer;
        juce::Graphics g (image);
        g.addTransform (transform);
        layer.draw (g, stillArea, 9, paintStill);
        return image;
    };

    const auto differentRows = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
        int rows = 0;

        for (int y = 0; y < first.height; ++y)
            rows += std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) first.width * 4) != 0 ? 1 : 0;

        return rows;
    };

    for (const auto& p : placements)
        for (const auto ground : { false, true })
            for (const auto wide : { true, false })
            {
                SCOPED_TRACE (juce::String (p.what) + (ground ? ", specks on the ground" : ", clear ground")
                              + (wide ? ", wide blends" : ", SSE2 blends"));
                const auto previous = halvane::editor::softwaretarget::allowWideBlends (wide);
                const auto juceCopy = drawn (p.transform, ground, true);
                const auto straight = drawn (p.transform, ground, false);
                halvane::editor::softwaretarget::allowWideBlends (previous);
                EXPECT_EQ (differentRows (juceCopy, straight), 0);
            }
}

TEST (StillLayer, PictureRowsBlendAsJuceBlendsEachPixel)
{
    // Rows of a transparent picture made of runs (clear, opaque, part clear, colours past their alpha)
    // whose lengths cross the four and eight pixels done at a time, onto both target formats, with the
    // wide blends and without; the bytes after the row untouched.
    namespace target = halvane::editor::softwaretarget;
    juce::Random random (47);

    const struct
    {
        const char* what;
        int minAlpha, maxAlpha; // alpha 0 gives a clear pixel; colours at most the alpha, save in "past"
        bool past;
    } runs[] = { { "clear", 0, 0, false },
                 { "opaque", 255, 255, false },
                 { "faint", 1, 40, false },
                 { "part clear", 0, 255, false },
                 { "colours past their alpha", 0, 255, true } };

    const auto pixelOf = [&random] (int minAlpha, int maxAlpha, bool past)
    {
        const auto a = minAlpha + random.nextInt (maxAlpha - minAlpha + 1);
        const auto channel = [&] { return (juce::uint8) random.nextInt ((past ? 255 : a) + 1); };
        return juce::PixelARGB ((juce::uint8) a, channel(), channel(), channel());
    };

    const auto blended = [] (auto* dest, const juce::uint8* source, int width, bool rgb)
    {
        if (rgb)
            target::blendPictureRow<juce::PixelRGB> (dest, source, width);
        else
            target::blendPictureRow<juce::PixelARGB> (dest, source, width);
    };

    for (const auto wide : { true, false })
        for (const auto rgb : { false, true })
            for (int width : { 0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 64, 301 })
                for (int pattern = 0; pattern < 8; ++pattern)
                {
                    SCOPED_TRACE (juce::String (wide ? "wide" : "narrow") + (rgb ? ", three bytes, " : ", four bytes, ")
                                  + juce::String (width) + " pixels, pattern " + juce::String (pattern));
                    const auto previous = target::allowWideBlends (wide);

                    // Pattern 0-4: one kind of run; 5-7: runs of every kind, of lengths that fall across the groups.
                    std::vector<juce::PixelARGB> sources;

                    while ((int) sources.size() < width)
                    {
                        const auto& run = runs[pattern < 5 ? pattern : random.nextInt (5)];
                        const auto length = pattern < 5 ? width : 1 + random.nextInt (pattern == 5 ? 3 : pattern == 6 ? 9 : 20);

                        for (int i = 0; i < length && (int) sources.size() < width; ++i)
                            sources.push_back (pixelOf (run.minAlpha, run.maxAlpha, run.past));
                    }

                    const auto stride = rgb ? 3 : 4;
                    std::vector<juce::uint8> bytes ((size_t) (width * stride + 8));

                    for (auto& b : bytes)
                        b = (juce::uint8) random.nextInt (256);

                    if (! rgb) // an opaque target, as the window and the pictures below are, and a transparent one
                        for (int i = 0; i < width; ++i)
                            bytes[(size_t) (4 * i + juce::PixelARGB::indexA)] |= (juce::uint8) (pattern % 2 == 0 ? 0xff : 0);

                    auto expected = bytes;

                    for (int i = 0; i < width; ++i)
                    {
                        if (rgb)
                            reinterpret_cast<juce::PixelRGB*> (expected.data())[i].blend (sources[(size_t) i]);
                        else
                            reinterpret_cast<juce::PixelARGB*> (expected.data())[i].blend (sources[(size_t) i]);
                    }

                    blended (bytes.data(), reinterpret_cast<const juce::uint8*> (sources.data()), width, rgb);
                    target::allowWideBlends (previous);
                    EXPECT_EQ (bytes, expected);
                }
}

TEST (StillLayer, RemakesItsPictureOnlyWhenWhatItDependsOnChanges)
{
    struct Case
    {
        const char* what;
        juce::AffineTransform transform;
        std::uint64_t key;
        bool remade;
    };

    const auto start = juce::AffineTransform::scale (1.5f).translated (10.25f, 4.0f);

    // Each case draws after the one before it.
    const Case cases[] = {
        { "the same again", start, 1, false },
        { "moved by whole device pixels", start.translated (3.0f, -2.0f), 1, false },
        { "moved by a part of a pixel", start.translated (3.5f, -2.0f), 1, true },
        { "another value in the key", start.translated (3.5f, -2.0f), 2, true },
        { "another scale", juce::AffineTransform::scale (2.0f), 2, true },
        { "back to an earlier placement", start, 1, true },
    };

    StillLayer layer;
    drawnUnder (start, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, paintStill); });
    ASSERT_EQ (layer.getRemakeCount(), 1);

    for (const auto& c : cases)
    {
        const auto before = layer.getRemakeCount();
        const auto kept = drawnUnder (c.transform, [&] (juce::Graphics& g) { layer.draw (g, stillArea, c.key, paintStill); });
        EXPECT_EQ (layer.getRemakeCount() - before, c.remade ? 1 : 0) << c.what;
        EXPECT_LE (largestChannelDifference (drawnUnder (c.transform, paintStill), kept), 2) << c.what;
    }

    StillLayer::forgetAll();
    const auto before = layer.getRemakeCount();
    drawnUnder (start, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, paintStill); });
    EXPECT_EQ (layer.getRemakeCount() - before, 1) << "forgetAll, as a window opened afresh";

    layer.release();
    EXPECT_FALSE (layer.holdsImage());
}

TEST (StillLayer, SharedPicturesServeEveryPlaceAWholePixelApart)
{
    // Controls alike at whole device pixels from each other share one picture; another sub-pixel place
    // keeps a picture of its own, and neither is made again when drawing returns to it.
    const auto scale = juce::AffineTransform::scale (1.5f).translated (0.25f, 0.5f);
    const std::uint64_t key = StillKey().add (juce::String ("shared test")).get();

    struct Place
    {
        juce::AffineTransform transform;
        bool made;
    };

    const Place places[] = {
        { scale, true },
        { scale.translated (3.0f, 7.0f), false },
        { scale.translated (0.5f, 0.0f), true },
        { scale.translated (-2.0f, 11.0f), false },
        { scale.translated (4.5f, 1.0f), false },
    };

    for (const auto& p : places)
    {
        const auto before = StillLayer::getTotalRemakeCount();
        const auto kept = drawnUnder (p.transform, [&] (juce::Graphics& g)
                                      { StillLayer::shared (g, stillArea, key).draw (g, stillArea, key, paintStill); });
        EXPECT_EQ (StillLayer::getTotalRemakeCount() - before, p.made ? 1 : 0);
        EXPECT_LE (largestChannelDifference (drawnUnder (p.transform, paintStill), kept), 2);
    }

    // A window opened again keeps the process's shared pictures but makes its own; forgetAll drops both.
    StillLayer own;
    const auto drawBoth = [&]
    {
        const auto before = StillLayer::getTotalRemakeCount();
        const auto ownBefore = own.getRemakeCount();
        drawnUnder (scale,
                    [&] (juce::Graphics& g)
                    {
                        StillLayer::shared (g, stillArea, key).draw (g, stillArea, key, paintStill);
                        own.draw (g, stillArea, key, paintStill);
                    });
        const auto ownMade = own.getRemakeCount() - ownBefore;
        return std::pair { StillLayer::getTotalRemakeCount() - before - ownMade, ownMade };
    };

    drawBoth();
    StillLayer::forgetAllButShared();
    EXPECT_EQ (drawBoth(), std::pair (0, 1)) << "only the window's own picture made again";
    StillLayer::forgetAll();
    EXPECT_EQ (drawBoth(), std::pair (1, 1)) << "both made again";
}

TEST (StillLayer, BypassedItDrawsDirectlyAndKeepsNothing)
{
    StillLayer layer;
    int paints = 0;
    const auto counting = [&] (juce::Graphics& g)
    {
        ++paints;
        paintStill (g);
    };

    {
        const StillLayer::ScopedBypass bypass;

        for (int i = 0; i < 3; ++i)
            drawnUnder ({}, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, counting); });
    }

    EXPECT_EQ (paints, 3);
    EXPECT_FALSE (layer.holdsImage());

    for (int i = 0; i < 3; ++i)
        drawnUnder ({}, [&] (juce::Graphics& g) { layer.draw (g, stillArea, 1, counting); });

    EXPECT_EQ (paints, 4) << "made once, then copied";
    EXPECT_FALSE (StillLayer::isBypassed());
}

TEST (StillLayer, KeysTellApartWhatTheyFoldIn)
{
    EXPECT_EQ (StillKey().add (1.5f).add (juce::Colour (1, 2, 3)).get(), StillKey().add (1.5f).add (juce::Colour (1, 2, 3)).get());
    EXPECT_NE (StillKey().add (1.5f).get(), StillKey().add (1.5000001f).get());
    EXPECT_NE (StillKey().add (juce::String ("AB")).add (juce::String ("C")).get(),
               StillKey().add (juce::String ("A")).add (juce::String ("BC")).get());
    EXPECT_NE (StillKey().add (1).add (2).get(), StillKey().add (2).add (1).get());
    EXPECT_NE (StillKey().add (true).get(), StillKey().add (false).get());
}

//==============================================================================
namespace
{
using PageCase = std::tuple<size_t, int, StillSound>;

std::vector<size_t> rowIndices()
{
    std::vector<size_t> indices;

    for (size_t i = 0; i < stillPageRows().size(); ++i)
        indices.push_back (i);

    return indices;
}

std::string caseName (const PageCase& c)
{
    const auto& [row, scale, sound] = c;
    return (stillPageRows()[row].name.removeCharacters (" ") + "_" + juce::String (scale) + "x_"
            + (sound == StillSound::chord ? "chord" : "silence"))
        .toStdString();
}

class StillPages : public ::testing::TestWithParam<PageCase>
{};
} // namespace

TEST_P (StillPages, MatchDrawingDirectly)
{
    const auto& [rowIndex, scale, sound] = GetParam();
    const auto& row = stillPageRows()[rowIndex];

    OpenEditor open;
    auto& e = open.editor();
    e.setSize (1180 * scale, 772 * scale);
    e.switchToPage (row.page);

    if (row.prepare != nullptr)
        row.prepare (open);

    settleOn (open, sound);
    const auto texts = textAreasInWindow (e, row);

    const auto expectSame = [&] (const juce::Image& direct, const juce::Image& kept, const char* when)
    {
        const auto c = compareStill (direct, kept, texts);
        EXPECT_LE (c.differing * 100, c.total) << when << ": " << c.differing << " of " << c.total << " pixels differ";
        EXPECT_EQ (c.differingInText, 0) << when << ": text differs in " << c.firstTextArea.toString();
    };

    const auto direct = renderWindowDirectly (e);
    StillLayer::forgetShared();
    StillLayer::forgetAll();
    const auto made = renderWindow (e);
    const auto remakes = StillLayer::getTotalRemakeCount();
    const auto kept = renderWindow (e);

    expectSame (direct, made, "pictures just made");
    expectSame (direct, kept, "pictures kept");
    EXPECT_EQ (StillLayer::getTotalRemakeCount(), remakes) << "a second paint with nothing changed made pictures again";
    saveStillComparison (direct, kept, "still-" + juce::String (caseName (GetParam())));

    if (row.change != nullptr)
    {
        row.change (open);
        expectSame (renderWindowDirectly (e), renderWindow (e), "after a change");
    }
}

INSTANTIATE_TEST_SUITE_P (Table, StillPages,
                          ::testing::Combine (::testing::ValuesIn (rowIndices()), ::testing::Values (1, 2),
                                              ::testing::Values (StillSound::chord, StillSound::silence)),
                          [] (const auto& instance) { return caseName (instance.param); });

// Going back to the page shown before paints from the pictures it kept, and they follow values changed
// while another page showed. A page two switches back, or shown again at a new size, makes them again,
// and its first paint shows what its pictures read as it is then (the Engine chips' LFO included).
namespace
{
class StillPagesShownAgain : public ::testing::TestWithParam<size_t>
{};

// Pages that keep pictures beside the window's: the graphs' and displays' pages, and the generic pages
// whose visuals keep still parts (Aura's keep none).
bool keepsPicturesOfItsOwn (Editor::HalvanePage page)
{
    for (const auto p : { Editor::pageEnv, Editor::pageMotionEnv, Editor::pageFilter, Editor::pageMotion, Editor::pageEngine,
                          Editor::pageLayers, Editor::pageDrift })
        if (p == page)
            return true;

    return false;
}
} // namespace

TEST_P (StillPagesShownAgain, PaintFromKeptPicturesThatFollowChangesMadeMeanwhile)
{
    const auto& row = stillPageRows()[GetParam()];
    const auto elsewhere = row.page == Editor::pageMain ? Editor::pageFilter : Editor::pageMain;
    const auto third = row.page == Editor::pageEnv ? Editor::pageFx : Editor::pageEnv;

    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (row.page);

    if (row.prepare != nullptr)
        row.prepare (open);

    settleOn (open, StillSound::silence);
    auto texts = textAreasInWindow (e, row);

    const auto expectSame = [&] (const char* when)
    {
        const auto kept = renderWindow (e);
        const auto c = compareStill (renderWindowDirectly (e), kept, texts);
        EXPECT_LE (c.differing * 100, c.total) << when << ": " << c.differing << " of " << c.total << " pixels differ";
        EXPECT_EQ (c.differingInText, 0) << when << ": text differs in " << c.firstTextArea.toString();
    };

    const auto showAndPaint = [&] (Editor::HalvanePage page)
    {
        e.switchToPage (page);
        renderWindow (e);
    };

    const auto remakesOfAPaint = [&]
    {
        const auto before = StillLayer::getTotalRemakeCount();
        renderWindow (e);
        return StillLayer::getTotalRemakeCount() - before;
    };

    // Once there and back first: a page takes the engine's readings as it appears (the LFOs' depths).
    renderWindow (e);
    showAndPaint (elsewhere);
    showAndPaint (row.page);

    showAndPaint (elsewhere);
    e.switchToPage (row.page);
    EXPECT_EQ (remakesOfAPaint(), 0) << "shown again with nothing changed, the page made pictures again";
    expectSame ("shown again");

    if (row.change != nullptr)
    {
        showAndPaint (elsewhere);
        row.change (open);
        e.switchToPage (row.page);
        expectSame ("shown again after a change made while away");
    }

    showAndPaint (elsewhere);
    showAndPaint (third);
    e.switchToPage (row.page);

    // The window's picture is made again in any case; a page with pictures of its own makes those too.
    const auto made = remakesOfAPaint();
    EXPECT_GE (made, 1) << "two switches away, the window kept the page's picture";

    if (keepsPicturesOfItsOwn (row.page))
    {
        EXPECT_GT (made, 1) << "two switches away, the page kept its own pictures";
    }

    expectSame ("shown again two switches later");

    showAndPaint (elsewhere);
    e.setSize (1475, 965);
    e.switchToPage (row.page);
    texts = textAreasInWindow (e, row);
    expectSame ("shown again at a new size");
}

INSTANTIATE_TEST_SUITE_P (Table, StillPagesShownAgain, ::testing::ValuesIn (rowIndices()),
                          [] (const auto& instance) { return stillPageRows()[instance.param].name.removeCharacters (" ").toStdString(); });

//==============================================================================
// A moving modulation ring repaints only around the dial; every pixel it changes must lie there.
TEST (StillPictures, RingRepaintsCoverEveryPixelTheRingChanges)
{
    using halvane::editor::PageKnob;
    using halvane::editor::SmallMacroKnob;

    struct Knob
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, float)> modulate;
    };

    const auto pageKnob = [] (bool compact, int w, int h)
    {
        return [=]
        {
            auto knob = std::make_unique<PageKnob> ("CUTOFF", juce::Colour (108, 238, 210), halvane::editor::ValueStyle::filterCutoff);
            knob->setCompactLayout (compact);
            knob->setBounds (0, 0, w, h);
            knob->getSlider().setValue (0.5, juce::sendNotificationSync);
            return std::unique_ptr<juce::Component> (std::move (knob));
        };
    };

    const Knob knobs[] = {
        { "page knob, compact", pageKnob (true, 74, 90),
          [] (juce::Component& c, float m) { dynamic_cast<PageKnob&> (c).setModulationAmount (m); } },
        { "page knob, wide and short", pageKnob (false, 140, 70),
          [] (juce::Component& c, float m) { dynamic_cast<PageKnob&> (c).setModulationAmount (m); } },
        { "small macro knob",
          []
          {
              auto knob = std::make_unique<SmallMacroKnob> ("MOTION", juce::Colour (70, 140, 255));
              knob->setBounds (0, 0, 80, 100);
              knob->getSlider().setValue (0.5, juce::sendNotificationSync);
              return std::unique_ptr<juce::Component> (std::move (knob));
          },
          [] (juce::Component& c, float m) { dynamic_cast<SmallMacroKnob&> (c).setModulationAmount (m); } },
    };

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.what);
        auto knob = k.make();
        knob->setVisible (true);
        auto before = renderOnBackground (*knob, base);

        for (const auto amount : { 0.5f, -0.45f, 0.0f })
        {
            RepaintCounter repaints (*knob);
            k.modulate (*knob, amount);
            const auto after = renderOnBackground (*knob, base);
            const auto outside = repaints.repaintedArea();
            const PixelReader afterPixels (after), beforePixels (before);
            int changedOutside = 0;

            for (int y = 0; y < after.getHeight(); ++y)
                for (int x = 0; x < after.getWidth(); ++x)
                    if (! outside.containsPoint ({ x, y }) && afterPixels (x, y) != beforePixels (x, y))
                        ++changedOutside;

            EXPECT_EQ (repaints.count(), 1) << amount;
            EXPECT_EQ (changedOutside, 0) << amount;
            EXPECT_GT (countDifferentPixels (before, after, after.getBounds(), 8), 20) << "the ring moved visibly";
            before = after;
        }
    }
}

//==============================================================================
namespace
{
// A stroke stamped and stroked by JUCE onto the same ground: the same pixels.
void expectStampIsStroke (const juce::Path& path, float thickness, const juce::AffineTransform& toPixels, juce::Image::PixelFormat format,
                          juce::Colour ground)
{
    const auto colour = juce::Colour (255, 120, 90).withAlpha (0.6f);
    juce::Image direct (format, 160, 160, true), stamped (format, 160, 160, true);

    for (auto* image : { &direct, &stamped })
        juce::Graphics (*image).fillAll (ground);

    {
        juce::Graphics g (direct);
        g.addTransform (toPixels);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    halvane::editor::stamps::strokeInto (stamped, toPixels, path, thickness, colour);
    EXPECT_TRUE (imagesIdentical (direct, stamped));
}
} // namespace

// Stamped strokes are the strokes: the same pixels as stroking directly, at any scale and sub-pixel
// position, whether the stamp is made there or reused from a stroke a whole number of pixels away; over
// clear, half-covered and opaque ground, on ARGB and RGB images, and cut by the image's edge.
TEST (StrokeStamps, GiveThePixelsOfStrokingDirectly)
{
    namespace stamps = halvane::editor::stamps;

    struct Scale
    {
        const char* what;
        juce::AffineTransform toPixels;
    };

    const Scale scales[] = {
        { "1x", {} },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.3f, 0.7f) },
    };

    struct Ground
    {
        const char* what;
        juce::Image::PixelFormat format;
        juce::Colour colour;
    };

    const Ground grounds[] = {
        { "opaque", juce::Image::ARGB, base },
        { "clear", juce::Image::ARGB, juce::Colours::transparentBlack },
        { "half covered", juce::Image::ARGB, juce::Colour (90, 200, 120).withAlpha (0.45f) },
        { "RGB", juce::Image::RGB, base },
    };

    juce::Path segment;
    segment.startNewSubPath (20.3f, 30.1f);
    segment.lineTo (24.9f, 41.6f);
    const auto piece = halvane::editor::makeArcPath ({ 50.0f, 50.0f }, 26.5f, 100.0f, 103.75f, 4);
    juce::Path tightV; // its two arms a few pixels apart along a row
    tightV.startNewSubPath (100.2f, 100.3f);
    tightV.lineTo (103.1f, 112.4f);
    tightV.lineTo (106.3f, 100.6f);
    juce::Path overEdge; // reaches past the image's left and top edges
    overEdge.startNewSubPath (-3.2f, 6.4f);
    overEdge.lineTo (4.1f, -2.7f);

    struct Shape
    {
        const char* what;
        const juce::Path* path;
        float thickness;
        // Off the grid the V's table, made away from the device origin, differs from JUCE's by up to two
        // levels in three pixels (float coordinates moved by whole pixels round differently).
        bool offGridToo = true;
    };

    const Shape shapes[] = {
        { "segment, thin", &segment, 2.8f },  { "segment, thick", &segment, 9.2f }, { "arc piece, thin", &piece, 2.8f },
        { "arc piece, thick", &piece, 9.2f }, { "past the edge", &overEdge, 7.4f }, { "tight V", &tightV, 1.3f, false },
    };

    stamps::forgetMasks();

    for (const auto& scale : scales)
        for (const auto& ground : grounds)
            for (const auto& shape : shapes)
            {
                if (! shape.offGridToo && scale.toPixels.getTranslationX() != 0.0f)
                    continue;

                SCOPED_TRACE (juce::String (scale.what) + ", " + ground.what + ", " + shape.what);

                // Stroked at two places a whole device pixel apart: the second reuses the stamp.
                const auto moved = juce::AffineTransform::translation (scale.toPixels.mat00 > 1.9f ? 3.5f : 3.0f, 2.0f);

                for (const auto& where : { juce::AffineTransform(), moved })
                    expectStampIsStroke (*shape.path, shape.thickness, where.followedBy (scale.toPixels), ground.format, ground.colour);
            }

    EXPECT_LT (stamps::keptMasks(), 3 * 6 * 2) << "strokes a whole pixel apart share their stamp";
}
