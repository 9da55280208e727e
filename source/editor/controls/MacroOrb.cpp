/*
 * Turns the mouse's angle around a round control into a value and paints that value as a ring of
 * LEDs and a pointer. The functions in `orb` hold the geometry and angle maths, which input, hit
 * testing and painting share, so what is drawn and what is clicked agree. Mouse handlers set the
 * slider, whose change triggers a repaint. paint then works from back to front: LED ring,
 * modulation ring, body, pointer, face. Ring, body and face are kept pictures, each redrawn under
 * a key made of what it depends on.
 */
#include "editor/controls/MacroOrb.h"

#include "editor/controls/ControlPaint.h"
#include "editor/render/StrokeStamps.h"
#include "editor/look/Fonts.h"
#include "editor/render/StillLayer.h"
#include "editor/render/ClippedPaint.h"

#include <cmath>

namespace halvane::editor
{
namespace orb
{
juce::Rectangle<int> sliderBounds (juce::Rectangle<int> localBounds) noexcept
{
    const auto x = localBounds.getX();
    const auto y = localBounds.getY();
    const auto w = localBounds.getWidth();
    const auto h = localBounds.getHeight();
    // Leaves 42 px on each side for the LEDs, which reach outside the slider: 300 by 280 gives a
    // square of 196. Below 204 px the square stays at 120 and that room shrinks instead.
    const auto s = juce::jlimit (120, 238, juce::jmin (w - 84, h - 84));
    return { x + w / 2 - s / 2, y + h / 2 - s / 2, s, s };
}

Geometry geometry (juce::Rectangle<float> slider) noexcept
{
    const auto frame = dialFrame (slider, 8.0f);
    Geometry g;
    g.diameter = frame.diameter;
    g.centre = frame.centre;
    // The body scales with the slider, but the LEDs keep fixed distances from its edge. A 238 px
    // slider has diameter 222, body radius 82.14 and LEDs from 118.14 to 130.14.
    g.bodyRadius = 0.37f * g.diameter;
    g.ledInner = g.bodyRadius + 36.0f;
    g.ledOuter = g.bodyRadius + 48.0f;
    g.ledMiddle = g.bodyRadius + 42.0f;
    return g;
}

// The sweep runs clockwise from 124 degrees at lower left to 416, which is 56 at lower right. A
// value of 0.5 gives 270, straight up.
float angleForValue (float value) noexcept { return 124.0f + 292.0f * value; }

// The inverse of angleForValue, for angles from 0 to 360.
float valueForAngle (float degrees) noexcept
{
    // The gap at the bottom has no value of its own. Only its first 16 degrees count as full and
    // the rest as zero, so pointing straight down, at 90, gives 0.
    if (degrees >= 56.0f && degrees <= 124.0f)
        return degrees <= 72.0f ? 1.0f : 0.0f;

    // These angles lie past the 360 wrap, near the end of the sweep: 0 degrees, to the right,
    // gives 236 / 292, about 0.81.
    if (degrees < 56.0f)
        return (degrees + 360.0f - 124.0f) / 292.0f;

    return juce::jmin (1.0f, (degrees - 124.0f) / 292.0f);
}

std::optional<float> valueForPoint (juce::Point<float> point, juce::Rectangle<float> slider) noexcept
{
    const auto dx = point.x - (slider.getX() + slider.getWidth() * 0.5f);
    const auto dy = point.y - (slider.getY() + slider.getHeight() * 0.5f);

    // Close to the centre a tiny movement swings the angle widely, so there is no value here and
    // the slider keeps the one it has.
    if (std::hypot (dx, dy) < 12.0f)
        return std::nullopt;

    auto degrees = juce::radiansToDegrees (std::atan2 (dy, dx));

    // atan2 is negative in the upper half, as y grows downwards: straight up comes out as -90 and
    // becomes 270, the range valueForAngle expects.
    if (degrees < 0.0f)
        degrees += 360.0f;

    return valueForAngle (degrees);
}

bool hitTest (juce::Point<float> point, juce::Rectangle<float> slider) noexcept
{
    const auto geo = geometry (slider);
    // Reaches 8 px past the outer ends of the LEDs, so they can be clicked too.
    const auto reach = geo.diameter > 0.0f ? 0.37f * geo.diameter + 56.0f : 56.0f;
    return point.getDistanceFrom (geo.centre) <= reach;
}

// Rounding lights the first LED at half an LED's share of the range, and the last one half a share
// before 1.
int litLeds (float value) noexcept { return juce::jlimit (0, numLeds, (int) std::round (value * (float) numLeds)); }

juce::Colour ledColour (const juce::String& title, int led) noexcept
{
    const auto halvane = title == "HALVANE";
    const juce::Colour stops[] { halvane ? juce::Colour (255, 176, 74) : juce::Colour (255, 155, 92), juce::Colour (255, 95, 210),
                                 juce::Colour (145, 112, 255), juce::Colour (65, 220, 255),
                                 halvane ? juce::Colour (44, 196, 255) : juce::Colour (248, 221, 92) };

    const auto t = (float) led / (float) (numLeds - 1);
    // Five stops make four stretches. At t = 0.6 the segment is 2 and the mix 0.4 of the way from
    // the third stop to the fourth. The limit of 3 keeps the last LED, at t = 1, from reading past
    // the final stop.
    const auto segment = juce::jlimit (0, 3, (int) (t * 4.0f));
    return stops[segment].interpolatedWith (stops[segment + 1], 4.0f * (t - 0.25f * (float) segment));
}
} // namespace orb

namespace
{
const juce::Colour positiveRing (255, 86, 148);
const juce::Colour negativeRing (92, 226, 255);
const juce::Colour titleColour (184, 152, 255);

// Our angles are clockwise from +x; JUCE's arcs measure clockwise from straight up.
float toArcRadians (float degrees) noexcept { return juce::degreesToRadians (degrees + 90.0f); }

juce::Path arcPath (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, toArcRadians (fromDegrees), toArcRadians (toDegrees), true);
    return path;
}

} // namespace

MacroOrb::MacroOrb (const juce::String& titleToUse, juce::Colour accentToUse) : MacroControl (titleToUse, accentToUse, 0.0)
{
    addAndMakeVisible (slider);
}

MacroOrb::~MacroOrb() = default;

void MacroOrb::setModulationAmount (float amount)
{
    if (updateModulationAmount (modulationAmount, amount))
        repaint();
}

void MacroOrb::updateValueFromMouse (juce::Point<float> position)
{
    if (const auto value = orb::valueForPoint (position, slider.getBounds().toFloat()))
        slider.setValue (*value, juce::sendNotificationSync);
}

void MacroOrb::mouseDown (const juce::MouseEvent& e)
{
    // The gesture opens before the first value is set, so the jump to the pressed position belongs
    // to it.
    beginDragGesture();
    updateValueFromMouse (e.position);
}

void MacroOrb::mouseDrag (const juce::MouseEvent& e) { updateValueFromMouse (e.position); }

void MacroOrb::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // isReversed marks a system that inverts scrolling; flipping the sign makes the wheel turn the
    // orb the same way in both settings.
    const auto step = wheel.isReversed ? -orb::wheelStep : orb::wheelStep;
    const auto value = juce::jlimit (0.0, 1.0, slider.getValue() + (double) (wheel.deltaY * step));
    setValueFromWheel (value);
}

// Only the circle around the orb takes the mouse; the corners of the component let it through.
bool MacroOrb::hitTest (int x, int y) { return orb::hitTest ({ (float) x, (float) y }, slider.getBounds().toFloat()); }

void MacroOrb::resized() { slider.setBounds (orb::sliderBounds (getLocalBounds())); }

namespace
{
// Halo rings and track: the same on both orbs (they share a size), kept once for both.
void paintRingBase (juce::Graphics& g, const orb::Geometry& geo)
{
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    clipped::drawEllipse (g, circleBounds (geo.centre, 2.0f * (geo.ledMiddle + 5.0f)), 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.055f));
    clipped::drawEllipse (g, circleBounds (geo.centre, 2.0f * (geo.ledMiddle + 2.0f)), 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::drawEllipse (g, circleBounds (geo.centre, 2.0f * (geo.bodyRadius + 22.0f)), 3.0f);

    // The same sweep as angleForValue from 0 to 1, so the track ends where the first and last LEDs
    // stand.
    const auto track = arcPath (geo.centre, geo.ledMiddle, 124.0f, 416.0f);
    strokeRounded (g, track, juce::Colours::black.withAlpha (0.42f), 17.0f);
    strokeRounded (g, track, juce::Colours::white.withAlpha (0.08f), 12.8f);
}

// The body and its inner disc, but for the accent ring: the same on both orbs.
void paintBodyBase (juce::Graphics& g, const orb::Geometry& geo, float innerDiameter)
{
    const auto centre = geo.centre;
    const auto body = circleBounds (centre, 0.74f * geo.diameter);
    juce::ColourGradient bodyFill (juce::Colours::white.withAlpha (0.22f), body.getTopLeft(), juce::Colour (8, 12, 23).withAlpha (0.98f),
                                   body.getBottomRight(), false);
    bodyFill.addColour (0.45, juce::Colour (28, 35, 52).withAlpha (0.95f));
    g.setGradientFill (bodyFill);
    clipped::fillEllipse (g, body);
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    clipped::drawEllipse (g, body, 2.5f);

    const auto inner = circleBounds (centre, innerDiameter);
    juce::ColourGradient innerFill (juce::Colours::white.withAlpha (0.18f), centre.x, inner.getY(),
                                    juce::Colour (7, 12, 24).withAlpha (0.98f), centre.x, inner.getBottom(), false);
    innerFill.addColour (0.55, juce::Colour (17, 27, 42).withAlpha (0.96f));
    g.setGradientFill (innerFill);
    clipped::fillEllipse (g, inner);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    clipped::drawEllipse (g, inner, 1.0f);
}

// A major LED's glow is 9 px thick and its round cap ends 4.5 px past ledOuter; the 6 px keep it
// inside the picture.
juce::Rectangle<float> ringArea (const orb::Geometry& geo) noexcept { return circleBounds (geo.centre, 2.0f * (geo.ledOuter + 6.0f)); }

// The key holds the part's name and the size only, so whatever is drawn under it must not depend
// on title, accent or value.
std::uint64_t sharedKey (const char* part, juce::Rectangle<int> slider)
{
    return StillKey().add (juce::String (part)).add (slider.getWidth()).add (slider.getHeight()).get();
}
} // namespace

// Halo rings, track and LEDs: they change with the number of lit LEDs only. They reach the LEDs' glow,
// 52.5 units from the centre.
void MacroOrb::paintRing (juce::Graphics& g, int lit, juce::Image* picture, const juce::AffineTransform& toPixels) const
{
    const auto geo = orb::geometry (slider.getBounds().toFloat());
    const auto centre = geo.centre;
    const auto area = ringArea (geo);
    const auto baseKey = sharedKey ("orb ring", slider.getBounds());
    StillLayer::shared (g, area, baseKey).draw (g, area, baseKey, [&] (juce::Graphics& still) { paintRingBase (still, geo); });

    for (int j = 0; j < orb::numLeds; ++j)
    {
        const auto major = j % 8 == 0;
        // Every eighth LED is major: the full 12 px long and thicker. The others lose 0.8 px at
        // each end and are 10.4 px long.
        const auto inset = major ? 0.0f : 0.8f;
        // Spread over numLeds - 1 steps, so the first LED stands at 124 degrees and the last at
        // 416.
        const auto angle = 124.0f + 292.0f * (float) j / (float) (orb::numLeds - 1);
        const auto from = pointOnCircle (centre, geo.ledInner + inset, angle);
        const auto to = pointOnCircle (centre, geo.ledOuter - inset, angle);
        const auto colour = orb::ledColour (title, j);
        const auto width = major ? 3.6f : 2.8f;

        // Both orbs share their LEDs' geometry: stamped when a picture is being made.
        const auto stroke = [&] (juce::Colour c, float thickness)
        {
            if (picture == nullptr)
            {
                strokeSegment (g, from, to, c, thickness);
                return;
            }

            juce::Path segment;
            segment.startNewSubPath (from);
            segment.lineTo (to);
            // Stamping goes straight to the picture and not through g, so it needs toPixels to
            // place the segment.
            stamps::strokeInto (*picture, toPixels, segment, thickness, c);
        };

        if (j < lit)
        {
            // The wide, faint glow goes first so that the bright core lies on top of it.
            stroke (colour.withAlpha (0.18f), major ? 9.0f : 7.4f);
            stroke (colour.withAlpha (0.98f), width);
        }
        else
        {
            stroke (colour.withAlpha (0.24f), width);
        }
    }
}

// The body and its inner disc, under the pointer. The accent ring lies between the body's outline and
// the inner disc, touching neither, so it is drawn after the shared part.
void MacroOrb::paintBody (juce::Graphics& g) const
{
    const auto geo = orb::geometry (slider.getBounds().toFloat());
    const auto bodyDiameter = 0.74f * geo.diameter;
    // The 2.5 px outline reaches 1.25 px outside the body; the extra 2 px on each side keep it
    // whole.
    const auto area = circleBounds (geo.centre, bodyDiameter + 4.0f);
    const auto baseKey = sharedKey ("orb body", slider.getBounds());
    StillLayer::shared (g, area, baseKey)
        .draw (g, area, baseKey, [&] (juce::Graphics& still) { paintBodyBase (still, geo, innerDiameter (geo)); });

    g.setColour (accent.withAlpha (0.28f));
    clipped::drawEllipse (g, circleBounds (geo.centre, juce::jmax (bodyDiameter - 10.0f, 0.0f)), 1.8f);
}

// The highlight and the title, over the pointer.
void MacroOrb::paintFace (juce::Graphics& g, const juce::GlyphArrangement& letters) const
{
    const auto geo = orb::geometry (slider.getBounds().toFloat());
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    // Runs 4 px inside the edge of the inner disc.
    clipped::drawEllipse (g, circleBounds (geo.centre, juce::jmax (0.74f * geo.diameter - 28.0f, 0.0f)), 1.1f);

    g.setColour (titleColour.withAlpha (0.88f));
    letters.draw (g);
}

void MacroOrb::paint (juce::Graphics& g)
{
    const auto geo = orb::geometry (slider.getBounds().toFloat());
    const auto centre = geo.centre;
    const auto r = geo.bodyRadius;
    const auto value = (float) slider.getValue();
    const auto lit = orb::litLeds (value);
    // Part of all three picture keys, so a move or resize renews them all. The title is in none of
    // them, though LED colours and letters depend on it: this relies on the title staying as
    // constructed.
    const auto sliderKey = StillKey().add (slider.getBounds());

    // Keyed by the number of lit LEDs and not by the value, so small turns that light no further
    // LED reuse the picture.
    ringPicture.draw (g, ringArea (geo), StillKey (sliderKey).add (lit).get(),
                      [&] (juce::Graphics& still)
                      {
                          juce::AffineTransform toPixels;
                          // When this gives no image, paintRing strokes the LEDs through `still`
                          // instead.
                          auto* picture = ringPicture.imageBeingMade (toPixels);
                          paintRing (still, lit, picture, toPixels);
                      });

    if (const auto span = modulationSpan (value, modulationAmount))
    {
        const auto colour = modulationAmount >= 0.0f ? positiveRing : negativeRing;
        // Ordering the ends keeps the arc clockwise for either sign, which the colour shows
        // instead. Value 0.5 with amount -0.25 runs from 197 to 270 degrees.
        const auto ring = arcPath (centre, geo.ledMiddle + 2.0f, orb::angleForValue (juce::jmin (span->from, span->to)),
                                   orb::angleForValue (juce::jmax (span->from, span->to)));
        strokeRounded (g, ring, colour.withAlpha (0.20f), 19.0f);
        strokeRounded (g, ring, colour.withAlpha (0.88f), 3.6f);
    }

    const auto bodyDiameter = 0.74f * geo.diameter;
    // The accent joins the key because paintBody draws the accent ring.
    bodyPicture.draw (g, circleBounds (centre, bodyDiameter + 4.0f), StillKey (sliderKey).add (accent).get(),
                      [&] (juce::Graphics& still) { paintBody (still); });

    const auto angle = orb::angleForValue (value);
    const auto pointerFrom = pointOnCircle (centre, 0.52f * r, angle);
    const auto pointerTo = pointOnCircle (centre, 0.88f * r, angle);
    // The pointer follows the exact value, so it is stroked afresh in each paint and kept in no
    // picture. Its shadow, 1 px lower, has to come first.
    strokeSegment (g, pointerFrom.translated (0.0f, 1.0f), pointerTo.translated (0.0f, 1.0f), juce::Colours::black.withAlpha (0.40f), 4.0f);
    strokeSegment (g, pointerFrom, pointerTo, juce::Colours::white.withAlpha (0.90f), 3.0f);

    const auto& letters = titleLetters (geo);
    // A long title can reach beyond the body, so the area takes in the bounds of the letters,
    // which must be laid out before this.
    const auto faceArea = circleBounds (centre, bodyDiameter).getUnion (letters.getBoundingBox (0, -1, true)).expanded (2.0f);
    facePicture.draw (g, faceArea, sliderKey.get(), [&] (juce::Graphics& still) { paintFace (still, letters); });
}

// The inner disc starts 10 px inside the body's edge; a body under 20 px wide gets none.
float MacroOrb::innerDiameter (const orb::Geometry& geo) noexcept { return juce::jmax (0.74f * geo.diameter - 20.0f, 0.0f); }

// The letters are placed once per size of the orb: measuring the title is the dearest part of its text.
const juce::GlyphArrangement& MacroOrb::titleLetters (const orb::Geometry& geo)
{
    const auto inner = innerDiameter (geo);

    // Exact comparison is enough here, as unchanged slider bounds give the very same floats.
    if (inner == lettersLaidOutFor && geo.centre == lettersCentre)
        return titleGlyphs;

    lettersLaidOutFor = inner;
    lettersCentre = geo.centre;
    titleGlyphs.clear();

    const auto available = juce::jmax (inner - 16.0f, 0.0f);
    auto height = 31.0f;
    auto font = makeFont (height);

    // Shrinks from 31 to 24 at the least; a title still too wide then stays at 24. The width
    // measured here leaves out the letter spacing added below.
    for (int i = 0; i < 7 && textWidth (font, title) > 0.9f * available; ++i)
    {
        height -= 1.0f;
        font = makeFont (height);
    }

    constexpr float spacing = 2.4f;
    auto spacedWidth = 0.0f;

    // Spacing goes between letters only: seven letters get six gaps, 14.4 px. The sum must use the
    // same advances as the placing loop, or the title would sit off centre.
    for (int i = 0; i < title.length(); ++i)
        spacedWidth += textWidth (font, juce::String::charToString (title[i])) + (i > 0 ? spacing : 0.0f);

    const auto bodyTop = geo.centre.y - 0.37f * geo.diameter;
    // Up to the last term this comes to 1 px below the orb's centre. The share of the font height
    // then lowers the baseline so the letters straddle the middle: at height 31 it lies 11.54 px
    // below the centre.
    const auto baseline = bodyTop + 11.0f + inner * 0.5f + 0.34f * height;
    auto x = geo.centre.x - spacedWidth * 0.5f;

    for (int i = 0; i < title.length(); ++i)
    {
        const auto letter = juce::String::charToString (title[i]);
        // Each letter is added as a line of its own, so its position comes from x alone and the
        // spacing stays even.
        titleGlyphs.addLineOfText (font, letter, x, baseline);
        x += textWidth (font, letter) + spacing;
    }

    return titleGlyphs;
}
} // namespace halvane::editor
