/*
 * Turns drags and wheel moves into a value on a full-circle dial and paints that dial in layers.
 * The free functions in smallknob do the arithmetic, the mouse handlers pass the result to the
 * slider, and paint reads it back from there. Two kept pictures divide the still parts: the dial
 * is made again when the value changes, the cap is not. The modulation ring goes between them and
 * the pointer on top, both drawn afresh on each paint. The slider's bounds, set in resized, fix
 * the geometry of all layers.
 */
#include "editor/controls/SmallMacroKnob.h"

#include "editor/controls/ControlPaint.h"
#include "editor/render/StrokeStamps.h"
#include "editor/look/Fonts.h"
#include "editor/render/StillLayer.h"
#include "editor/render/ClippedPaint.h"

#include <cmath>

namespace halvane::editor
{
namespace smallknob
{
juce::Rectangle<int> sliderBounds (int width, int height) noexcept
{
    // At 90 x 100, min (86, 86) x 0.88 = 75.68 rounds to 76, giving x = 45 - 38 = 7 and y = 50 -
    // 38 + 8 = 20. The shift of 8 puts the square just under the title, which ends at 19.
    const auto side = (int) std::round ((float) juce::jmin (height - 14, width - 4) * 0.88f);
    return { width / 2 - side / 2, height / 2 - side / 2 + 8, side, side };
}

// Starts at the bottom and goes once round: 0.25 is left, 0.5 is up, and 1 is the bottom again.
// The pointer looks the same at 0 and 1; the value arc, empty or full, tells them apart.
float angleForValue (float value) noexcept { return 90.0f + 360.0f * value; }

float valueAfterDrag (float startValue, float dx, float dy, bool fine) noexcept
{
    const auto k = fine ? fineDragStep : dragStep;
    // Screen y grows downwards, so moving up raises the value; sideways counts three tenths as
    // much. Going 10 right and 20 up gives 3 + 20 = 23 steps.
    return juce::jlimit (0.0f, 1.0f, startValue + (0.3f * dx - dy) * k);
}

float valueAfterWheel (float value, float deltaY, bool reversed, bool fine) noexcept
{
    const auto step = (fine ? fineWheelStep : wheelStep) * (reversed ? -1.0f : 1.0f);
    return juce::jlimit (0.0f, 1.0f, value + deltaY * step);
}

// Counts the pieces that start below the value, so each one painted has some length. With 10
// pieces, 0.25 would give 3, the last running from 0.2 to 0.25; exactly 0 gives none.
int arcPieceCount (float value) noexcept
{
    int pieces = 0;

    while (pieces < numArcPieces && (float) pieces / (float) numArcPieces < value)
        ++pieces;

    return pieces;
}

juce::Colour arcPieceColour (juce::Colour accent, int piece) noexcept
{
    const auto warm = accent.interpolatedWith (juce::Colour (255, 176, 72), 0.28f);
    const auto bright = accent.brighter (0.22f);
    const auto cool = accent.interpolatedWith (juce::Colour (52, 224, 255), 0.32f);
    const auto s = (float) piece / (float) numArcPieces;

    // The two halves meet at bright when s = 0.5; s = 0.25 is halfway from warm to bright, s =
    // 0.75 halfway from bright to cool. The last piece stops just short of full cool because s
    // stays below 1.
    return s < 0.5f ? warm.interpolatedWith (bright, 2.0f * s) : bright.interpolatedWith (cool, 2.0f * (s - 0.5f));
}
} // namespace smallknob

namespace
{
const juce::Colour positiveRing (255, 86, 148);
const juce::Colour negativeRing (92, 226, 255);

// The factors return below as literals: 0.56 d is half the body, 0.3 d the cap's radius, and the
// rim and rings start from 1.12 d and 0.6 d. Change them together.
KnobGeometry dialGeometry (juce::Rectangle<float> area) noexcept { return knobGeometry (area, 0.45f, 1.12f, 0.6f); }
} // namespace

SmallMacroKnob::SmallMacroKnob (const juce::String& titleToUse, juce::Colour accentToUse) : MacroControl (titleToUse, accentToUse, 0.5)
{
    nameLabel.setText (title, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.78f));
    nameLabel.setFont (makeFont (11.2f));
    // Lets a drag start on the title as well, since the click passes through to the knob.
    nameLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (slider);
}

SmallMacroKnob::~SmallMacroKnob() = default;

void SmallMacroKnob::setModulationAmount (float amount)
{
    // Only around the track (the ring's widest stroke is 10.4): the title keeps its text.
    if (updateModulationAmount (modulationAmount, amount))
    {
        // The widest stroke reaches 5.2 past the track's radius, inside the margin of 7.
        const auto k = dialGeometry (slider.getBounds().toFloat());
        repaint (circleBounds (k.centre, 2.0f * (k.radius + 7.0f)).getSmallestIntegerContainer());
    }
}

void SmallMacroKnob::mouseDown (const juce::MouseEvent& e)
{
    // mouseDrag works from this pair for the whole gesture, so both have to be taken at the press.
    dragStartPosition = e.position;
    dragStartValue = (float) slider.getValue();
    beginDragGesture();
}

void SmallMacroKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The offset is measured from the press, not from the last event, so rounding does not add up.
    // It also means that Shift rescales the whole drag so far, and that a pull far beyond 0 or 1
    // has to be taken back before the value moves again.
    const auto offset = e.position - dragStartPosition;
    slider.setValue (smallknob::valueAfterDrag (dragStartValue, offset.x, offset.y, e.mods.isShiftDown()), juce::sendNotificationSync);
}

void SmallMacroKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto value = smallknob::valueAfterWheel ((float) slider.getValue(), wheel.deltaY, wheel.isReversed, e.mods.isShiftDown());
    setValueFromWheel (value);
}

// The whole rectangle takes the mouse, including the corners outside the round dial.
bool SmallMacroKnob::hitTest (int x, int y) { return getLocalBounds().contains (x, y); }

void SmallMacroKnob::resized()
{
    nameLabel.setBounds (0, 3, getWidth(), 16);
    slider.setBounds (smallknob::sliderBounds (getWidth(), getHeight()));
}

namespace
{

// Shadow, body, rim and track: the same on every small knob of a size, kept once for all of them.
void paintDialBase (juce::Graphics& g, const KnobGeometry& k)
{
    // All of this may depend on the size alone, as the picture is shared: no accent and no value.
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::fillEllipse (g, k.body.translated (0.0f, 3.0f));

    juce::ColourGradient bodyFill (juce::Colours::white.withAlpha (0.12f), k.body.getTopLeft(), juce::Colours::black.withAlpha (0.66f),
                                   k.body.getBottomRight(), false);
    bodyFill.addColour (0.42, juce::Colour (28, 30, 42).withAlpha (0.78f));
    g.setGradientFill (bodyFill);
    clipped::fillEllipse (g, k.body);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    clipped::drawEllipse (g, circleBounds (k.centre, juce::jmax (1.12f * k.d - 4.0f, 0.0f)), 1.1f);

    // The ends are angleForValue at 0 and 1, so the track closes into a full ring.
    const auto track = makeArcPath (k.centre, k.radius, 90.0f, 450.0f, 120);
    strokeRounded (g, track, juce::Colours::black.withAlpha (0.54f), 8.0f);
    strokeRounded (g, track, juce::Colours::white.withAlpha (0.065f), 4.8f);
}

// The cap and its rings, but for the accent ring: the same on every small knob of a size.
void paintCapBase (juce::Graphics& g, const KnobGeometry& k)
{
    juce::ColourGradient capFill (juce::Colours::white.withAlpha (0.24f), k.centre.x, k.cap.getY(),
                                  juce::Colour (7, 10, 18).withAlpha (0.98f), k.centre.x, k.cap.getBottom(), false);
    capFill.addColour (0.52, juce::Colour (29, 33, 44).withAlpha (0.95f));
    g.setGradientFill (capFill);
    clipped::fillEllipse (g, k.cap);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    clipped::drawEllipse (g, k.cap, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    clipped::drawEllipse (g, circleBounds (k.centre, juce::jmax (0.6f * k.d - 8.0f, 0.0f)), 1.0f);
}

// The body with its shadow 3 below, and the arc's glow 4.6 past the track.
juce::Rectangle<float> dialArea (const KnobGeometry& k) noexcept
{
    // The 5 past the track holds the glow, which is half of 9.2 wide, and the final 2 adds 1 on
    // each side. The negative trim lengthens the area downwards for the shadow.
    return circleBounds (k.centre, 2.0f * juce::jmax (0.56f * k.d, k.radius + 5.0f) + 2.0f).withTrimmedBottom (-3.0f);
}

std::uint64_t sharedKey (const char* part, juce::Rectangle<int> slider)
{
    return StillKey().add (juce::String (part)).add (slider.getWidth()).add (slider.getHeight()).get();
}
} // namespace

// Body, track and value arc, under the modulation ring: they change with the value only.
void SmallMacroKnob::paintDial (juce::Graphics& g, float value, juce::Image* picture, const juce::AffineTransform& toPixels) const
{
    const auto k = dialGeometry (slider.getBounds().toFloat());
    const auto area = dialArea (k);
    const auto baseKey = sharedKey ("small knob dial", slider.getBounds());
    StillLayer::shared (g, area, baseKey).draw (g, area, baseKey, [&] (juce::Graphics& still) { paintDialBase (still, k); });

    const auto pieces = smallknob::arcPieceCount (value);

    for (int i = 0; i < pieces; ++i)
    {
        const auto from = (float) i / (float) smallknob::numArcPieces;
        // jmin returns one of its arguments unchanged, and the test below repeats the same
        // expression, so comparing floats with == is exact here. A value right on a boundary makes
        // its last piece a whole one.
        const auto to = juce::jmin (value, (float) (i + 1) / (float) smallknob::numArcPieces);
        const auto piece = makeArcPath (k.centre, k.radius, smallknob::angleForValue (from), smallknob::angleForValue (to), 1);
        const auto colour = smallknob::arcPieceColour (accent, i);

        // Whole pieces are the same on every knob of a size: stamped. The last, partial one is stroked.
        if (picture != nullptr && to == (float) (i + 1) / (float) smallknob::numArcPieces)
        {
            // Stamps go straight into the picture's pixels, so they need toPixels; the strokes in
            // the other branch go through g.
            stamps::strokeInto (*picture, toPixels, piece, 9.2f, colour.withAlpha (0.18f));
            stamps::strokeInto (*picture, toPixels, piece, 4.6f, colour.withAlpha (0.93f));
        }
        else
        {
            // Also the way for whole pieces when there is no picture to stamp into.
            strokeRounded (g, piece, colour.withAlpha (0.18f), 9.2f);
            strokeRounded (g, piece, colour.withAlpha (0.93f), 4.6f);
        }
    }
}

// The accent ring and the cap, over the modulation ring and under the pointer. The accent ring lies
// outside the cap, so it is drawn after the shared part.
void SmallMacroKnob::paintCap (juce::Graphics& g) const
{
    const auto k = dialGeometry (slider.getBounds().toFloat());
    const auto area = k.cap.expanded (2.0f);
    const auto baseKey = sharedKey ("small knob cap", slider.getBounds());
    StillLayer::shared (g, area, baseKey).draw (g, area, baseKey, [&] (juce::Graphics& still) { paintCapBase (still, k); });

    // The accent is not in the shared key, so this ring has to stay out of paintCapBase;
    // capPicture keeps it for this knob.
    g.setColour (accent.withAlpha (0.26f));
    clipped::drawEllipse (g, circleBounds (k.centre, juce::jmax (1.12f * k.d - 16.0f, 0.0f)), 1.1f);
}

void SmallMacroKnob::paint (juce::Graphics& g)
{
    const auto k = dialGeometry (slider.getBounds().toFloat());
    const auto value = (float) slider.getValue();
    const auto sliderKey = StillKey().add (slider.getBounds()).add (accent);

    // The value goes into a copy of the key. Added to sliderKey itself, it would make the cap
    // picture below new on each value change.
    dialPicture.draw (g, dialArea (k), StillKey (sliderKey).add (value).get(),
                      [&] (juce::Graphics& still)
                      {
                          juce::AffineTransform toPixels;
                          // Asked for inside the callback because it concerns the image
                          // dialPicture is making at that moment.
                          auto* picture = dialPicture.imageBeingMade (toPixels);
                          paintDial (still, value, picture, toPixels);
                      });

    if (const auto span = modulationSpan (value, modulationAmount))
    {
        const auto colour = modulationAmount >= 0.0f ? positiveRing : negativeRing;
        // The ends are sorted so that the arc runs from the lower to the higher angle; the
        // direction of the modulation is told by the colour.
        const auto ring = makeArcPath (k.centre, k.radius, smallknob::angleForValue (juce::jmin (span->from, span->to)),
                                       smallknob::angleForValue (juce::jmax (span->from, span->to)), 32);
        strokeRounded (g, ring, colour.withAlpha (0.22f), 10.4f);
        strokeRounded (g, ring, colour.withAlpha (0.92f), 3.8f);
    }

    // Takes the larger of accent ring and cap, plus 2 on each side for the strokes. With d = 60
    // that is max (51.2, 36) + 4 = 55.2; with d = 20 the cap wins and it is 16.
    const auto capArea = circleBounds (k.centre, juce::jmax (1.12f * k.d - 16.0f, 0.6f * k.d) + 4.0f);
    capPicture.draw (g, capArea, sliderKey.get(), [&] (juce::Graphics& still) { paintCap (still); });

    const auto angle = smallknob::angleForValue (value);
    const auto capRadius = 0.3f * k.d;
    const auto pointerFrom = pointOnCircle (k.centre, 0.18f * capRadius, angle);
    const auto pointerTo = pointOnCircle (k.centre, 0.78f * capRadius, angle);
    // The shadow is wider and 1 lower, and has to come before the white line that covers its
    // middle.
    strokeSegment (g, pointerFrom.translated (0.0f, 1.0f), pointerTo.translated (0.0f, 1.0f), juce::Colours::black.withAlpha (0.34f), 2.9f);
    strokeSegment (g, pointerFrom, pointerTo, juce::Colours::white.withAlpha (0.90f), 2.0f);
}
} // namespace halvane::editor
