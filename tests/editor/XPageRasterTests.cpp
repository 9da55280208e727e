// The generic pages draw their ribbons and dots straight into kept pictures with their own rasteriser;
// drawn directly, JUCE draws them. Both must give the same pixels for the shapes the pages draw: shallow
// waves, steep peaks, sharp turns, thin cores and wide faint glows, at 1x and 2x.

#include "editor/render/StillLayer.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"
#include "editor/render/XPageRasterBlend.h"
#include "editor/support/ColumnStrokeReference.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

namespace
{
namespace xpage = halvane::editor::xpage;
using halvane::editor::StillLayer;

const juce::Rectangle<int> area { 0, 0, 200, 100 };
const auto background = juce::Colour (0xff101820);
const auto ink = juce::Colour (0xffc890ff);

using Points = std::vector<juce::Point<float>>;

// A polyline sampled every `step` units across the area.
Points across (float step, const std::function<float (float)>& y)
{
    Points points;

    for (auto x = 8.0f; x <= 192.0f; x += step)
        points.push_back ({ x, y (x) });

    return points;
}

Points gentleWave()
{
    return across (2.0f, [] (float x) { return 50.0f + 18.0f * std::sin (x * 0.05f); });
}

// Narrow peaks like the shimmer layer's: flanks tens of pixels tall within a few pixels across.
Points peaks()
{
    return across (1.5f, [] (float x) { return 85.0f - 70.0f * std::pow (std::max (0.0f, std::sin (x * 0.09f)), 12.0f); });
}

// A zigzag: every joint a sharp turn.
Points zigzag()
{
    return across (9.0f, [] (float x) { return ((int) std::lround (x / 9.0f)) % 2 == 0 ? 20.0f : 80.0f; });
}

struct StrokeCase
{
    const char* name;
    Points (*points)();
    float width, alpha;
};

// Drift's terrain: 129 points across, a few pixels apart, shallow with a steeper rise in the middle.
Points terrain()
{
    return across (184.0f / 128.0f,
                   [] (float x) { return 60.0f - 14.0f * std::sin (x * 0.04f) - 30.0f * std::exp (-0.01f * (x - 100.0f) * (x - 100.0f)); });
}

// Points closer together than a pixel column: the column sweep passes several of them at once.
Points crowded()
{
    return across (0.37f, [] (float x) { return 50.0f + 30.0f * std::sin (x * 0.11f) + 6.0f * std::sin (x * 1.3f); });
}

const StrokeCase strokeCases[] = {
    { "waveCore", gentleWave, 1.2f, 0.55f }, { "waveGlow", gentleWave, 11.0f, 0.08f }, { "peaksCore", peaks, 1.0f, 0.9f },
    { "peaksGlow", peaks, 9.0f, 0.25f },     { "zigzagCore", zigzag, 1.5f, 0.8f },     { "zigzagWide", zigzag, 6.0f, 0.35f },
    { "terrainGlow", terrain, 6.0f, 0.1f },  { "crowdedCore", crowded, 1.1f, 0.7f },   { "crowdedGlow", crowded, 8.0f, 0.2f },
};

// The area painted at `scale`, directly or through a kept picture.
juce::Image render (float scale, bool kept, const std::function<void (juce::Graphics&)>& shapes)
{
    juce::Image image (juce::Image::RGB, (int) (200 * scale), (int) (100 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto paint = [&] (juce::Graphics& s)
    {
        s.fillAll (background);
        const xpage::raster::ScopedClip clip (s, area);
        shapes (s);
    };

    StillLayer layer (StillLayer::Opacity::opaque);

    if (kept)
        layer.draw (g, area.toFloat(), 1, paint);
    else
        paint (g);

    return image;
}

struct Difference
{
    int over = 0, largest = 0;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    const halvane::test::editor::PixelReader pixelsA (a), pixelsB (b);
    Difference d;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pixelsA (x, y), q = pixelsB (x, y);
            const auto level = std::max (
                { std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            d.largest = std::max (d.largest, level);
            d.over += level > 24 ? 1 : 0;
        }

    return d;
}

int inkedPixels (const juce::Image& image)
{
    const halvane::test::editor::PixelReader pixels (image);
    int inked = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += pixels (x, y) != background ? 1 : 0;

    return inked;
}
} // namespace

TEST (XPageRaster, StrokesGiveJucePixels)
{
    for (const auto& c : strokeCases)
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto points = c.points();
            const auto shapes = [&] (juce::Graphics& g) { xpage::strokeAcross (g, points, c.width, ink.withAlpha (c.alpha)); };
            const auto direct = render (scale, false, shapes);
            const auto kept = render (scale, true, shapes);
            const auto d = compare (direct, kept);

            EXPECT_GT (inkedPixels (kept), 100) << c.name << " at " << scale << "x";
            EXPECT_EQ (d.over, 0) << c.name << " at " << scale << "x: largest difference " << d.largest << " levels";
        }
}

TEST (XPageRaster, DotsGiveJucePixels)
{
    // Sparks' cores up to their brightest, and their wide faint halos.
    const struct
    {
        float radius, alpha;
    } dots[] = { { 0.6f, 0.62f }, { 1.3f, 0.62f }, { 2.4f, 0.62f }, { 1.3f, 0.05f }, { 8.0f, 0.12f } };

    for (const auto [radius, alpha] : dots)
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto shapes = [&, radius = radius, alpha = alpha] (juce::Graphics& g)
            {
                for (int i = 0; i < 12; ++i)
                    xpage::fillDot (g, 12.3f + 15.1f * (float) i, 30.0f + 3.7f * (float) i, radius, ink.withAlpha (alpha));
            };
            const auto d = compare (render (scale, false, shapes), render (scale, true, shapes));

            EXPECT_EQ (d.over, 0) << "radius " << radius << ", alpha " << alpha << " at " << scale << "x: largest " << d.largest;
        }
}

TEST (XPageRaster, FadeGivesJucePixels)
{
    // A well's pictures at activity 0 and 1, faded into the picture being made as copying the first and
    // laying the second over it at the activity would: at whole and sub-pixel places, cut by the clip, in
    // pictures with and without alpha.
    const struct
    {
        juce::Rectangle<float> well;
        juce::Rectangle<int> clip;
    } places[] = { { { 20.0f, 10.0f, 120.0f, 70.0f }, area },
                   { { 13.3f, 8.6f, 150.4f, 61.7f }, area },
                   { { 13.3f, 8.6f, 150.4f, 61.7f }, { 40, 20, 60, 30 } } };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& place : places)
            for (const auto scale : { 1.0f, 2.0f })
                for (const auto amount : { 0.004f, 0.37f, 0.5f, 0.996f })
                {
                    const auto device = place.well.transformedBy (juce::AffineTransform::scale (scale));
                    const auto left = (int) std::floor (device.getX()), top = (int) std::floor (device.getY());
                    const juce::Rectangle<int> placed (left, top, (int) std::ceil (device.getRight()) - left,
                                                       (int) std::ceil (device.getBottom()) - top);

                    // Bright and dark ends so that the sums reach the top and bottom of a channel.
                    const auto picture = [&] (juce::Colour from, juce::Colour to)
                    {
                        juce::Image image (format, placed.getWidth(), placed.getHeight(), false);
                        juce::Graphics g (image);
                        g.setGradientFill (
                            juce::ColourGradient (from, 0.0f, 0.0f, to, (float) placed.getWidth(), (float) placed.getHeight(), false));
                        g.fillAll();
                        return image;
                    };
                    const auto unlit = picture (juce::Colours::black, juce::Colours::white);
                    const auto lit = picture (juce::Colours::white, juce::Colour (0xff2060a0));

                    juce::Image expected (format, (int) (200 * scale), (int) (100 * scale), false);
                    {
                        juce::Graphics g (expected);
                        g.fillAll (background);
                        g.reduceClipRegion (place.clip.transformedBy (juce::AffineTransform::scale (scale)));
                        g.drawImageAt (unlit, left, top);
                        g.setOpacity (amount);
                        g.drawImageAt (lit, left, top);
                    }

                    juce::Image faded (format, (int) (200 * scale), (int) (100 * scale), false);
                    {
                        juce::Graphics g (faded);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        StillLayer layer (StillLayer::Opacity::opaqueAsTarget);
                        layer.draw (g, area.toFloat(), 1,
                                    [&] (juce::Graphics& s)
                                    {
                                        s.fillAll (background);
                                        const xpage::raster::ScopedClip clip (s, place.clip);
                                        EXPECT_TRUE (xpage::raster::fade (s, unlit, lit, place.well, amount));
                                    });
                    }

                    const auto d = compare (expected, faded);
                    EXPECT_LE (d.largest, 1) << place.well.toString() << " clipped to " << place.clip.toString() << " at " << scale << "x, "
                                             << amount << ", format " << (int) format;
                }
}

TEST (XPageRaster, FadeGivesTheByteByBytePixels)
{
    // The fade against its byte-by-byte form, exactly: pictures of every byte value, rows whose bytes fill
    // whole steps and leave tails, the ends of the opacity range, both formats, at 1x and 2x.
    const juce::Rectangle<float> wells[] = { { 20.0f, 10.0f, 37.0f, 9.0f }, { 13.3f, 8.6f, 150.4f, 61.7f }, { 3.0f, 5.0f, 16.0f, 4.0f } };
    juce::Random random (17);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& well : wells)
            for (const auto scale : { 1.0f, 2.0f })
                for (const auto amount : { 0.0f, 0.004f, 0.5f, 0.996f, 1.0f })
                {
                    const auto device = well.transformedBy (juce::AffineTransform::scale (scale));
                    const auto left = (int) std::floor (device.getX()), top = (int) std::floor (device.getY());
                    const juce::Rectangle<int> placed (left, top, (int) std::ceil (device.getRight()) - left,
                                                       (int) std::ceil (device.getBottom()) - top);

                    const auto noise = [&]
                    {
                        juce::Image image (format, placed.getWidth(), placed.getHeight(), false);
                        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

                        for (int y = 0; y < image.getHeight(); ++y)
                            for (int i = 0; i < image.getWidth() * data.pixelStride; ++i)
                                data.getLinePointer (y)[i] = (juce::uint8) random.nextInt (256);

                        return image;
                    };
                    const auto from = noise(), to = noise();
                    const auto name = well.toString() + " at " + juce::String (scale) + "x, " + juce::String (amount) + ", format "
                                      + juce::String ((int) format);

                    juce::Image target (format, (int) (200 * scale), (int) (100 * scale), false);
                    juce::Graphics g (target);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    StillLayer layer (StillLayer::Opacity::opaqueAsTarget);

                    layer.draw (g, area.toFloat(), 1,
                                [&] (juce::Graphics& s)
                                {
                                    s.fillAll (background);
                                    const auto* canvas = StillLayer::canvasBeingMade();
                                    auto expected = canvas->image.createCopy();
                                    {
                                        const juce::Image::BitmapData out (expected, juce::Image::BitmapData::readWrite);
                                        const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
                                        const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);
                                        const auto alpha = juce::Colours::black.withAlpha (amount).getAlpha();

                                        for (int y = 0; y < placed.getHeight(); ++y)
                                            halvane::test::fadeByBytes (out.getPixelPointer (left, top + y), a.getLinePointer (y),
                                                                        b.getLinePointer (y), placed.getWidth() * out.pixelStride, alpha);
                                    }

                                    const xpage::raster::ScopedClip clip (s, area);
                                    ASSERT_TRUE (xpage::raster::fade (s, from, to, well, amount)) << name;

                                    const juce::Image::BitmapData made (canvas->image, juce::Image::BitmapData::readOnly);
                                    const juce::Image::BitmapData wanted (expected, juce::Image::BitmapData::readOnly);
                                    int differing = 0;

                                    for (int y = 0; y < expected.getHeight(); ++y)
                                        differing += std::memcmp (made.getLinePointer (y), wanted.getLinePointer (y),
                                                                  (size_t) (expected.getWidth() * made.pixelStride))
                                                     != 0;

                                    EXPECT_EQ (differing, 0) << name << ": rows differing";
                                });
                }
}

namespace
{
// A tile of random levels over random pixels, as the stroke raster hands the blend: each column's levels
// in a run of rows (some columns none), pens' colours premultiplied.
struct RandomTile
{
    static constexpr int rows = 24, stride = xpage::raster::tileColumns * 4 + 8;

    int bytesPerPixel, penCount, columns, lineStride;
    xpage::raster::PenBytes pens[2];
    alignas (16) juce::int16 top[xpage::raster::tileColumns], bottom[xpage::raster::tileColumns];
    std::vector<juce::uint16> levels[2];
    std::vector<juce::uint8> pixels;

    RandomTile (int bytes, int pensUsed, int width, bool opaque, juce::Random& random)
        : bytesPerPixel (bytes), penCount (pensUsed), columns (width), lineStride (width * bytes + 5)
    {
        for (auto& pen : pens)
        {
            pen = {};
            pen.alpha = (juce::uint16) (opaque ? 255 : 1 + random.nextInt (255));

            // A premultiplied colour's bytes, repeated pixel after pixel.
            for (int i = 0; i < 24; ++i)
                pen.source[i] = i < bytesPerPixel ? (juce::uint16) ((i == 3 ? 255 : random.nextInt (256)) * pen.alpha / 255)
                                                  : pen.source[i - bytesPerPixel];
        }

        pixels.resize ((size_t) (lineStride * rows));

        for (auto& byte : pixels)
            byte = (juce::uint8) random.nextInt (256);

        for (auto& tile : levels)
            tile.assign ((size_t) (rows * stride), 0);

        for (int c = 0; c < xpage::raster::tileColumns; ++c)
        {
            top[c] = (juce::int16) (c < columns && (c == 0 || random.nextInt (5) > 0) ? random.nextInt (rows) : 32767);
            bottom[c] = (juce::int16) (top[c] < rows ? top[c] + random.nextInt (rows - top[c]) : -32768);

            for (int y = top[c]; y <= bottom[c]; ++y)
                for (int k = 0; k < penCount; ++k)
                {
                    const auto level = (juce::uint16) (random.nextInt (3) == 0 ? 256 : random.nextInt (257));

                    for (int b = 0; b < bytesPerPixel; ++b)
                        levels[k][(size_t) (y * stride + c * bytesPerPixel + b)] = level;
                }
        }
    }

    void blend (void (*form) (const xpage::raster::TileBlend&) noexcept)
    {
        juce::uint16* tiles[2] = { levels[0].data(), levels[1].data() };
        form ({ pixels.data(), lineStride, bytesPerPixel, columns * bytesPerPixel, 0, rows - 1, 0, top, bottom, tiles, stride, pens,
                penCount });
    }
};

} // namespace

TEST (XPageRaster, WideTileBlendGivesTheNarrowBytes)
{
    // The tile blend in AVX2 against SSE2, byte for byte, pixels and cleared tiles: one and two pens,
    // three and four bytes a pixel, tiles narrower than a step, rows whose columns start and end anywhere,
    // levels from none to whole, pens from faint to opaque.
    namespace raster = xpage::raster;

    if (! raster::avx2BlendAvailable())
        GTEST_SKIP() << "no AVX2 here";

    juce::Random random (29);

    for (const auto bytesPerPixel : { 3, 4 })
        for (const auto penCount : { 1, 2 })
            for (const auto columns : { 16, 13, 5, 2 })
                for (int round = 0; round < 8; ++round)
                {
                    RandomTile narrow (bytesPerPixel, penCount, columns, round == 0, random);
                    auto wide = narrow;
                    const auto before = narrow.pixels;
                    narrow.blend (raster::blendTileSse2);
                    wide.blend (raster::blendTileAvx2);

                    const auto name = juce::String (bytesPerPixel) + " bytes, " + juce::String (penCount) + " pens, "
                                      + juce::String (columns) + " columns, round " + juce::String (round);
                    EXPECT_EQ (narrow.pixels, wide.pixels) << name;
                    EXPECT_NE (wide.pixels, before) << name;

                    for (int k = 0; k < 2; ++k)
                    {
                        EXPECT_EQ (narrow.levels[k], wide.levels[k]) << name;
                        EXPECT_EQ (std::count (wide.levels[k].begin(), wide.levels[k].end(), 0), (std::ptrdiff_t) wide.levels[k].size())
                            << name;
                    }
                }
}

namespace
{
// Where a picture is made: the editor's scale, a sub-pixel offset and the clip drawing is limited to.
struct RasterPlace
{
    float scale;
    juce::Point<float> offset;
    juce::Rectangle<int> clip;
};

// The picture a still layer makes at a place, drawn by draw into the clipped canvas being made.
juce::Image madeAt (StillLayer::Opacity opacity, const RasterPlace& place,
                    const std::function<void (juce::Graphics&, const StillLayer::Canvas&)>& draw)
{
    juce::Image target (juce::Image::RGB, (int) (220 * place.scale), (int) (120 * place.scale), true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (place.scale));
    juce::Image made;
    StillLayer layer (opacity);

    layer.draw (g, area.toFloat() + place.offset, 1,
                [&] (juce::Graphics& s)
                {
                    s.fillAll (opacity == StillLayer::Opacity::opaque ? background : background.withAlpha (0.5f));
                    const xpage::raster::ScopedClip scoped (s, place.clip);
                    const auto* canvas = StillLayer::canvasBeingMade();
                    draw (s, *canvas);
                    made = canvas->image.createCopy();
                });

    return made;
}

juce::String describe (const RasterPlace& place, StillLayer::Opacity opacity)
{
    return juce::String (place.scale) + "x, clip " + place.clip.toString()
           + (opacity == StillLayer::Opacity::opaque ? ", opaque" : ", transparent");
}

// Rows whose bytes differ between two pictures of one size, and the pixels of the first unlike its corner.
struct RowComparison
{
    int differing = 0, inked = 0;
};

RowComparison compareRows (const juce::Image& first, const juce::Image& second)
{
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    const halvane::test::editor::PixelReader firstPixels (first);
    RowComparison result;

    for (int y = 0; y < first.getHeight(); ++y)
    {
        result.differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (first.getWidth() * a.pixelStride)) != 0;

        for (int x = 0; x < first.getWidth(); ++x)
            result.inked += firstPixels (x, y) != firstPixels (0, 0) ? 1 : 0;
    }

    return result;
}

// The strokes drawn column by column straight onto the canvas's pixels, each pen in turn.
void strokeCanvasByColumns (const StillLayer::Canvas& canvas, juce::Rectangle<int> clip, const Points& points,
                            const std::vector<xpage::raster::Pen>& pens)
{
    const auto device = clip.transformedBy (canvas.transform).getIntersection (canvas.image.getBounds());
    const juce::Image::BitmapData data (canvas.image, juce::Image::BitmapData::readWrite);
    const auto radiusScale = std::sqrt (std::abs (canvas.transform.getDeterminant()));

    for (const auto& pen : pens)
    {
        auto devicePoints = points;

        for (auto& p : devicePoints)
            canvas.transform.transformPoint (p.x, p.y);

        halvane::test::strokeByColumns (data, device, devicePoints, 0.5f * pen.width * radiusScale, pen.colour);
    }
}

// Overlapping dots, so that dots blend over dots.
constexpr int dotCount = 14;

juce::Point<float> dotCentre (int i) { return { 4.3f + 14.1f * (float) i, 12.0f + 6.7f * (float) i }; }

// The dots blended pixel by pixel straight onto the canvas's pixels.
void discsOnCanvasByPixels (const StillLayer::Canvas& canvas, juce::Rectangle<int> clip, float radius, juce::Colour colour)
{
    const auto device = clip.transformedBy (canvas.transform).getIntersection (canvas.image.getBounds());
    const juce::Image::BitmapData data (canvas.image, juce::Image::BitmapData::readWrite);
    const auto radiusScale = std::sqrt (std::abs (canvas.transform.getDeterminant()));

    for (int i = 0; i < dotCount; ++i)
    {
        auto centre = dotCentre (i);
        canvas.transform.transformPoint (centre.x, centre.y);
        halvane::test::discByPixels (data, device, centre.x, centre.y, radius * radiusScale, colour);
    }
}
} // namespace

TEST (XPageRaster, StrokesGiveTheColumnByColumnPixels)
{
    // The tiles blended row by row against the column-by-column rasteriser they replaced, byte for byte,
    // on the picture being made: one pen and a glow with its core in one pass, opaque and transparent
    // pictures, sub-pixel places, clips that cut strokes and tiles, colours up to fully opaque.
    namespace raster = xpage::raster;
    using Pens = std::vector<raster::Pen>;

    const Pens penSets[] = { { { 11.0f, ink.withAlpha (0.08f) }, { 1.2f, ink.withAlpha (0.55f) } },
                             { { 6.0f, juce::Colour (0xff42e0ff).withAlpha (0.35f) } },
                             { { 4.0f, juce::Colour (0xff40ec92).withAlpha (0.7f) }, { 0.85f, juce::Colours::white } } };

    const RasterPlace places[] = {
        { 1.0f, {}, area }, { 2.0f, {}, { 23, 7, 141, 63 } }, { 1.5f, { 0.37f, 0.61f }, area }, { 2.0f, { 0.3f, 0.2f }, { 150, 0, 9, 100 } }
    };

    // Faint glows sampled as finely as the rest: the form the column-by-column rasteriser gives.
    const raster::ScopedExactStrokes exact;

    for (const auto& c : strokeCases)
        for (const auto& pens : penSets)
            for (const auto& place : places)
                for (const auto opacity : { StillLayer::Opacity::opaque, StillLayer::Opacity::transparent })
                {
                    const auto points = c.points();
                    const auto tiled = madeAt (
                        opacity, place,
                        [&] (juce::Graphics& s, const StillLayer::Canvas&)
                        { EXPECT_TRUE (raster::strokeAcross (s, points.data(), (int) points.size(), pens.data(), (int) pens.size())); });
                    const auto columns = madeAt (opacity, place,
                                                 [&] (juce::Graphics&, const StillLayer::Canvas& canvas)
                                                 { strokeCanvasByColumns (canvas, place.clip, points, pens); });
                    ASSERT_TRUE (tiled.isValid() && columns.isValid());
                    ASSERT_EQ (tiled.getFormat(), columns.getFormat());

                    const auto compared = compareRows (tiled, columns);
                    const auto name =
                        juce::String (c.name) + ", " + juce::String ((int) pens.size()) + " pens at " + describe (place, opacity);
                    EXPECT_EQ (compared.differing, 0) << name << ": rows differing";
                    EXPECT_GT (compared.inked, 20) << name;
                }
}

TEST (XPageRaster, DotsGiveThePixelByPixelPixels)
{
    // Dots' levels blended a row at a time against blending each pixel with JUCE's pixel operations, byte
    // for byte: sampled small dots (finely when bright), rim-distance large ones, rows narrower and wider
    // than a blend's eight pixels, sub-pixel places, clips cutting dots, opaque and transparent pictures.
    namespace raster = xpage::raster;

    const struct
    {
        float radius;
        juce::Colour colour;
    } dots[] = { { 0.6f, ink.withAlpha (0.62f) }, { 1.3f, ink.withAlpha (0.05f) },
                 { 1.9f, juce::Colours::white },  { 2.4f, juce::Colour (0xff42e0ff).withAlpha (0.62f) },
                 { 8.0f, ink.withAlpha (0.12f) }, { 17.5f, juce::Colour (0xff40ec92) } };

    const RasterPlace places[] = { { 1.0f, {}, area },
                                   { 1.5f, { 0.37f, 0.61f }, { 31, 9, 120, 51 } },
                                   { 2.0f, { 0.3f, 0.2f }, { 101, 0, 7, 100 } } };

    for (const auto& dot : dots)
        for (const auto& place : places)
            for (const auto opacity : { StillLayer::Opacity::opaque, StillLayer::Opacity::transparent })
            {
                const auto tiled = madeAt (opacity, place,
                                           [&] (juce::Graphics& s, const StillLayer::Canvas&)
                                           {
                                               for (int i = 0; i < dotCount; ++i)
                                               {
                                                   const auto centre = dotCentre (i);
                                                   EXPECT_TRUE (raster::fillDisc (s, centre.x, centre.y, dot.radius, dot.colour));
                                               }
                                           });
                const auto pixels = madeAt (opacity, place,
                                            [&] (juce::Graphics&, const StillLayer::Canvas& canvas)
                                            { discsOnCanvasByPixels (canvas, place.clip, dot.radius, dot.colour); });

                const auto name = "radius " + juce::String (dot.radius) + " at " + describe (place, opacity);
                ASSERT_TRUE (tiled.isValid() && pixels.isValid()) << name;

                const auto compared = compareRows (tiled, pixels);
                EXPECT_EQ (compared.differing, 0) << name << ": rows differing";
                EXPECT_GT (compared.inked, 4) << name;
            }
}

TEST (XPageRaster, DrawsIntoPartOfALargerImageAsIntoAPictureOfItsOwn)
{
    // Drawn straight into the window, strokes and dots land in a sub-image of the window's pixels: the same
    // bytes there as in a picture of that size, and none outside it.
    namespace raster = xpage::raster;
    const raster::Pen pens[] = { { 11.0f, ink.withAlpha (0.08f) }, { 1.2f, ink.withAlpha (0.55f) } };
    const auto points = gentleWave();
    const auto spikes = peaks();

    const auto drawInto = [&] (const juce::Image& image, const juce::AffineTransform& transform)
    {
        juce::Graphics g (image);
        const StillLayer::Canvas canvas { image, transform, &g };
        const auto* outer = StillLayer::exchangeCanvas (&canvas);
        {
            const raster::ScopedClip clip (g, area);
            EXPECT_TRUE (raster::strokeAcross (g, points.data(), (int) points.size(), pens, 2));
            EXPECT_TRUE (raster::strokeAcross (g, spikes.data(), (int) spikes.size(), 4.0f, juce::Colours::white.withAlpha (0.7f)));

            for (int i = 0; i < 12; ++i)
                EXPECT_TRUE (raster::fillDisc (g, 3.0f + 17.3f * (float) i, 20.0f + 6.1f * (float) i, 0.8f + 0.9f * (float) i,
                                               ink.withAlpha (0.62f)));
        }
        StillLayer::exchangeCanvas (outer);
    };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto scale : { 1.0f, 2.0f })
        {
            const juce::Rectangle<int> pixels (37, 11, (int) (200 * scale), (int) (100 * scale));
            const auto transform = juce::AffineTransform::scale (scale).translated (0.3f, 0.6f);
            const auto fill = background.withAlpha (format == juce::Image::RGB ? 1.0f : 0.5f);

            juce::Image window (format, pixels.getRight() + 23, pixels.getBottom() + 9, false, juce::SoftwareImageType());
            juce::Image own (format, pixels.getWidth(), pixels.getHeight(), false, juce::SoftwareImageType());
            window.clear (window.getBounds(), fill);
            own.clear (own.getBounds(), fill);

            drawInto (window.getClippedImage (pixels), transform);
            drawInto (own, transform);

            const auto name = juce::String (format == juce::Image::RGB ? "RGB" : "ARGB") + " at " + juce::String (scale) + "x";
            const juce::Image::BitmapData a (window, pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight());
            const juce::Image::BitmapData b (own, juce::Image::BitmapData::readOnly);
            const halvane::test::editor::PixelReader ownPixels (own), windowPixels (window);
            int differing = 0, outside = 0, inked = 0;

            for (int y = 0; y < own.getHeight(); ++y)
            {
                differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (own.getWidth() * b.pixelStride)) != 0;

                for (int x = 0; x < own.getWidth(); ++x)
                    inked += ownPixels (x, y) != ownPixels (0, 0) ? 1 : 0;
            }

            for (int y = 0; y < window.getHeight(); ++y)
                for (int x = 0; x < window.getWidth(); ++x)
                    outside += ! pixels.contains (x, y) && windowPixels (x, y) != windowPixels (0, 0) ? 1 : 0;

            EXPECT_EQ (differing, 0) << name << ": rows differing";
            EXPECT_EQ (outside, 0) << name << ": pixels written outside";
            EXPECT_GT (inked, 1000) << name;
        }
}

namespace
{
// How a picture drawn otherwise departs from the finely drawn one: the pixels unlike the ground in the
// fine one, how many of them differ by more than `limit` in any byte, and the largest difference.
struct Departure
{
    int inked = 0, far = 0, largest = 0;
};

Departure departureOf (const juce::Image& finely, const juce::Image& other, int limit)
{
    const juce::Image::BitmapData a (finely, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (other, juce::Image::BitmapData::readOnly);
    const auto* ground = a.getPixelPointer (0, 0);
    Departure d;

    for (int y = 0; y < finely.getHeight(); ++y)
        for (int x = 0; x < finely.getWidth(); ++x)
        {
            const auto* p = a.getPixelPointer (x, y);
            const auto* q = b.getPixelPointer (x, y);
            auto largest = 0;

            for (int i = 0; i < a.pixelStride; ++i)
                largest = std::max (largest, std::abs ((int) p[i] - (int) q[i]));

            d.inked += std::memcmp (p, ground, (size_t) a.pixelStride) != 0 ? 1 : 0;
            d.far += largest > limit ? 1 : 0;
            d.largest = std::max (d.largest, largest);
        }

    return d;
}
} // namespace

TEST (XPageRaster, FaintGlowsSampledOnceStayNearTheFineSampling)
{
    // A wide faint pen takes one sample per pixel column. Against the same pen sampled finely (as the
    // column-by-column rasteriser does): no pixel further off than the pen's own opacity, and at most one
    // in a hundred of the stroke's pixels off by more than half of it. Glows alone and under their cores,
    // on every shape, sub-pixel places and clips, opaque and transparent pictures. A glow two units too
    // wide must fail the same check.
    namespace raster = xpage::raster;
    using Pens = std::vector<raster::Pen>;

    const Pens penSets[] = { { { 11.0f, ink.withAlpha (0.08f) }, { 1.2f, ink.withAlpha (0.55f) } },
                             { { 16.0f, juce::Colour (0xff42e0ff).withAlpha (0.15f) } },
                             { { 4.0f, juce::Colour (0xff40ec92).withAlpha (0.12f) }, { 0.85f, juce::Colours::white } } };

    const RasterPlace places[] = { { 1.0f, {}, area }, { 2.0f, {}, { 23, 7, 141, 63 } }, { 1.5f, { 0.37f, 0.61f }, area } };
    auto sampledDiffer = false;

    for (const auto& c : strokeCases)
        for (const auto& pens : penSets)
            for (const auto& place : places)
                for (const auto opacity : { StillLayer::Opacity::opaque, StillLayer::Opacity::transparent })
                {
                    const auto points = c.points();
                    const auto stroke = [&] (const Pens& drawn)
                    {
                        return [&] (juce::Graphics& s, const StillLayer::Canvas&)
                        { EXPECT_TRUE (raster::strokeAcross (s, points.data(), (int) points.size(), drawn.data(), (int) drawn.size())); };
                    };

                    const auto once = madeAt (opacity, place, stroke (pens));
                    const auto finely = [&]
                    {
                        const raster::ScopedExactStrokes exact;
                        return madeAt (opacity, place, stroke (pens));
                    }();

                    auto widened = pens;
                    widened.front().width += 2.0f;
                    const auto tooWide = madeAt (opacity, place, stroke (widened));

                    const auto whole = (int) std::ceil (255.0f * pens.front().colour.getFloatAlpha());
                    const auto half = (whole + 1) / 2;
                    const auto name =
                        juce::String (c.name) + ", " + juce::String ((int) pens.size()) + " pens at " + describe (place, opacity);
                    const auto d = departureOf (finely, once, half);
                    const auto fault = departureOf (finely, tooWide, half);

                    EXPECT_LE (d.largest, whole) << name;
                    EXPECT_LE (d.far * 100, d.inked) << name << ": " << d.far << " of " << d.inked << " pixels off by more than " << half;
                    EXPECT_GT (fault.far * 100, fault.inked) << name << ": a glow too wide passes";
                    sampledDiffer = sampledDiffer || d.largest > 0;
                }

    EXPECT_TRUE (sampledDiffer) << "no glow was sampled otherwise";
}
