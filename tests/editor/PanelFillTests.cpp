// Panels filled through composed middles give the pixels of filling each layer in turn, under the scales
// and offsets the editor and hosts use, clipped or not; the row blends under them give JUCE's blend exactly.

#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"
#include "editor/render/PanelFill.h"
#include "editor/support/EditorHarness.h"
#include "editor/support/StillPictures.h"

#include <gtest/gtest.h>

#include <functional>

namespace panelfill = halvane::editor::panelfill;
using halvane::editor::StillLayer;
using halvane::test::editor::largestChannelDifference;

namespace
{
// Its blue of 22 differs from the 20 and 21 of the nearly flat background below, so bare ground is
// not mistaken for that fill.
const juce::Colour ground (12, 15, 22);

// A module panel with a tinted page under it, and a card and a display frame over its body.
void paintScene (juce::Graphics& g, panelfill::Blending blending)
{
    // The gradient runs between the panel's opposite corners: 18.5 + 566 = 584.5 and 18.5 + 336 =
    // 354.5. Half units put the panel's edges through the middle of pixels at 1x, so its rim is
    // only partly covered there.
    juce::ColourGradient body (juce::Colour (164, 82, 104).withAlpha (0.10f), 18.5f, 18.5f, juce::Colour (10, 13, 19).withAlpha (0.94f),
                               584.5f, 354.5f, false);
    body.addColour (0.42, juce::Colour (14, 17, 25).withAlpha (0.90f));
    body.addColour (0.78, juce::Colour (11, 14, 21).withAlpha (0.94f));
    panelfill::paintTintAndPanels (g, juce::Colours::black.withAlpha (0.08f),
                                   { { { 18.5f, 18.5f, 566.0f, 336.0f }, 12.0f, juce::Colours::black.withAlpha (0.30f), 3.0f, body } },
                                   blending);

    // The card lies inside the module panel, so its translucent colours blend over pixels that the
    // panel has just written, and a difference in the first would carry through to the second.
    juce::ColourGradient card (juce::Colour (215, 146, 78).withAlpha (0.20f), 40.5f, 82.5f, juce::Colour (18, 22, 32).withAlpha (0.90f),
                               578.5f, 177.5f, false);
    card.addColour (0.52, juce::Colour (23, 28, 39).withAlpha (0.92f));
    panelfill::paintPanel (g, { { 40.5f, 82.5f, 538.0f, 95.0f }, 9.0f, juce::Colours::black.withAlpha (0.22f), 1.5f, card }, blending);

    // Rounded to whole units, as the preset page's panels are.
    juce::ColourGradient frame (juce::Colour (204, 212, 232).withAlpha (0.11f), 60.0f, 200.0f, juce::Colour (9, 12, 18).withAlpha (0.98f),
                                380.0f, 330.0f, false);
    frame.addColour (0.38, juce::Colour (13, 17, 24).withAlpha (0.94f));
    panelfill::paintPanel (g, { { 60.0f, 200.0f, 320.0f, 130.0f }, 15.0f, juce::Colours::black.withAlpha (0.30f), 4.0f, frame }, blending);

    // A display well: no shadow, an opaque first colour fading to translucent ones.
    juce::ColourGradient well (juce::Colour (2, 3, 8), 400.0f, 210.0f, juce::Colour (60, 20, 90).withAlpha (0.56f), 560.0f, 320.0f, false);
    // The empty shadow colour below is JUCE's default, fully transparent. Only the first stop is
    // opaque, so the gradient as a whole still has to be blended rather than stored.
    well.addColour (0.55, juce::Colour (30, 90, 120).withAlpha (0.2f));
    panelfill::paintPanel (g, { { 400.0f, 210.0f, 160.0f, 110.0f }, 11.0f, {}, 0.0f, well }, blending);
}

juce::Image drawnUnder (const juce::AffineTransform& transform, const juce::RectangleList<int>& clip, bool plainly,
                        const std::function<void (juce::Graphics&)>& paint, juce::Image::PixelFormat format = juce::Image::ARGB,
                        const juce::Path* pathClip = nullptr)
{
    // The bypass lasts until the function returns, so it covers the call to paint. With plainly
    // set, the result serves as the reference that the other pictures are measured against.
    const StillLayer::ScopedBypass bypass (plainly);
    juce::Image image (format, 1300, 800, true);
    juce::Graphics g (image);
    // The ground is laid before any clip is set, so pixels outside the clip hold plain ground
    // rather than transparency. Comparisons of clipped pictures are therefore limited to the
    // clip's own area.
    g.fillAll (ground);
    g.reduceClipRegion (clip);

    if (pathClip != nullptr)
        g.reduceClipRegion (*pathClip);

    // The transform comes after both clips, which therefore stay in image pixels at each
    // placement, while paint works in the scene's units. Swapping the order would scale the clips
    // too, and the areas compared later would no longer match them.
    g.addTransform (transform);
    paint (g);
    return image;
}

struct Placement
{
    const char* what;
    juce::AffineTransform transform;
};

// An edge at 18.5 units lands at 18.5 pixels at 1x, on the whole pixel 37 at 2x, at 18.5 * 1.5 +
// 0.4 = 28.15 and at 18.5 * 0.75 + 3.3 = 17.175. The offsets are added after scaling, so they are
// in pixels.
const Placement placements[] = {
    { "1x", {} },
    { "1x moved by whole pixels", juce::AffineTransform::translation (17.0f, 52.0f) },
    { "2x", juce::AffineTransform::scale (2.0f) },
    { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
    { "0.75x off the grid", juce::AffineTransform::scale (0.75f).translated (3.3f, 1.6f) },
};
} // namespace

TEST (PanelFill, ComposedMiddlesGiveThePixelsOfFillingEachLayer)
{
    const juce::Rectangle<int> everything (0, 0, 1300, 800);

    // Clips as repaints leave them: one rectangle through the panels, several (JUCE's own list), and a
    // rounded one that is no list of rectangles at all.
    const juce::Rectangle<int> clip (70, 90, 37, 260);
    juce::RectangleList<int> pieces (clip);
    pieces.add ({ 300, 40, 120, 90 });
    pieces.add ({ 150, 260, 400, 30 });
    juce::Path rounded;
    rounded.addRoundedRectangle (60.0f, 80.0f, 420.0f, 240.0f, 30.0f);

    // Composed once: one blend rounded instead of three, a level or two. Every layer in turn: two levels at
    // most as well. (Clipped pictures are compared with the unclipped one: JUCE itself fills the last column
    // of such a clip a level or two darker.)
    const struct
    {
        panelfill::Blending blending;
        // The greatest difference allowed in a channel, in levels out of 255: for whole pictures
        // on an opaque target, for clipped pictures on either target, and for whole pictures on a
        // transparent target.
        int whole, clipped, wholeWithAlpha;
    } blendings[] = { { panelfill::Blending::composedOnce, 2, 2, 2 }, { panelfill::Blending::everyLayer, 2, 2, 2 } };

    for (const auto& b : blendings)
    {
        const auto paint = [&b] (juce::Graphics& g) { paintScene (g, b.blending); };

        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            for (const auto& p : placements)
            {
                SCOPED_TRACE (juce::String (p.what) + (format == juce::Image::RGB ? ", opaque target" : ", transparent target")
                              + (b.blending == panelfill::Blending::everyLayer ? ", every layer" : ", composed once"));
                // The reference uses the same blending setting and target format as the picture it
                // is compared with, so a difference can come only from the bypass.
                const auto plain = drawnUnder (p.transform, everything, true, paint, format);
                const auto composed = drawnUnder (p.transform, everything, false, paint, format);

                EXPECT_LE (largestChannelDifference (plain, composed), format == juce::Image::RGB ? b.whole : b.wholeWithAlpha);

                // The same under a clip that cuts through the panels, as a tick's repaint does.
                EXPECT_LE (largestChannelDifference (plain, drawnUnder (p.transform, clip, false, paint, format), clip), b.clipped);

                // Drawn once with the whole list as its clip, then compared piece by piece,
                // because the ground between the pieces is unpainted here but not in the
                // reference.
                const auto inPieces = drawnUnder (p.transform, pieces, false, paint, format);

                for (const auto& piece : pieces)
                    EXPECT_LE (largestChannelDifference (plain, inPieces, piece), b.clipped);

                // Twelve pixels in, the rectangle clears the clip's soft edge, corners included.
                // Its corner is 18 pixels from the arc's centre in each direction, about 25.5 in
                // all and less than the radius of 30.
                const auto inRounded = rounded.getBounds().reduced (12.0f).toNearestInt();
                EXPECT_LE (
                    largestChannelDifference (plain, drawnUnder (p.transform, everything, false, paint, format, &rounded), inRounded),
                    b.clipped);
            }
        }
    }
}

TEST (PanelFill, CoveredMiddlesStayInsideTheShapeAndItsShadow)
{
    // A module panel, and shapes too short or too narrow for their corners, where JUCE rounds each
    // direction by what that side allows.
    const struct
    {
        const char* what;
        panelfill::ShadowedPanel panel;
        // Zero for the two thin shapes asks nothing of their area: an empty result is allowed
        // there, and only the containment checks bind.
        float leastShare; // of the shape's area
    } cases[] = {
        { "a module panel", { { 18.5f, 18.5f, 566.0f, 336.0f }, 12.0f, juce::Colours::black, 3.0f, {} }, 0.9f },
        { "shorter than its corners", { { 18.5f, 18.5f, 300.0f, 14.0f }, 12.0f, juce::Colours::black, 3.0f, {} }, 0.0f },
        { "narrower than its corners", { { 18.5f, 18.5f, 14.0f, 300.0f }, 12.0f, juce::Colours::black, 3.0f, {} }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto& panel = c.panel;
        const auto covered = panelfill::fullyCovered (panel);

        // A covered unit must lie in both shapes, since shadow and body are both blended over it.
        // The module panel starts at 18.5 but its shadow, dropped by 3, at 21.5, so covered rows
        // can begin at 22 and must end by 354, just above the panel's own lower edge at 354.5.
        juce::Path shape, shadow;
        shape.addRoundedRectangle (panel.shape, panel.corner);
        shadow.addRoundedRectangle (panel.shape.translated (0.0f, panel.drop), panel.corner);

        // Each whole unit's corners, the far ones nudged inside it.
        for (const auto& r : covered)
        {
            const auto in = r.toFloat().reduced (0.001f);

            // Four corners are enough: a rounded rectangle is convex, so one that contains them
            // contains the whole rectangle between them.
            for (const auto corner : { in.getTopLeft(), in.getTopRight(), in.getBottomLeft(), in.getBottomRight() })
            {
                EXPECT_TRUE (shape.contains (corner)) << r.toString();
                EXPECT_TRUE (shadow.contains (corner)) << r.toString();
            }
        }

        // Nearly all of a panel: only its rim and corners are left to JUCE.
        auto area = 0;
        for (const auto& r : covered)
            area += r.getWidth() * r.getHeight();
        // At most 565 columns by 332 rows fit inside both outlines of the module panel, 187580 of
        // its 190176 square units or about 98.6 percent. The 0.9 leaves room for the rounded
        // corners to be cut away.
        EXPECT_GE ((float) area, c.leastShare * panel.shape.getWidth() * panel.shape.getHeight());
    }
}

TEST (PanelFill, ANearlyFlatBackgroundKeepsItsOtherColours)
{
    const juce::Colour base (10, 14, 20);
    juce::ColourGradient background (base, 0.0f, 0.0f, base, 1180.0f, 720.0f, false);
    // The middle stop is one level above the base in red and blue and equal in green, the smallest
    // step that eight bits can show.
    background.addColour (0.52, juce::Colour (11, 14, 21));
    const auto paint = [&] (juce::Graphics& g) { panelfill::fillNearlyFlatRect (g, { 0, 0, 1180, 720 }, background); };

    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.what);
        const auto plain = drawnUnder (p.transform, juce::Rectangle<int> (0, 0, 1300, 800), true, paint);
        const auto fast = drawnUnder (p.transform, juce::Rectangle<int> (0, 0, 1300, 800), false, paint);

        // This limit alone would accept a fill in the base colour throughout, since the middle
        // stop is just one level away. The count of pixels with a blue of 21 below rules that out.
        EXPECT_LE (largestChannelDifference (plain, fast), 1);

        // The brighter diagonal is there at all.
        const halvane::test::editor::PixelReader fastPixels (fast);
        auto brighter = 0;
        // Every fourth row is enough, because the bright band runs diagonally and crosses many
        // rows.
        for (int y = 0; y < fast.getHeight(); y += 4)
            for (int x = 0; x < fast.getWidth(); ++x)
                brighter += fastPixels (x, y).getBlue() == 21 ? 1 : 0;
        EXPECT_GT (brighter, 0);
    }
}

TEST (PanelFill, GradientRectanglesWrittenStraightGiveJucesPixels)
{
    // An opaque page background, a translucent diagonal and a vertical band, on whole units and off them.
    juce::ColourGradient page (juce::Colour (8, 12, 18), 0.0f, 0.0f, juce::Colour (6, 9, 15), 1180.0f, 720.0f, false);
    page.addColour (0.52, juce::Colour (10, 13, 20));
    // This gradient starts and ends inside the area it fills, which reaches from (30.3, 20.6) to
    // (510.8, 430.8). The outermost corners therefore lie past its ends and take the first or last
    // colour. The vertical band does the same, with stops at 50 and 400 in an area from 40 to 420.
    juce::ColourGradient veil (juce::Colour (164, 82, 104).withAlpha (0.3f), 40.0f, 30.0f, juce::Colour (10, 13, 19).withAlpha (0.8f),
                               500.0f, 420.0f, false);
    juce::ColourGradient band (juce::Colours::white.withAlpha (0.13f), 0.0f, 50.0f, juce::Colours::black.withAlpha (0.6f), 0.0f, 400.0f,
                               false);

    const struct
    {
        const char* what;
        juce::Rectangle<float> area;
        const juce::ColourGradient& gradient;
    } fills[] = {
        { "opaque page", { 0.0f, 0.0f, 1180.0f, 720.0f }, page },
        { "translucent, off whole units", { 30.3f, 20.6f, 480.5f, 410.2f }, veil },
        { "vertical", { 100.0f, 40.0f, 600.0f, 380.0f }, band },
    };

    juce::RectangleList<int> pieces ({ 70, 90, 37, 260 });
    pieces.add ({ 300, 40, 120, 90 });

    for (const auto& f : fills)
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& p : placements)
            {
                SCOPED_TRACE (juce::String (f.what) + ", " + p.what
                              + (format == juce::Image::RGB ? ", opaque target" : ", transparent target"));
                const auto paint = [&f] (juce::Graphics& g) { panelfill::fillGradientRect (g, f.area, f.gradient); };
                const auto plain = drawnUnder (p.transform, juce::Rectangle<int> (0, 0, 1300, 800), true, paint, format);

                // A level at most: an opaque gradient's pixels now and then come out one off.
                EXPECT_LE (largestChannelDifference (
                               plain, drawnUnder (p.transform, juce::Rectangle<int> (0, 0, 1300, 800), false, paint, format)),
                           1);

                // The clip is in image pixels, so under the scaled placements the same pieces cut
                // through other parts of the fill.
                const auto inPieces = drawnUnder (p.transform, pieces, false, paint, format);

                for (const auto& piece : pieces)
                    EXPECT_LE (largestChannelDifference (plain, inPieces, piece), 1);
            }
}

namespace
{
// A ground of every kind of pixel a blend meets: colours changing from pixel to pixel, translucent and
// clear ones on a transparent target.
void paintVariedGround (juce::Image& image)
{
    // The fixed seed gives two images of the same size and format the same ground. The comparison
    // byte for byte depends on that, as each picture paints its own.
    juce::Random random (37);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            // The column rule wins over the row rule: (0, 0) is clear, (1, 0) opaque, and (1, 1)
            // gets a random alpha.
            const auto alpha = x % 7 == 0 ? 0 : (y % 5 == 0 ? 255 : random.nextInt (256));
            pixels.setPixelColour (x, y,
                                   juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                 (juce::uint8) random.nextInt (256), (juce::uint8) alpha));
        }
}

// g.fillAll (colour) by JUCE, or through fillAllTranslucent (JUCE's where it declines), on the varied ground.
juce::Image filledAll (juce::Image::PixelFormat format, const juce::AffineTransform& transform, const juce::RectangleList<int>& clip,
                       const juce::Rectangle<int>* excluded, bool rounded, juce::Colour colour, bool byJuce, bool& taken)
{
    // The software image type is named so that the pixels lie in ordinary memory, whatever image
    // type the platform would choose by itself.
    juce::Image image (format, 420, 300, true, juce::SoftwareImageType());
    paintVariedGround (image);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);

    if (rounded)
    {
        juce::Path shape;
        shape.addRoundedRectangle (20.0f, 30.0f, 300.0f, 200.0f, 25.0f);
        g.reduceClipRegion (shape);
    }

    // The clip and the rounded shape above are in image pixels, while the rectangle excluded after
    // this line is in g's units and moves with the placement.
    g.addTransform (transform);

    if (excluded != nullptr)
        g.excludeClipRegion (*excluded);

    // When byJuce is set, the short circuit keeps fillAllTranslucent from being called at all.
    // Otherwise its answer decides whether JUCE fills below, so a declined colour is still
    // painted, and painted once.
    taken = ! byJuce && panelfill::fillAllTranslucent (g, colour);

    if (! taken)
        g.fillAll (colour);

    return image;
}
} // namespace

TEST (PanelFill, TranslucentFillAllGivesJucesPixelsByteForByte)
{
    const juce::Rectangle<int> everything (0, 0, 420, 300);
    juce::RectangleList<int> pieces ({ 13, 21, 97, 61 });
    pieces.add ({ 150, 40, 201, 170 });
    pieces.add ({ 7, 200, 395, 33 });
    // The panels' middles a tint leaves out, in g's units.
    const juce::Rectangle<int> middle (31, 27, 119, 88);

    const struct
    {
        const char* what;
        const juce::RectangleList<int>& clip;
        // Null leaves nothing out.
        const juce::Rectangle<int>* excluded;
        bool rounded;
        bool taken; // whether the fast path draws it
    } clips[] = {
        { "whole image", everything, nullptr, false, true },          { "pieces", pieces, nullptr, false, true },
        { "middle left out", everything, &middle, false, true },      { "pieces, middle left out", pieces, &middle, false, true },
        { "rounded (JUCE fills)", everything, nullptr, true, false },
    };

    // The casts choose the withAlpha that counts in 255ths; as a float, 1 would mean opaque.
    // Alphas of 1 and 254 are the extremes of translucency, where a blend's rounding is most
    // likely to slip.
    const juce::Colour colours[] = { juce::Colours::black.withAlpha (0.08f), juce::Colour (164, 82, 104).withAlpha (0.37f),
                                     juce::Colour (250, 251, 252).withAlpha ((juce::uint8) 254),
                                     juce::Colour (9, 200, 90).withAlpha ((juce::uint8) 1) };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& p : placements)
            for (const auto& c : clips)
                for (const auto colour : colours)
                {
                    SCOPED_TRACE (juce::String (p.what) + ", " + c.what + ", " + colour.toDisplayString (true)
                                  + (format == juce::Image::RGB ? ", opaque target" : ", transparent target"));
                    // The reference call never takes the fast path, so its flag carries no
                    // information and goes to a variable of its own.
                    bool taken = false, unused = false;
                    const auto mine = filledAll (format, p.transform, c.clip, c.excluded, c.rounded, colour, false, taken);
                    const auto juces = filledAll (format, p.transform, c.clip, c.excluded, c.rounded, colour, true, unused);

                    EXPECT_EQ (taken, c.taken);
                    EXPECT_EQ (largestChannelDifference (juces, mine), 0);
                }

    // Opaque colours are JUCE's to fill (they replace what is there).
    bool taken = true;
    filledAll (juce::Image::ARGB, {}, everything, nullptr, false, juce::Colours::black, false, taken);
    EXPECT_FALSE (taken);
}

namespace
{
// Target pixels written as a row of either format, followed by padding bytes a blend must leave alone.
std::vector<juce::uint8> rowOfTargets (const std::vector<juce::PixelARGB>& targets, bool rgb, int padding)
{
    const auto stride = rgb ? 3 : 4;
    // Padding and row are filled with the same marker byte. The row's part is then overwritten
    // with the targets, and what keeps the marker is the padding.
    std::vector<juce::uint8> bytes (targets.size() * (size_t) stride + (size_t) padding, 0x5a);

    for (size_t i = 0; i < targets.size(); ++i)
    {
        // Setting a three-byte pixel copies red, green and blue and drops the alpha. The expected
        // value has to be built the same way.
        if (rgb)
            reinterpret_cast<juce::PixelRGB*> (bytes.data())[i].set (targets[i]);
        else
            reinterpret_cast<juce::PixelARGB*> (bytes.data())[i] = targets[i];
    }

    return bytes;
}

// Each pixel of the row is JUCE's blend of the plain layers and then the row's own pixel over its target,
// in the target's format; the padding after the row is untouched.
void expectJucesBlendAlongTheRow (const std::vector<juce::uint8>& bytes, bool rgb, const std::vector<juce::PixelARGB>& targets,
                                  const std::vector<juce::PixelARGB>& layers, const std::function<juce::PixelARGB (int)>& top)
{
    const auto width = (int) targets.size();

    for (int i = 0; i < width; ++i)
    {
        // The colours are blended one at a time, from the bottom up, because each blend rounds.
        // Merging them first could differ by a level, and the comparison allows no difference.
        auto expected = targets[(size_t) i];

        if (rgb)
        {
            juce::PixelRGB p;
            p.set (expected);

            for (const auto& colour : layers)
                p.blend (colour);

            p.blend (top (i));
            EXPECT_EQ (reinterpret_cast<const juce::PixelRGB*> (bytes.data())[i].getNativeARGB(), p.getNativeARGB()) << "pixel " << i;
        }
        else
        {
            for (const auto& colour : layers)
                expected.blend (colour);

            expected.blend (top (i));
            EXPECT_EQ (reinterpret_cast<const juce::PixelARGB*> (bytes.data())[i].getNativeARGB(), expected.getNativeARGB())
                << "pixel " << i;
        }
    }

    // Checking starts at the first byte after the row: with 5 pixels of three bytes and 8 of
    // padding, bytes 15 to 22.
    for (auto i = (size_t) (width * (rgb ? 3 : 4)); i < bytes.size(); ++i)
        EXPECT_EQ (bytes[i], 0x5a) << "byte " << i << " past the row";
}
} // namespace

TEST (PanelFill, RowBlendsGiveJucesBlendOfEveryPixelAndStayInTheirRow)
{
    // Layers of plain colour under a row of varied source pixels, over varied targets: rows of every length
    // around the four pixels blended at a time, both target formats, the bytes after the row untouched.
    namespace target = halvane::editor::softwaretarget;
    juce::Random random (31);
    // The channels are independent of alpha, so many exceed it, which a properly premultiplied
    // pixel never does. Sums can then pass 255: a red of 200 with alpha 0 over a red of 200 gives
    // 400, which JUCE limits to 255, and the row blend has to do likewise.
    const auto anyColour = [&random]
    {
        return juce::PixelARGB ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                (juce::uint8) random.nextInt (256));
    };

    const struct
    {
        const char* what;
        int layers;
    } cases[] = { { "the row alone", 0 }, { "one colour under it", 1 }, { "two colours under it", 2 } };

    for (const auto& c : cases)
        for (int width = 1; width <= 11; ++width)
            for (const auto rgb : { false, true })
            {
                SCOPED_TRACE (juce::String (c.what) + ", " + juce::String (width) + " pixels" + (rgb ? ", three bytes" : ", four bytes"));
                std::vector<juce::PixelARGB> colours;
                std::vector<target::Over> layers;

                for (int i = 0; i < c.layers; ++i)
                {
                    colours.push_back (anyColour());
                    // The colour is repeated in all four lanes, one for each pixel of a group. The
                    // plain copy in colours feeds the expected blend, so both lists must stay in
                    // the same order.
                    layers.emplace_back (_mm_set1_epi32 ((int) colours.back().getNativeARGB()));
                }

                std::vector<std::uint32_t> row;
                std::vector<juce::PixelARGB> sources, targets;

                for (int i = 0; i < width; ++i)
                {
                    sources.push_back (anyColour());
                    targets.push_back (anyColour());
                    row.push_back (sources.back().getNativeARGB());
                }

                auto bytes = rowOfTargets (targets, rgb, 8);

                if (rgb)
                    target::blendRowOver<juce::PixelRGB> (bytes.data(), row.data(), width, layers);
                else
                    target::blendRowOver<juce::PixelARGB> (bytes.data(), row.data(), width, layers);

                expectJucesBlendAlongTheRow (bytes, rgb, targets, colours, [&] (int i) { return sources[(size_t) i]; });
            }
}

TEST (PanelFill, RowsReadTheTableDirectlyOnlyWhereNoIndexNeedsLimiting)
{
    // JUCE's index of each pixel: the 32-bit position, wrapped as an int, shifted down and limited to the
    // table. Reading directly is right only where that limit changes nothing.
    constexpr int bits = 12;
    const auto needsNoLimit = [] (std::uint32_t first, std::uint32_t step, int count, int lastIndex)
    {
        for (int k = 0; k < count; ++k)
        {
            // The sum wraps as an unsigned number, and the cast binds before the shift, so a
            // position with its top bit set turns negative. 0xffffffff becomes -1, still -1 after
            // the shift, and would need limiting to 0.
            const auto index = (int) (first + (std::uint32_t) k * step) >> bits;

            if (index < 0 || index > lastIndex)
                return false;
        }

        return true;
    };

    const auto at = [] (int index, int within) { return (std::uint32_t) ((index << bits) + within); };
    // The row across the middle ends at 40967 + 399 * 1900 = 799067, entry 195. The long step is
    // in range at first, but its second position, 0x800f0000, is negative as an int. In the long
    // table, pixel 16 reaches 0x80000000 and fails likewise. The padding case visits 996 to 999
    // with 998 as the last entry. With no pixels nothing is read, so the answer is true even for a
    // first position outside the table.
    const struct
    {
        const char* what;
        std::uint32_t first, step;
        int count, lastIndex;
    } cases[] = {
        { "a row across the middle", at (10, 7), 1900, 400, 1000 },
        { "a row running backwards", at (990, 3), (std::uint32_t) -2100, 400, 1000 },
        { "ending on the last entry's last position", at (1000, 4095) - 399u * 1000u, 1000, 400, 1000 },
        { "one position past the last entry", at (1001, 0) - 399u * 1000u, 1000, 400, 1000 },
        { "starting just before the table", (std::uint32_t) -1, 50, 100, 1000 },
        { "starting on its first position", 0, 50, 100, 1000 },
        { "a step so long the positions wrap round", 0x7fff0000u, 0x00100000u, 8, 0x7ffff },
        { "a table longer than an int's positions", 0x7fff0000u, 0x00001000u, 64, 0xfffff },
        { "all on one entry", at (5, 100), 0, 37, 5 },
        { "the padding four of a short row past the end", at (996, 0), 4096, 4, 998 },
        { "no pixels", 0xffffffffu, 1, 0, 10 },
    };

    // Equality works both ways: answering false where no index needs limiting is a failure too,
    // not just answering true where one does.
    for (const auto& c : cases)
        EXPECT_EQ (panelfill::positionsStayInTable (c.first, c.step, c.count, c.lastIndex, bits),
                   needsNoLimit (c.first, c.step, c.count, c.lastIndex))
            << c.what;

    // The common case takes the direct reads.
    EXPECT_TRUE (panelfill::positionsStayInTable (at (10, 7), 1900, 400, 1000, bits));
}

TEST (PanelFill, GradientRowsGiveJucesBlendOfEveryLayerEightOrFourAtATime)
{
    // Rows of a covered middle against JUCE's blends pixel by pixel: plain colours under a gradient row read
    // across the table, backwards, past its ends (limited) or at one entry; both target formats, eight
    // pixels at a time and four, rows of every length around both, the bytes after the row untouched.
    juce::Random random (57);
    const auto anyColour = [&random] (bool opaque)
    {
        return juce::PixelARGB (opaque ? (juce::uint8) 255 : (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
    };

    // The index of the last entry, so each table holds 301.
    constexpr int lastEntry = 300;
    const auto tableOf = [&] (bool opaque)
    {
        std::vector<std::uint32_t> table;

        for (int i = 0; i <= lastEntry; ++i)
            table.push_back (anyColour (opaque).getNativeARGB());

        return table;
    };

    const auto translucent = tableOf (false), opaque = tableOf (true);
    const auto shadow = juce::Colours::black.withAlpha (0.3f).getPixelARGB();
    const auto tint = juce::Colours::black.withAlpha (0.08f).getPixelARGB();
    const auto at = [] (int index, int within) { return (std::uint32_t) ((index << 12) + within); };

    const struct
    {
        const char* what;
        std::vector<juce::PixelARGB> under;
        const std::vector<std::uint32_t>& table;
        std::uint32_t first, step;
        // Zero or more names the one entry used along the whole row, and first and step are then
        // ignored. A value of -1 means the entries are found by stepping.
        int vertical;
    } cases[] = {
        { "the gradient alone", {}, translucent, at (3, 100), 1900, -1 },
        { "over a shadow", { shadow }, translucent, at (3, 100), 1900, -1 },
        { "over a tint and a shadow", { tint, shadow }, translucent, at (40, 5), 700, -1 },
        { "over three colours", { tint, shadow, anyColour (false) }, translucent, at (40, 5), 700, -1 },
        { "over a colour with nothing in it", { juce::PixelARGB (0, 0, 0, 0), shadow }, translucent, at (3, 100), 1900, -1 },
        { "an opaque gradient alone, stored", {}, opaque, at (3, 100), 1900, -1 },
        { "an opaque gradient over a shadow", { shadow }, opaque, at (3, 100), 1900, -1 },
        { "running backwards", { shadow }, translucent, at (290, 7), (std::uint32_t) -1500, -1 },
        { "running past both ends of the table", { shadow }, translucent, (std::uint32_t) -5000, 9000, -1 },
        { "more than one entry a pixel", { shadow }, translucent, at (3, 100), 5596, -1 },
        { "up to the table's last entry", {}, translucent, at (lastEntry - 8, 0), 300, -1 },
        { "vertical: one entry along the row", { tint, shadow }, translucent, 0, 0, 123 },
        { "vertical and opaque, stored", {}, opaque, 0, 0, 77 },
    };

    for (const auto& c : cases)
        for (const auto width : { 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 19, 64, 203 })
            for (const auto rgb : { false, true })
                for (const auto eights : { true, false })
                {
                    SCOPED_TRACE (juce::String (c.what) + ", " + juce::String (width) + " pixels" + (rgb ? ", three bytes" : ", four bytes")
                                  + (eights ? ", eight at a time" : ", four at a time"));
                    std::vector<juce::PixelARGB> targets;

                    // Three-byte targets have no alpha to store, so their colours are made opaque
                    // from the start.
                    for (int i = 0; i < width; ++i)
                        targets.push_back (anyColour (rgb));

                    // Forty bytes of padding exceed the 32 that eight four-byte pixels take, so a
                    // whole group written past the row would still be seen.
                    auto bytes = rowOfTargets (targets, rgb, 40);
                    panelfill::blendGradientRow (bytes.data(), rgb, width, c.under, c.table, c.first, c.step, c.vertical, eights);

                    const auto gradientEntry = [&] (int i)
                    {
                        // The limited lookup is applied to each pixel here, whether or not the row
                        // could read its table directly, so both ways of reading are held to one
                        // result.
                        const auto index =
                            c.vertical >= 0 ? c.vertical : juce::jlimit (0, lastEntry, (int) (c.first + (std::uint32_t) i * c.step) >> 12);
                        // Takes the table's word apart again, alpha in the top byte and blue in
                        // the lowest, the reverse of the getNativeARGB call that filled the table.
                        const auto w = c.table[(size_t) index];
                        return juce::PixelARGB ((juce::uint8) (w >> 24), (juce::uint8) (w >> 16), (juce::uint8) (w >> 8), (juce::uint8) w);
                    };

                    expectJucesBlendAlongTheRow (bytes, rgb, targets, c.under, gradientEntry);
                }
}

TEST (PanelFill, GroundAndPanelsInOnePassGiveThePixelsOfFillingThemInTurn)
{
    juce::ColourGradient page (juce::Colour (8, 12, 18), 0.0f, 0.0f, juce::Colour (6, 9, 15), 1180.0f, 720.0f, false);
    page.addColour (0.52, juce::Colour (10, 13, 20));
    juce::ColourGradient veil (juce::Colour (164, 82, 104).withAlpha (0.3f), 40.0f, 30.0f, juce::Colour (10, 13, 19).withAlpha (0.8f),
                               700.0f, 520.0f, false);

    // The gradient runs from corner to corner of whichever shape is given, so each panel has its
    // own direction and its own rate of change along a row.
    const auto panelOf = [] (juce::Rectangle<float> shape, juce::Colour accent, juce::Colour shadow, float drop)
    {
        juce::ColourGradient body (accent.withAlpha (0.16f), shape.getTopLeft(), juce::Colour (18, 22, 31).withAlpha (0.96f),
                                   shape.getBottomRight(), false);
        body.addColour (0.42, juce::Colour (24, 29, 40).withAlpha (0.94f));
        return panelfill::ShadowedPanel { shape, 12.0f, shadow, drop, body };
    };

    // A module panel on half units, one on whole units, a shadowless well, and one reaching past the
    // translucent ground's edge (its middle is not the ground's alone there).
    const std::vector<panelfill::ShadowedPanel> panels {
        panelOf ({ 18.5f, 18.5f, 372.0f, 335.0f }, juce::Colour (176, 214, 255), juce::Colours::black.withAlpha (0.24f), 3.0f),
        panelOf ({ 403.0f, 18.0f, 373.0f, 336.0f }, juce::Colour (216, 160, 255), juce::Colours::black.withAlpha (0.3f), 2.0f),
        panelOf ({ 60.0f, 380.0f, 300.0f, 200.0f }, juce::Colour (255, 212, 126), {}, 0.0f),
        panelOf ({ 600.5f, 400.5f, 560.0f, 300.0f }, juce::Colour (154, 144, 255), juce::Colours::black.withAlpha (0.24f), 3.0f),
    };

    const struct
    {
        const char* what;
        juce::Rectangle<float> area;
        const juce::ColourGradient& gradient;
    } grounds[] = {
        { "opaque page", { 0.0f, 0.0f, 1180.0f, 720.0f }, page },
        { "translucent ground off whole units", { 10.3f, 5.6f, 900.5f, 610.2f }, veil },
    };

    // At 1x the second piece crosses the gap between the two upper panels, from 390.5 to 403, and
    // the third runs from the lower left panel over open ground into the last one.
    juce::RectangleList<int> pieces ({ 70, 90, 37, 260 });
    pieces.add ({ 300, 40, 420, 90 });
    pieces.add ({ 150, 420, 700, 30 });
    juce::Path rounded;
    rounded.addRoundedRectangle (60.0f, 80.0f, 820.0f, 540.0f, 30.0f);
    const juce::Rectangle<int> everything (0, 0, 1300, 800);

    for (const auto& ground : grounds)
    {
        const auto inTurn = [&] (juce::Graphics& g)
        {
            panelfill::fillGradientRect (g, ground.area, ground.gradient);

            // Every layer is blended separately here because composed middles round fewer times
            // and may differ by a level or two, while the comparisons below allow no difference.
            for (const auto& panel : panels)
                panelfill::paintPanel (g, panel, panelfill::Blending::everyLayer);
        };
        const auto inOnePass = [&] (juce::Graphics& g) { panelfill::fillGroundAndPanels (g, ground.area, ground.gradient, panels); };

        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& p : placements)
            {
                SCOPED_TRACE (juce::String (ground.what) + ", " + p.what
                              + (format == juce::Image::RGB ? ", opaque target" : ", transparent target"));

                // Neither side is bypassed in the first three comparisons, so they hold the two
                // fast routes to each other; how near the separate fills come to JUCE's own is
                // bounded by the tests above. The last comparison repeats this with the bypass on
                // for both.
                EXPECT_EQ (largestChannelDifference (drawnUnder (p.transform, everything, false, inTurn, format),
                                                     drawnUnder (p.transform, everything, false, inOnePass, format)),
                           0);
                EXPECT_EQ (largestChannelDifference (drawnUnder (p.transform, pieces, false, inTurn, format),
                                                     drawnUnder (p.transform, pieces, false, inOnePass, format)),
                           0);
                EXPECT_EQ (largestChannelDifference (drawnUnder (p.transform, everything, false, inTurn, format, &rounded),
                                                     drawnUnder (p.transform, everything, false, inOnePass, format, &rounded)),
                           0);
                EXPECT_EQ (largestChannelDifference (drawnUnder (p.transform, everything, true, inTurn, format),
                                                     drawnUnder (p.transform, everything, true, inOnePass, format)),
                           0);
            }
    }
}
