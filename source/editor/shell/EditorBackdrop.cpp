#include "editor/shell/EditorBackdrop.h"

#include "editor/render/EdgeTableFill.h"
#include "editor/render/LinearGradientRows.h"
#include "editor/look/Fonts.h"
#include "editor/render/SoftwareTargetWide.h"
#include "editor/render/ClippedPaint.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace halvane::editor::backdrop
{
using edgefill::LinearGradientRows;
using edgefill::linearRowsFor;

namespace
{
// JUCE 7 sizes each shape's table by the whole clip, whatever the shape: every part of the backdrop is
// clipped to where it draws first (2 units around it). The pixels are the same.
void clipToArea (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.reduceClipRegion (area.expanded (2.0f).getSmallestIntegerContainer());
}

juce::Point<float> onCircle (float cx, float cy, float degrees) noexcept
{
    const auto radians = juce::degreesToRadians (degrees);
    return { cx + 150.0f * std::cos (radians), cy + 150.0f * std::sin (radians) };
}

void addArc (juce::Path& path, float cx, float cy, int steps, float span, float start)
{
    for (int k = 1; k <= steps; ++k)
        path.lineTo (onCircle (cx, cy, span * (float) k / (float) steps + start));
}

juce::Path buildLobes()
{
    juce::Path path;
    path.startNewSubPath (354.4717f, 149.6304f);
    addArc (path, 243.0f, 250.0f, 96, -260.0f, -42.0f);
    path.cubicTo (356.52856f, 359.50510f, 461.50928f, 304.46381f, 493.58185f, 314.90668f);
    addArc (path, 590.0f, 200.0f, 56, -80.0f, 130.0f);
    path.cubicTo (718.49072f, 304.46381f, 823.47144f, 359.50510f, 857.51208f, 377.20721f);
    addArc (path, 937.0f, 250.0f, 96, -260.0f, 122.0f);
    path.cubicTo (803.57007f, 163.21667f, 726.28534f, 123.19774f, 704.90668f, 103.58186f);
    addArc (path, 590.0f, 200.0f, 64, -100.0f, -40.0f);
    path.cubicTo (453.71469f, 123.19777f, 376.42990f, 163.21667f, 354.47171f, 149.63040f);
    path.closeSubPath();
    return path;
}
} // namespace

namespace
{
juce::ColourGradient backgroundGradient (juce::Rectangle<int> localBounds)
{
    const auto bounds = localBounds.toFloat();
    juce::ColourGradient gradient (juce::Colour (8, 13, 24), 0.0f, 0.0f, juce::Colour (20, 10, 26), bounds.getRight(), bounds.getBottom(),
                                   false);
    gradient.addColour (0.5, juce::Colour (8, 10, 17));
    return gradient;
}

// Pixels x to end of a row, each the word at index position >> 12, the position stepping by `step`: eight
// to a gather where the processor has AVX2, then four bytes each (a three-byte pixel's fourth overwritten by
// the next), four-byte pixels four to a store.
template <typename Pixel>
void storeIndexedRun (juce::uint8* line, const juce::uint32* words, int x, int end, int position, int step) noexcept
{
    constexpr auto bits = LinearGradientRows::numScaleBits;

    if (softwaretarget::wideBlends())
    {
        const auto done = sizeof (Pixel) == 4 ? softwaretarget::storeIndexedRunWide (line + 4 * x, words, end - x, position, step, bits)
                                              : softwaretarget::storeIndexedRunWide3 (line + 3 * x, words, end - x, position, step, bits);
        x += done;
        position += done * step;
    }

    if constexpr (sizeof (Pixel) == 4)
    {
        for (; x + 4 <= end; x += 4, position += 4 * step)
        {
            const auto word = [&] (int k) { return (int) words[(position + k * step) >> bits]; };
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + 4 * x), _mm_set_epi32 (word (3), word (2), word (1), word (0)));
        }
    }

    for (; x < end; ++x, position += step)
        std::memcpy (line + x * (int) sizeof (Pixel), words + (position >> bits), 4);
}

// An opaque colour stored is the colour blended over anything. Pixels of three bytes are stored as four
// (the fourth overwritten by the next pixel; the last of a run stored as three), which is several times
// faster. Rows crossing `leaveOut` are written on both sides of it only.
template <typename Pixel>
void writeGradientRows (const juce::Image::BitmapData& pixels, const LinearGradientRows& rows, const juce::PixelARGB* table, int entries,
                        juce::Rectangle<int> leaveOut)
{
    static_assert (sizeof (Pixel) == 3 || sizeof (Pixel) == 4);
    // Seven words past the end: the wide stores read eight from any entry.
    std::vector<juce::uint32> stored ((size_t) entries + 7);

    for (int i = 0; i < entries; ++i)
    {
        Pixel p;
        p.set (table[i]);
        std::memcpy (&stored[(size_t) i], &p, sizeof (Pixel));
    }

    leaveOut = leaveOut.getIntersection ({ pixels.width, pixels.height });

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = pixels.getLinePointer (y);
        const auto writeRun = [&] (int from, int to)
        {
            const auto last = to - 1;
            const auto* words = stored.data();
            const auto store = [&] (int x, int index)
            { std::memcpy (line + x * (int) sizeof (Pixel), words + index, x < last ? 4 : sizeof (Pixel)); };

            // All but the last pixel take four bytes: no test for the last in the loop.
            rows.writeRowSplit (y, from, last, store,
                                [line, words] (int x, int end, int position, int step)
                                { storeIndexedRun<Pixel> (line, words, x, end, position, step); });

            if (last >= from)
                rows.writeRow (y, last, to, store);
        };

        if (leaveOut.isEmpty() || y < leaveOut.getY() || y >= leaveOut.getBottom())
        {
            writeRun (0, pixels.width);
        }
        else
        {
            writeRun (0, leaveOut.getX());
            writeRun (leaveOut.getRight(), pixels.width);
        }
    }
}
// A shape's drop shadow in a plain colour and its body in a vertical gradient, filled as g's software
// renderer fills them (its edge tables, table and arithmetic) but for the runs of fully covered pixels,
// blended four at a time: the same pixels. False, with nothing drawn, where g's target cannot be written
// this way, and always while tests draw everything directly.
bool fillShadowedShape (juce::Graphics& g, const juce::Path& path, juce::Colour shadow, float drop, const juce::ColourGradient& body)
{
    namespace edgefill = halvane::editor::edgefill;

    if (body.isRadial || body.point1.x != body.point2.x)
        return false;

    const auto target = edgefill::targetOf (g);

    if (! target.has_value())
        return false;

    juce::HeapBlock<juce::PixelARGB> table;
    int entries = 0;
    const auto rows = linearRowsFor (body, target->state->transform.getTransformWith ({}), table, entries);
    const juce::Image::BitmapData pixels (target->state->image, juce::Image::BitmapData::readWrite);
    const auto shadowColour = shadow.getPixelARGB();

    if (! rows.vertical
        || ! edgefill::fill<edgefill::Paint::colour> (pixels, target->tableFor (path, juce::AffineTransform::translation (0.0f, drop)),
                                                      [shadowColour] (int) { return shadowColour; }))
        return false;

    const auto* colours = table.get();
    edgefill::fill<edgefill::Paint::gradient> (pixels, target->tableFor (path),
                                               [&rows, colours] (int y) { return colours[rows.rowIndex (y)]; });
    return true;
}
} // namespace

void paintBackground (juce::Graphics& g, juce::Rectangle<int> localBounds)
{
    g.fillAll (juce::Colour (5, 8, 15));
    g.setGradientFill (backgroundGradient (localBounds));
    g.fillRect (localBounds.toFloat());
}

bool writeBackgroundPixels (juce::Image& image, const juce::AffineTransform& toPixels, juce::Rectangle<int> localBounds,
                            juce::Rectangle<int> leaveOut)
{
    // Only where the window covers whole pixels of the image: then no edge is blended with the ground.
    const auto covered = localBounds.toFloat().transformedBy (toPixels);
    const auto whole = image.getBounds().toFloat();

    if (toPixels.mat01 != 0.0f || toPixels.mat10 != 0.0f || std::abs (covered.getX() - whole.getX()) > 0.001f
        || std::abs (covered.getY() - whole.getY()) > 0.001f || std::abs (covered.getRight() - whole.getRight()) > 0.001f
        || std::abs (covered.getBottom() - whole.getBottom()) > 0.001f)
        return false;

    const auto gradient = backgroundGradient (localBounds);
    juce::HeapBlock<juce::PixelARGB> table;
    int entries = 0;
    const auto rows = linearRowsFor (gradient, toPixels, table, entries);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (pixels.pixelStride != (pixels.pixelFormat == juce::Image::RGB ? 3 : 4))
        return false;

    if (pixels.pixelFormat == juce::Image::RGB)
        writeGradientRows<juce::PixelRGB> (pixels, rows, table, entries, leaveOut);
    else if (pixels.pixelFormat == juce::Image::ARGB)
        writeGradientRows<juce::PixelARGB> (pixels, rows, table, entries, leaveOut);
    else
        return false;

    return true;
}

void paintHeader (juce::Graphics& g)
{
    const juce::Rectangle<float> body (24.0f, 8.0f, 1132.0f, 44.0f);
    const juce::Graphics::ScopedSaveState state (g);
    clipToArea (g, body.withTrimmedBottom (-2.0f));

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    clipped::fillRoundedRectangle (g, body.translated (0.0f, 2.0f), 12.0f);

    juce::ColourGradient gradient (juce::Colour (14, 18, 28).withAlpha (0.82f), 24.0f, 8.0f, juce::Colour (7, 10, 17).withAlpha (0.94f),
                                   1156.0f, 52.0f, false);
    gradient.addColour (0.5, juce::Colour (10, 14, 22).withAlpha (0.92f));
    g.setGradientFill (gradient);
    clipped::fillRoundedRectangle (g, body, 12.0f);

    g.setColour (juce::Colour (132, 174, 255).withAlpha (0.12f));
    clipped::drawRoundedRectangle (g, body, 12.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    clipped::drawRoundedRectangle (g, { 27.0f, 11.0f, 1126.0f, 38.0f }, 9.0f, 1.0f);
}

const juce::Path& lobesPath()
{
    static const juce::Path path = buildLobes();
    return path;
}

void paintLobes (juce::Graphics& g)
{
    const auto& path = lobesPath();

    {
        // Clipped to the shape, its shadow and widest stroke: JUCE 7 sizes each fill's table by the clip.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path.getBounds().withTrimmedBottom (-7.0f).expanded (5.0f).getSmallestIntegerContainer());

        const auto shadow = juce::Colours::black.withAlpha (0.34f);
        juce::ColourGradient fill (juce::Colours::white.withAlpha (0.13f), 0.0f, 50.0f, juce::Colours::black.withAlpha (0.3f), 0.0f, 400.0f,
                                   false);
        fill.addColour (0.43, juce::Colour (42, 34, 58).withAlpha (0.52f));

        if (! fillShadowedShape (g, path, shadow, 7.0f, fill))
        {
            g.setColour (shadow);
            g.fillPath (path, juce::AffineTransform::translation (0.0f, 7.0f));
            g.setGradientFill (fill);
            g.fillPath (path);
        }

        namespace edgefill = halvane::editor::edgefill;
        edgefill::strokePath (g, path, juce::PathStrokeType (6.0f), juce::Colours::black.withAlpha (0.34f));
        edgefill::strokePath (g, path, juce::PathStrokeType (1.3f), juce::Colours::white.withAlpha (0.18f));
        edgefill::strokePath (g, path, juce::PathStrokeType (2.8f), juce::Colour (160, 120, 255).withAlpha (0.13f));
    }

    const juce::Graphics::ScopedSaveState state (g);
    clipToArea (g, { 24.0f, 607.5f, 1132.0f, 1.0f });
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (24.0f, 608.0f, 1156.0f, 608.0f, 1.0f);
}

void paintPresetBarPanel (juce::Graphics& g, float top)
{
    const juce::Rectangle<float> panel (177.0f, top, 570.0f, 46.0f);
    const juce::Graphics::ScopedSaveState state (g);
    clipToArea (g, panel);

    juce::ColourGradient fill (juce::Colours::white.withAlpha (0.055f), 177.0f, top, juce::Colours::black.withAlpha (0.58f), 747.0f,
                               top + 46.0f, false);
    fill.addColour (0.45, juce::Colour (14, 18, 28).withAlpha (0.94f));
    g.setGradientFill (fill);
    clipped::fillRoundedRectangle (g, panel, 12.0f);

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    clipped::drawRoundedRectangle (g, { 179.0f, top + 2.0f, 566.0f, 42.0f }, 10.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    clipped::drawRoundedRectangle (g, panel, 12.0f, 1.1f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));

    // Behind "<" and ">", the two boxes, the star, SAVE and LOAD: left edge and width.
    const std::pair<float, float> slots[] = { { 185.0f, 70.0f }, { 268.0f, 108.0f }, { 386.0f, 200.0f },
                                              { 595.0f, 26.0f }, { 629.0f, 48.0f },  { 685.0f, 48.0f } };

    for (const auto& [x, w] : slots)
        clipped::drawRoundedRectangle (g, { x, top + 8.0f, w, 30.0f }, 7.0f, 1.0f);

    const auto y = juce::roundToInt (top + 8.0f);
    g.setFont (makeFont (10.0f));
    g.setColour (juce::Colours::white.withAlpha (0.46f));
    g.drawFittedText ("CATEGORY", { 268, y, 108, 11 }, juce::Justification::centredLeft, 1);
    g.drawFittedText ("PRESET", { 386, y, 200, 11 }, juce::Justification::centredLeft, 1);
}

juce::String outputLevelText (double value)
{
    if (value <= 0.000001)
        return "MUTE";

    auto decibels = std::round ((39.0 * value - 36.0) * 10.0) / 10.0;

    if (decibels == 0.0)
        decibels = 0.0; // no "-0.0"

    return juce::String (decibels, 1) + " dB";
}

float outputPointerAngle (double value) noexcept { return 276.0f * (float) value + 132.0f; }

float meterWidth (float level) noexcept { return 78.0f * juce::jlimit (0.0f, 1.0f, level); }

juce::Rectangle<float> meterBounds (juce::Rectangle<int> sliderBounds) noexcept
{
    return { (float) sliderBounds.getRight() + 10.0f, (float) sliderBounds.getY() + 11.0f, 88.0f, 22.0f };
}

namespace
{
struct Dial
{
    juce::Point<float> centre;
    float radius;
    juce::Rectangle<float> disc, meter;
    juce::Rectangle<float> area; // the disc with its shadow, the meter and the texts above it
};

Dial dialFor (juce::Rectangle<int> sliderBounds) noexcept
{
    const auto bounds = sliderBounds.toFloat();
    const auto r = 0.42f * bounds.getWidth();
    const auto centre = bounds.getCentre();
    const juce::Rectangle<float> disc (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    const auto meter = meterBounds (sliderBounds);
    const auto texts = juce::Rectangle<float> (meter.getX(), meter.getY() - 18.0f, 88.0f, 14.0f).toNearestInt().toFloat();
    return { centre, r, disc, meter, disc.withTrimmedBottom (-3.0f).getUnion (meter).getUnion (texts) };
}

bool hasDial (juce::Rectangle<int> sliderBounds) noexcept { return sliderBounds.getWidth() > 0 && sliderBounds.getHeight() > 0; }
} // namespace

// The dial's still parts and its moving parts touch no common pixel (the pointer stays inside the disc,
// the level bar 5 units inside the meter's outline), so drawing them in two passes gives the pixels of
// the one pass in the painting order.
void paintOutputDialStill (juce::Graphics& g, juce::Rectangle<int> sliderBounds)
{
    if (! hasDial (sliderBounds))
        return;

    const auto dial = dialFor (sliderBounds);
    const auto& disc = dial.disc;
    const juce::Graphics::ScopedSaveState state (g);
    clipToArea (g, dial.area);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    clipped::fillEllipse (g, disc.translated (0.0f, 3.0f));

    juce::ColourGradient body (juce::Colours::white.withAlpha (0.22f), disc.getX(), disc.getY(), juce::Colour (7, 10, 18).withAlpha (0.98f),
                               disc.getRight(), disc.getBottom(), false);
    body.addColour (0.48, juce::Colour (28, 32, 43).withAlpha (0.92f));
    g.setGradientFill (body);
    clipped::fillEllipse (g, disc);

    const auto d = juce::jmax (2.0f * dial.radius - 6.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    clipped::drawEllipse (g, { disc.getX() + 3.0f, disc.getY() + 3.0f, d, d }, 1.0f);

    const auto bx = dial.meter.getX();
    const auto by = dial.meter.getY();
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::fillRoundedRectangle (g, { bx, by, 88.0f, 22.0f }, 6.0f);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    clipped::drawRoundedRectangle (g, { bx, by, 88.0f, 22.0f }, 6.0f, 1.0f);

    g.setFont (makeFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha (0.78f));
    g.drawText ("OUTPUT", juce::Rectangle<float> (bx, by - 18.0f, 70.0f, 14.0f).toNearestInt(), juce::Justification::centredLeft, false);
}

void paintOutputDialMoving (juce::Graphics& g, juce::Rectangle<int> sliderBounds, double value, float level)
{
    if (! hasDial (sliderBounds))
        return;

    const auto dial = dialFor (sliderBounds);
    const juce::Graphics::ScopedSaveState state (g);
    clipToArea (g, dial.area);
    const auto theta = juce::degreesToRadians (outputPointerAngle (value));
    const juce::Point<float> direction (std::cos (theta), std::sin (theta));
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.drawLine ({ dial.centre + direction * (0.18f * dial.radius), dial.centre + direction * (0.78f * dial.radius) }, 2.0f);

    const auto bx = dial.meter.getX();
    const auto by = dial.meter.getY();
    juce::ColourGradient bar (juce::Colour (130, 92, 255), bx + 5.0f, by + 11.0f, juce::Colour (255, 104, 168), bx + 88.0f, by + 11.0f,
                              false);
    g.setGradientFill (bar);
    g.fillRoundedRectangle ({ bx + 5.0f, by + 7.0f, meterWidth (level), 8.0f }, 2.0f);

    g.setFont (makeFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha (0.54f));
    g.drawText (outputLevelText (value), juce::Rectangle<float> (bx + 30.0f, by - 18.0f, 58.0f, 14.0f).toNearestInt(),
                juce::Justification::centredRight, false);
}
} // namespace halvane::editor::backdrop
