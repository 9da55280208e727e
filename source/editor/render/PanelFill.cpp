#include "editor/render/PanelFill.h"

#include "editor/render/LinearGradientRows.h"
#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"
#include "common/CpuFeatures.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace halvane::editor::panelfill
{
namespace
{
// JUCE's linear gradient as its software renderer fills it (RenderingHelpers' GradientPixelIterators::
// Linear): the same lookup table, and the same table index for each device pixel.
class LinearGradientPixels
{
public:
    // JUCE 7.0.5's fill iterates over every entry of the table (limited to numEntries, one past its end).
    LinearGradientPixels (const juce::ColourGradient& gradient, const juce::AffineTransform& device)
        : rows (rowsOf (gradient, device, table)), rowStart (rows.start)
    {}

    void setY (int y) noexcept
    {
        if (rows.vertical)
            rowIndex = rows.rowIndex (y);
        else
            rowStart = rows.rowStartOf (y);
    }

    int indexAt (int x) const noexcept { return rows.vertical ? rowIndex : rows.indexAt (x, rowStart); }

    // The table words of the row set last, four pixels at a time from x, as indexAt gives them: the
    // position stepping by `scale` a pixel (wrapping as JUCE's int arithmetic does). A copy of what it
    // needs, so the blend's stores into the target make nothing be read again.
    struct Row
    {
        const std::uint32_t* words;
        std::uint32_t scale, start;
        int numEntries, rowIndex;
        bool vertical;

        __m128i fourWords (int x) const noexcept
        {
            if (vertical)
                return _mm_set1_epi32 ((int) words[rowIndex]);

            const auto position = (std::uint32_t) x * scale - start;
            const auto word = [this] (std::uint32_t p)
            {
                const auto index = (int) p >> scaleBits;
                return (int) words[index < 0 ? 0 : (index > numEntries ? numEntries : index)];
            };

            return _mm_set_epi32 (word (position + 3 * scale), word (position + 2 * scale), word (position + scale), word (position));
        }

        // True when the pixels x to x + count - 1 all read inside the table: fourWordsInTable gives
        // fourWords' words there without limiting each index.
        bool staysInTable (int x, int count) const noexcept
        {
            return vertical || positionsStayInTable ((std::uint32_t) x * scale - start, scale, count, numEntries, scaleBits);
        }

        __m128i fourWordsInTable (int x) const noexcept
        {
            if (vertical)
                return _mm_set1_epi32 ((int) words[rowIndex]);

            const auto position = (std::uint32_t) x * scale - start;
            const auto word = [this] (std::uint32_t p) { return (int) words[p >> scaleBits]; };
            return _mm_set_epi32 (word (position + 3 * scale), word (position + 2 * scale), word (position + scale), word (position));
        }
    };

    Row row (const std::uint32_t* words) const noexcept
    {
        return { words, (std::uint32_t) rows.scale, (std::uint32_t) rowStart, rows.numEntries, rowIndex, rows.vertical };
    }

    static constexpr int scaleBits = edgefill::LinearGradientRows::numScaleBits;

    std::vector<juce::PixelARGB> table; // JUCE's, and its last entry again for the index one past its end

private:
    static edgefill::LinearGradientRows rowsOf (const juce::ColourGradient& gradient, const juce::AffineTransform& device,
                                                std::vector<juce::PixelARGB>& table)
    {
        juce::HeapBlock<juce::PixelARGB> lookup;
        int entries = 0;
        const auto line = edgefill::linearLineFor (gradient, device, lookup, entries);
        table.assign (lookup.get(), lookup.get() + entries);
        table.push_back (table.back());
        return { line.p1, line.p2, entries };
    }

    edgefill::LinearGradientRows rows;
    int rowStart = 0, rowIndex = 0;
};

juce::Rectangle<int> largestIntegerWithin (juce::Rectangle<float> r) noexcept
{
    const auto x1 = (int) std::ceil (r.getX());
    const auto y1 = (int) std::ceil (r.getY());
    return { x1, y1, (int) std::floor (r.getRight()) - x1, (int) std::floor (r.getBottom()) - y1 };
}

// The device pixels of a rectangle that JUCE leaves out of the clip for excludeClipRegion (rect).
juce::Rectangle<int> devicePixelsOf (juce::Rectangle<int> r, const juce::AffineTransform& device) noexcept
{
    return largestIntegerWithin (r.toFloat().transformedBy (device));
}

// The device transform to compose pixels for, or nothing when everything is drawn plainly.
std::optional<juce::AffineTransform> composing (juce::Graphics& g)
{
    if (StillLayer::isBypassed())
        return {};

    return StillLayer::deviceTransformOf (g);
}

// Everything the shadow and the body can touch.
juce::Rectangle<int> reachOf (const ShadowedPanel& panel)
{
    return panel.shape.getUnion (panel.shape.translated (0.0f, panel.drop)).getSmallestIntegerContainer().expanded (1);
}

void paintPlain (juce::Graphics& g, const ShadowedPanel& panel)
{
    // JUCE 7 sizes each fill's table by the clip: clipped to the panel first, the same pixels.
    const juce::Graphics::ScopedSaveState state (g);

    if (! g.reduceClipRegion (reachOf (panel).expanded (1)))
        return;

    g.setColour (panel.shadow);
    g.fillRoundedRectangle (panel.shape.translated (0.0f, panel.drop), panel.corner);
    g.setGradientFill (panel.body);
    g.fillRoundedRectangle (panel.shape, panel.corner);
}

using SoftwareRendererTarget = softwaretarget::Access;

// Calls use (words) with the row's words for the pixels from x, four at a time (words (i) for pixels i to
// i + 3; the last four may reach past the row): read straight from the table when every one of them
// lies inside it, the common case, each index limited otherwise.
template <typename Use>
void withRowWords (const LinearGradientPixels::Row& row, int x, int width, Use&& use)
{
    if (row.staysInTable (x, (width + 3) & ~3))
        use ([&row, x] (int i) { return row.fourWordsInTable (x + i); });
    else
        use ([&row, x] (int i) { return row.fourWords (x + i); });
}

// PixelARGB::blend of Layers plain colours in turn, then the row's words, over a row of target pixels: the
// colours' factors held in registers, whole groups of four without a count. The same arithmetic as
// softwaretarget::blendRowOverFrom, so the same pixels.
template <typename DestPixel, int Layers, typename Words>
void blendRowUnder (juce::uint8* line, int width, const softwaretarget::Over* layers, Words&& words) noexcept
{
    static_assert (Layers >= 0 && Layers <= 2);
    constexpr auto group = 4 * (int) sizeof (DestPixel);
    const auto blendFour = [&] (__m128i pixels, int i) noexcept
    {
        if constexpr (Layers > 0)
            pixels = layers[0].over (pixels);

        if constexpr (Layers > 1)
            pixels = layers[1].over (pixels);

        return softwaretarget::Over (words (i)).over (pixels);
    };

    auto i = 0;

    for (; i + 4 <= width; i += 4, line += group)
        softwaretarget::storePixels<DestPixel> (line, blendFour (softwaretarget::loadPixels<DestPixel> (line, 4), i), 4);

    if (i < width)
        softwaretarget::storePixels<DestPixel> (line, blendFour (softwaretarget::loadPixels<DestPixel> (line, width - i), i), width - i);
}

// Four-byte target pixels eight at a time where the processor has AVX2 (SoftwareTargetAvx2.cpp).
bool blendsEightAtATime() noexcept { return cpu::hasAvx2(); }

// The plain colours a covered middle's gradient is blended over, those that change anything (a colour with
// nothing in it, a shadowless panel's, leaves every pixel as it is: 256 times each channel, shifted down by
// 8, plus nothing).
struct UnderLayers
{
    UnderLayers (const std::vector<juce::PixelARGB>& under, const std::vector<std::uint32_t>& table)
    {
        for (const auto& colour : under)
            if (colour.getNativeARGB() != 0)
            {
                layers.emplace_back (_mm_set1_epi32 ((int) colour.getNativeARGB()));
                words.push_back (colour.getNativeARGB());
            }

        storeOnly = layers.empty() && std::all_of (table.begin(), table.end(), [] (std::uint32_t p) { return (p >> 24) == 0xffu; });
    }

    std::vector<softwaretarget::Over> layers;
    std::vector<std::uint32_t> words; // their native ARGB words
    bool storeOnly = false;           // an opaque colour blended over anything is that colour
};

// The whole groups of eight of a row whose positions all stay in the table (or a vertical gradient's), as
// blendRowUnder blends them. Returns how many pixels it did.
int blendEightsUnder (juce::uint8* line, int width, const UnderLayers& under, const LinearGradientPixels::Row& row, int x) noexcept
{
    const auto layers = under.storeOnly ? -1 : (int) under.words.size();
    return softwaretarget::blendGradientRowWide (line, width, under.words.data(), layers,
                                                 { row.words, row.scale, row.start, row.numEntries, row.rowIndex, row.vertical }, x);
}

static_assert (softwaretarget::GradientRow::shift == LinearGradientPixels::scaleBits);

// One row from pixel x: each layer blended in turn, as JUCE fills them one after the other, then the
// gradient's own table entry. The same arithmetic on the same pixels, so the same result.
template <typename DestPixel>
void blendRowOfLayers (juce::uint8* line, int width, int x, const LinearGradientPixels::Row& row, const UnderLayers& under, bool eights)
{
    const auto& layers = under.layers;
    auto done = 0;

    if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
    {
        if (eights && layers.size() <= 2 && row.staysInTable (x, width))
        {
            done = blendEightsUnder (line, width, under, row, x);
            line += done * (int) sizeof (DestPixel);
        }
    }

    const auto rest = width - done;

    withRowWords (row, x + done, rest,
                  [&] (auto&& words)
                  {
                      if (under.storeOnly)
                      {
                          for (int i = 0; i < rest; i += 4, line += 4 * sizeof (DestPixel))
                              softwaretarget::storePixels<DestPixel> (line, words (i), juce::jmin (4, rest - i));
                      }
                      else if (layers.empty())
                          blendRowUnder<DestPixel, 0> (line, rest, layers.data(), words);
                      else if (layers.size() == 1)
                          blendRowUnder<DestPixel, 1> (line, rest, layers.data(), words);
                      else if (layers.size() == 2)
                          blendRowUnder<DestPixel, 2> (line, rest, layers.data(), words);
                      else
                          softwaretarget::blendRowOverFrom<DestPixel> (line, rest, layers, words);
                  });
}

template <typename DestPixel>
void blendLayeredRows (const juce::Image::BitmapData& dest, juce::Rectangle<int> area, LinearGradientPixels& gradient,
                       const std::vector<std::uint32_t>& table, const std::vector<juce::PixelARGB>& under)
{
    const UnderLayers layers (under, table);
    const auto eights = blendsEightAtATime();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        gradient.setY (y);
        blendRowOfLayers<DestPixel> (dest.getPixelPointer (area.getX(), y), area.getWidth(), area.getX(), gradient.row (table.data()),
                                     layers, eights);
    }
}

// JUCE's copy of an image onto whole device pixels at full opacity: each pixel blended over what is there.
template <typename DestPixel>
void blendComposedRows (const juce::Image::BitmapData& dest, juce::Rectangle<int> area, LinearGradientPixels& gradient,
                        const std::vector<std::uint32_t>& composed)
{
    blendLayeredRows<DestPixel> (dest, area, gradient, composed, {});
}

// The pixels of g's target when its clip is a list of rectangles: what the layered blend writes into.
std::optional<juce::Image> reachableTarget (juce::Graphics& g)
{
    const auto* state = SoftwareRendererTarget::stateOf (g);

    if (state == nullptr || ! state->image.isValid() || SoftwareRendererTarget::clipRectangles (*state) == nullptr)
        return {};

    const auto format = state->image.getFormat();

    if (format != juce::Image::RGB && format != juce::Image::ARGB)
        return {};

    return state->image;
}

// Blends the layers into the device pixels of `area` that g's clip leaves; g's target must be reachable.
void blendLayersIntoTarget (juce::Graphics& g, juce::Rectangle<int> area, LinearGradientPixels& gradient,
                            const std::vector<juce::PixelARGB>& under)
{
    const auto* state = SoftwareRendererTarget::stateOf (g);
    const auto* clip = SoftwareRendererTarget::clipRectangles (*state);
    auto image = state->image;
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::readWrite);
    const auto format = image.getFormat();

    if (dest.pixelStride != (format == juce::Image::RGB ? 3 : 4))
        return;

    std::vector<std::uint32_t> table (gradient.table.size());

    for (size_t i = 0; i < table.size(); ++i)
        table[i] = gradient.table[i].getNativeARGB();

    for (const auto& r : *clip)
    {
        const auto part = r.getIntersection (area).getIntersection ({ dest.width, dest.height });

        if (part.isEmpty())
            continue;

        if (format == juce::Image::RGB)
            blendLayeredRows<juce::PixelRGB> (dest, part, gradient, table, under);
        else
            blendLayeredRows<juce::PixelARGB> (dest, part, gradient, table, under);
    }
}

// A gradient's table as target words and the plain colours blended under it, made once for many rows.
struct LayeredGradient
{
    LayeredGradient (const juce::ColourGradient& colours, const juce::AffineTransform& device, const std::vector<juce::PixelARGB>& under)
        : gradient (colours, device), table (wordsOf (gradient)), layers (under, table)
    {}

    static std::vector<std::uint32_t> wordsOf (const LinearGradientPixels& pixels)
    {
        std::vector<std::uint32_t> words (pixels.table.size());

        for (size_t i = 0; i < words.size(); ++i)
            words[i] = pixels.table[i].getNativeARGB();

        return words;
    }

    template <typename DestPixel>
    void blendRow (juce::uint8* line, int y, int x, int width, bool eights)
    {
        gradient.setY (y);
        blendRowOfLayers<DestPixel> (line, width, x, gradient.row (table.data()), layers, eights);
    }

    LinearGradientPixels gradient;
    std::vector<std::uint32_t> table;
    UnderLayers layers;
};

// Into the device pixels of `area` that g's clip leaves (g's target must be reachable): each row gets the
// ground, as fillGradientRect writes it, then the panel's layers, as blendLayersIntoTarget blends them.
void blendGroundAndLayersIntoTarget (juce::Graphics& g, juce::Rectangle<int> area, LayeredGradient& ground, LayeredGradient& panel)
{
    const auto* state = SoftwareRendererTarget::stateOf (g);
    const auto* clip = SoftwareRendererTarget::clipRectangles (*state);
    auto image = state->image;
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::readWrite);
    const auto threeBytes = image.getFormat() == juce::Image::RGB;
    const auto eights = blendsEightAtATime();

    if (dest.pixelStride != (threeBytes ? 3 : 4))
        return;

    for (const auto& r : *clip)
    {
        const auto part = r.getIntersection (area).getIntersection ({ dest.width, dest.height });

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* line = dest.getPixelPointer (part.getX(), y);

            if (threeBytes)
            {
                ground.blendRow<juce::PixelRGB> (line, y, part.getX(), part.getWidth(), eights);
                panel.blendRow<juce::PixelRGB> (line, y, part.getX(), part.getWidth(), eights);
            }
            else
            {
                ground.blendRow<juce::PixelARGB> (line, y, part.getX(), part.getWidth(), eights);
                panel.blendRow<juce::PixelARGB> (line, y, part.getX(), part.getWidth(), eights);
            }
        }
    }
}

// Blends the composed gradient straight into the target's pixels of `area` that its clip leaves, as
// copying an image of them would; false when the target is not one this can reach (then nothing is drawn).
bool blendComposedIntoTarget (juce::Graphics& g, juce::Rectangle<int> area, LinearGradientPixels& gradient,
                              const std::vector<juce::PixelARGB>& composed)
{
    const auto* state = SoftwareRendererTarget::stateOf (g);

    if (state == nullptr || ! state->image.isValid())
        return false;

    const auto* clip = SoftwareRendererTarget::clipRectangles (*state);
    const auto format = state->image.getFormat();

    if (clip == nullptr || (format != juce::Image::ARGB && format != juce::Image::RGB))
        return false;

    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);

    if (dest.pixelStride != (format == juce::Image::RGB ? 3 : 4))
        return false;

    std::vector<std::uint32_t> words (composed.size());

    for (size_t i = 0; i < composed.size(); ++i)
        words[i] = composed[i].getNativeARGB();

    for (const auto& r : *clip)
    {
        const auto part = r.getIntersection (area).getIntersection ({ dest.width, dest.height });

        if (part.isEmpty())
            continue;

        if (format == juce::Image::RGB)
            blendComposedRows<juce::PixelRGB> (dest, part, gradient, words);
        else
            blendComposedRows<juce::PixelARGB> (dest, part, gradient, words);
    }

    return true;
}

// Copies the composed gradient into the device pixels of `area` that the clip leaves.
void blitComposed (juce::Graphics& g, const juce::AffineTransform& device, juce::Rectangle<int> area, LinearGradientPixels& gradient,
                   const std::vector<juce::PixelARGB>& composed)
{
    const auto clip = g.getClipBounds().toFloat().transformedBy (device).getSmallestIntegerContainer();
    area = area.getIntersection (clip);

    if (area.isEmpty())
        return;

    // Straight into the target where it can be reached: no image in between, the same blends.
    if (blendComposedIntoTarget (g, area, gradient, composed))
        return;

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < area.getHeight(); ++row)
        {
            gradient.setY (area.getY() + row);
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (row));
            const auto x0 = area.getX();

            for (int col = 0; col < area.getWidth(); ++col)
                line[col] = composed[(size_t) gradient.indexAt (x0 + col)];
        }
    }

    // Back through the device transform onto whole device pixels: JUCE then copies one to one.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image,
                            juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()).followedBy (device.inverted()));
}

void paintComposed (juce::Graphics& g, const juce::AffineTransform& device, const ShadowedPanel& panel, juce::Colour tint,
                    Blending blending)
{
    const auto covered = fullyCovered (panel);

    {
        // JUCE draws the edges and corners; the covered middle is composed below.
        const juce::Graphics::ScopedSaveState state (g);

        for (const auto& r : covered)
            g.excludeClipRegion (r);

        paintPlain (g, panel);
    }

    if (blending == Blending::everyLayer)
    {
        LinearGradientPixels gradient (panel.body, device);
        std::vector<juce::PixelARGB> under;

        if (! tint.isTransparent())
            under.push_back (tint.getPixelARGB());

        under.push_back (panel.shadow.getPixelARGB());
        const auto clip = g.getClipBounds().toFloat().transformedBy (device).getSmallestIntegerContainer();

        for (const auto& r : covered)
            blendLayersIntoTarget (g, devicePixelsOf (r, device).getIntersection (clip), gradient, under);

        return;
    }

    juce::PixelARGB under (0, 0, 0, 0);
    under.blend (tint.getPixelARGB());
    under.blend (panel.shadow.getPixelARGB());

    LinearGradientPixels gradient (panel.body, device);
    std::vector<juce::PixelARGB> composed (gradient.table.size(), under);

    for (size_t i = 0; i < composed.size(); ++i)
        composed[i].blend (gradient.table[i]);

    for (const auto& r : covered)
        blitComposed (g, device, devicePixelsOf (r, device), gradient, composed);
}
} // namespace

juce::RectangleList<int> fullyCovered (const ShadowedPanel& panel)
{
    const auto s = panel.shape;
    // JUCE limits a corner's reach along the sides and down them apart, each to half its side.
    const auto cx = juce::jmin (panel.corner, s.getWidth() * 0.5f), cy = juce::jmin (panel.corner, s.getHeight() * 0.5f);
    const auto top = s.getY() + juce::jmax (0.0f, panel.drop);

    const auto left = (int) std::ceil (s.getX()), right = (int) std::floor (s.getRight());
    const auto innerLeft = (int) std::ceil (s.getX() + cx), innerRight = (int) std::floor (s.getRight() - cx);
    const auto firstRow = (int) std::ceil (top), lastRow = (int) std::floor (s.getBottom());
    const auto bandTop = (int) std::ceil (top + cy), bandBottom = (int) std::floor (s.getBottom() - cy);

    juce::RectangleList<int> covered;
    const auto add = [&covered] (int x1, int y1, int x2, int y2)
    {
        if (x2 > x1 && y2 > y1)
            covered.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (x1, y1, x2, y2));
    };

    // Full width between the corners; above and below, the bands between them.
    add (left, bandTop, right, bandBottom);
    add (innerLeft, firstRow, innerRight, juce::jmin (bandTop, lastRow));
    add (innerLeft, juce::jmax (bandBottom, firstRow), innerRight, lastRow);
    return covered;
}

bool fillAllTranslucent (juce::Graphics& g, juce::Colour colour)
{
    const auto device = composing (g);

    if (! device || colour.isOpaque() || ! reachableTarget (g))
        return false;

    if (colour.isTransparent())
        return true;

    // The area JUCE's fillAll fills: the clip's bounds in g's units taken back to device pixels, as its
    // renderer takes them; a gradient of one colour blends it over every pixel there.
    const auto area = g.getClipBounds().transformedBy (*device);
    LinearGradientPixels flat ({ colour, 0.0f, 0.0f, colour, 0.0f, 1.0f, false }, *device);
    blendLayersIntoTarget (g, area, flat, {});
    return true;
}

void paintTintAndPanels (juce::Graphics& g, juce::Colour tint, const std::vector<ShadowedPanel>& panels, Blending blending)
{
    auto device = composing (g);

    if (device && blending == Blending::everyLayer && ! reachableTarget (g))
        device.reset();

    if (! device)
    {
        g.fillAll (tint);

        for (const auto& panel : panels)
            paintPlain (g, panel);

        return;
    }

    // A repaint of a small part (a tick's) leaves alone the panels it does not reach.
    std::vector<const ShadowedPanel*> reached;

    for (const auto& panel : panels)
        if (g.clipRegionIntersects (reachOf (panel)))
            reached.push_back (&panel);

    {
        // The tint goes into the panels' composed middles.
        const juce::Graphics::ScopedSaveState state (g);

        for (const auto* panel : reached)
            for (const auto& r : fullyCovered (*panel))
                g.excludeClipRegion (r);

        if (! fillAllTranslucent (g, tint))
            g.fillAll (tint);
    }

    for (const auto* panel : reached)
        paintComposed (g, *device, *panel, tint, blending);
}

void paintPanel (juce::Graphics& g, const ShadowedPanel& panel, Blending blending)
{
    if (! g.clipRegionIntersects (reachOf (panel)))
        return;

    auto device = composing (g);

    if (device && blending == Blending::everyLayer && ! reachableTarget (g))
        device.reset();

    if (device)
        paintComposed (g, *device, panel, juce::Colours::transparentBlack, blending);
    else
        paintPlain (g, panel);
}

void fillGradientRect (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient)
{
    auto device = composing (g);

    if (! device || gradient.isRadial || ! reachableTarget (g))
    {
        g.setGradientFill (gradient);
        g.fillRect (area);
        return;
    }

    // The whole units inside the rectangle are written here, JUCE draws the rest (partly covered edges).
    const auto inner = largestIntegerWithin (area);

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (inner);

        if (g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        {
            g.setGradientFill (gradient);
            g.fillRect (area);
        }
    }

    LinearGradientPixels pixels (gradient, *device);
    const auto clip = g.getClipBounds().toFloat().transformedBy (*device).getSmallestIntegerContainer();
    blendLayersIntoTarget (g, devicePixelsOf (inner, *device).getIntersection (clip), pixels, {});
}

void fillGroundAndPanels (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& ground,
                          const std::vector<ShadowedPanel>& panels)
{
    auto device = composing (g);

    if (! device || ground.isRadial || ! reachableTarget (g))
    {
        fillGradientRect (g, area, ground);

        for (const auto& panel : panels)
            paintPanel (g, panel, Blending::everyLayer);

        return;
    }

    // The middles inside the ground's whole units are left out of its fill and written with their panel.
    const auto inner = largestIntegerWithin (area);
    const auto fused = [&inner] (juce::Rectangle<int> middle) { return inner.contains (middle); };

    {
        const juce::Graphics::ScopedSaveState state (g);

        for (const auto& panel : panels)
            if (g.clipRegionIntersects (reachOf (panel)))
                for (const auto& r : fullyCovered (panel))
                    if (fused (r))
                        g.excludeClipRegion (r);

        fillGradientRect (g, area, ground);
    }

    LayeredGradient groundRows (ground, *device, {});

    for (const auto& panel : panels)
    {
        if (! g.clipRegionIntersects (reachOf (panel)))
            continue;

        const auto covered = fullyCovered (panel);

        {
            const juce::Graphics::ScopedSaveState state (g);

            for (const auto& r : covered)
                g.excludeClipRegion (r);

            paintPlain (g, panel);
        }

        LayeredGradient panelRows (panel.body, *device, { panel.shadow.getPixelARGB() });
        const auto clip = g.getClipBounds().toFloat().transformedBy (*device).getSmallestIntegerContainer();

        for (const auto& r : covered)
        {
            const auto pixels = devicePixelsOf (r, *device).getIntersection (clip);

            if (fused (r))
                blendGroundAndLayersIntoTarget (g, pixels, groundRows, panelRows);
            else
                blendLayersIntoTarget (g, pixels, panelRows.gradient, { panel.shadow.getPixelARGB() });
        }
    }
}

void fillNearlyFlatRect (juce::Graphics& g, juce::Rectangle<int> area, const juce::ColourGradient& gradient)
{
    const auto plain = [&]
    {
        g.setGradientFill (gradient);
        g.fillRect (area.toFloat());
    };

    const auto device = composing (g);
    const auto first = gradient.getColour (0);

    if (! device || ! gradient.isOpaque() || gradient.isRadial)
        return plain();

    // The table entries of another colour than the first lie in one stretch along the gradient...
    const LinearGradientPixels pixels (gradient, *device);
    const auto base = first.getPixelARGB();
    auto lowest = (int) pixels.table.size(), highest = -1;

    for (int i = 0; i < (int) pixels.table.size(); ++i)
        if (pixels.table[(size_t) i].getNativeARGB() != base.getNativeARGB())
        {
            lowest = juce::jmin (lowest, i);
            highest = i;
        }

    g.setColour (first);
    g.fillRect (area);

    if (highest < 0)
        return;

    const auto entries = (float) (pixels.table.size() - 1);
    const auto p1 = gradient.point1;
    const auto d = gradient.point2 - p1;
    const auto length = d.getDistanceFromOrigin();

    if (length <= 0.0f || (float) (highest + 1 - lowest) > 0.25f * entries)
        return plain();

    // ...so JUCE fills the gradient again only over a strip across that stretch, a few pixels wider on
    // each side, where it draws the first colour along the strip's edges.
    const auto deviceLength = length * std::sqrt (std::abs (device->getDeterminant()));
    const auto margin = 4.0f / juce::jmin (length, deviceLength) + 1.0f / entries;
    const auto from = (float) lowest / entries - margin;
    const auto to = (float) (highest + 1) / entries + margin;
    const auto across = juce::Point<float> (-d.y, d.x) * (2.0f * (float) area.getWidth() + 2.0f * (float) area.getHeight()) / length;

    juce::Path strip;
    strip.startNewSubPath (p1 + d * from - across);
    strip.lineTo (p1 + d * from + across);
    strip.lineTo (p1 + d * to + across);
    strip.lineTo (p1 + d * to - across);
    strip.closeSubPath();

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (strip);
    plain();
}
bool positionsStayInTable (std::uint32_t first, std::uint32_t step, int count, int lastIndex, int bits) noexcept
{
    if (count <= 0)
        return true;

    // Worked out in 64 bits the positions run in a straight line; with both ends inside the table none
    // of them wrapped, so JUCE's 32-bit positions are the same ones.
    const auto from = (std::int64_t) (std::int32_t) first;
    const auto to = from + (std::int64_t) (std::int32_t) step * (count - 1);
    const auto top = ((std::int64_t) lastIndex << bits) + ((std::int64_t) 1 << bits) - 1;
    return std::min (from, to) >= 0 && std::max (from, to) <= std::min (top, (std::int64_t) INT32_MAX);
}

void blendGradientRow (juce::uint8* line, bool threeBytes, int width, const std::vector<juce::PixelARGB>& under,
                       const std::vector<std::uint32_t>& table, std::uint32_t first, std::uint32_t step, int vertical, bool eightAtATime)
{
    // Pixel 0's position is first: x * scale - start at x = 0.
    const LinearGradientPixels::Row row { table.data(), step, 0u - first, (int) table.size() - 1, juce::jmax (0, vertical), vertical >= 0 };
    const UnderLayers layers (under, table);
    const auto eights = eightAtATime && blendsEightAtATime();

    if (threeBytes)
        blendRowOfLayers<juce::PixelRGB> (line, width, 0, row, layers, eights);
    else
        blendRowOfLayers<juce::PixelARGB> (line, width, 0, row, layers, eights);
}
} // namespace halvane::editor::panelfill
