/*
 * Draws a rotary knob in layers and keeps its label and snapping in step with an inner slider that
 * owns the value. The slider's bounds, set in resized, are the base of all the geometry, and
 * handleValueChange turns a slider notification into new label text, a repaint and the callback.
 * Painting goes from bottom to top: the kept body picture, the modulation ring, the shared cap,
 * then the pointer. The modulation amount is not part of the body picture's key, so a moving ring
 * does not cause the body to be drawn anew.
 */
#include "editor/controls/PageKnob.h"

#include "editor/controls/ControlPaint.h"
#include "editor/look/Fonts.h"
#include "editor/render/StillLayer.h"

namespace halvane::editor
{
namespace pageknob
{
Layout layout (juce::Rectangle<int> bounds, bool compact) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // The title takes its height first, then the value, and the slider gets what is left: a height
    // of 100 splits into 16, 15 and 69, a height of 20 into 16, 4 and 0.
    const auto t = juce::jmin (h, 16);
    const auto u = juce::jmin (h - t, 15);
    const auto a = h - t - u;

    Layout result;
    result.nameLabel = { x, y, w, t };
    result.valueLabel = { x, y + h - u, w, u };

    if (compact)
    {
        // The clamp to 0 keeps a very small knob from getting a negative size. At 80 x 100, s =
        // min (76, 67) = 67 and the square starts at x + 40 - 33 = x + 7 and y + 16 + 34 - 33 = y
        // + 17.
        const auto s = juce::jmax (0, juce::jmin (w - 4, a - 2));
        result.slider = { x + w / 2 - s / 2, y + t + a / 2 - s / 2, s, s };
    }
    else
    {
        result.slider = { x + 2, y + t + 2, juce::jmax (w - 4, 0), juce::jmax (a - 4, 0) };
    }

    return result;
}

// Position 0.5 gives 270, straight up. The track in paintBase and the dots in paintBody repeat
// 132, 276 and 408 as literals, so a different sweep has to be changed there too.
float angleForPosition (float position) noexcept { return 132.0f + 276.0f * position; }

int selectedDot (float position, int numDots) noexcept
{
    // Also keeps the upper limit below from becoming negative when there are no dots.
    if (numDots < 2)
        return 0;

    // With 5 dots, 0.375 lands on 1.5 and 0.625 on 2.5; both ties go to dot 2.
    return juce::jlimit (0, numDots - 1, (int) roundHalfToEven ((double) (position * (float) (numDots - 1))));
}
} // namespace pageknob

namespace
{
const juce::Colour bodyMid (16, 20, 29);
const juce::Colour capBottom (9, 12, 18);
const juce::Colour positiveRing (92, 42, 62);
const juce::Colour negativeRing (230, 234, 244);

// The factors return below as literals: 0.46 d is half the body, 0.92 d - 3 the rim and 0.25 d the
// cap's radius. Change them together.
KnobGeometry pageKnobGeometry (juce::Rectangle<float> area) noexcept { return knobGeometry (area, 0.37f, 0.92f, 0.5f); }
} // namespace

PageKnob::PageKnob (const juce::String& titleToUse, juce::Colour accentToUse, ValueStyle style)
    : title (titleToUse), accent (accentToUse), valueStyle (style)
{
    nameLabel.setText (title, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.96f));
    nameLabel.setFont (makeFont (11.8f));

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    valueLabel.setFont (makeFont (10.6f));

    nameLabel.setInterceptsMouseClicks (false, false);
    valueLabel.setInterceptsMouseClicks (false, false);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // 132 and 408 degrees in radians, the same numbers as the ends of angleForPosition.
    slider.setRotaryParameters (2.3038347f, 7.1209435f, true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, 0.001);
    // The attachment brings the parameter's value. A notified starting value would reach the attachment's
    // listener and be written into the parameter when the editor is built off the message thread.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    slider.onValueChange = [this] { handleValueChange(); };

    addAndMakeVisible (slider);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);

    // Needed because the starting value was set without a notification, so handleValueChange has
    // not filled the label.
    valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
}

PageKnob::~PageKnob() = default;

// The qualified name reaches the free function; unqualified, the name would find this member,
// which takes no style.
int PageKnob::getDiscreteSelectorStepCount() const noexcept { return halvane::editor::getDiscreteSelectorStepCount (valueStyle); }

double PageKnob::snapToDiscreteSelectorStep (double value) const noexcept
{
    return halvane::editor::snapToDiscreteSelectorStep (valueStyle, value);
}

void PageKnob::setCompactLayout (bool shouldBeCompact)
{
    compactLayout = shouldBeCompact;
    // The knob's own bounds stay the same, so JUCE would not call this by itself.
    resized();
    repaint();
}

void PageKnob::setModulationAmount (float amount)
{
    // Only around the track (the ring's widest stroke is 8.8): the labels keep their text.
    if (updateModulationAmount (modulationAmount, amount))
    {
        // The widest stroke reaches 4.4 past the track's radius; the margin of 6 leaves room for
        // soft edges and for rounding.
        const auto k = pageKnobGeometry (slider.getBounds().toFloat());
        repaint (circleBounds (k.centre, 2.0f * (k.radius + 6.0f)).getSmallestIntegerContainer());
    }
}

void PageKnob::setValueChangedCallback (std::function<void()> callback) { valueChangedCallback = std::move (callback); }

juce::String PageKnob::formatValue (double value) const { return halvane::editor::formatValue (valueStyle, value); }

void PageKnob::updateValueLabel() { valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification); }

void PageKnob::handleValueChange()
{
    // If the snap turns 0.4 into 0.5, the inner setValue re-enters this handler with applyingSnap
    // set, which updates the label and runs the callback; the outer call then does the same again.
    // Both see 0.5, but the callback must bear being run twice for one change.
    if (usesDiscreteSelectorSteps() && ! applyingSnap)
    {
        const auto value = slider.getValue();
        const auto snapped = snapToDiscreteSelectorStep (value);

        // The nested notification runs this handler once more, without the snap.
        if (std::abs (snapped - value) > 0.0001)
        {
            const auto wasApplying = applyingSnap;
            applyingSnap = true;
            slider.setValue (snapped, juce::sendNotificationSync);
            applyingSnap = wasApplying;
        }
    }

    updateValueLabel();
    repaint();

    // Runs last, so the callback finds the label already showing the new value.
    if (valueChangedCallback != nullptr)
        valueChangedCallback();
}

void PageKnob::resized()
{
    const auto areas = pageknob::layout (getLocalBounds(), compactLayout);
    nameLabel.setBounds (areas.nameLabel);
    valueLabel.setBounds (areas.valueLabel);
    slider.setBounds (areas.slider);
}

namespace
{

// Reaches 12 units past the track (dots and their rings) and the body's shadow 2 below it.
juce::Rectangle<float> bodyArea (const KnobGeometry& k) noexcept
{
    // A selected dot's ring reaches 7 + 4.6 + 0.5 = 12.1 past the track, within the 12 + 1 allowed
    // here. Anything drawn farther out in paintBody needs a larger reach.
    const auto reach = juce::jmax (0.46f * k.d, k.radius + 12.0f) + 1.0f;
    return circleBounds (k.centre, 2.0f * reach).withTrimmedBottom (-2.0f);
}

std::uint64_t sharedKey (const char* part, juce::Rectangle<int> slider)
{
    // The position is left out so that knobs of one size share a picture wherever their sliders
    // sit. What is painted under this key must therefore not depend on accent, value or enabled
    // state.
    return StillKey().add (juce::String (part)).add (slider.getWidth()).add (slider.getHeight()).get();
}

// Shadow, body, rim and track: the same on every knob of a size, kept once for all of them.
void paintBase (juce::Graphics& g, const KnobGeometry& k)
{
    // Comes first because the body's fill is translucent: the shadow shows through it as well as
    // below it.
    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.fillEllipse (k.body.translated (0.0f, 2.0f));

    juce::ColourGradient bodyFill (juce::Colours::white.withAlpha (0.10f), k.body.getTopLeft(), juce::Colours::black.withAlpha (0.70f),
                                   k.body.getBottomRight(), false);
    bodyFill.addColour (0.42, bodyMid.withAlpha (0.90f));
    g.setGradientFill (bodyFill);
    g.fillEllipse (k.body);

    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // The rim sits 1.5 inside the body's edge; the clamp avoids a negative diameter on a tiny
    // knob.
    g.drawEllipse (circleBounds (k.centre, juce::jmax (0.92f * k.d - 3.0f, 0.0f)), 1.0f);

    const auto track = makeArcPath (k.centre, k.radius, 132.0f, 408.0f, 80);
    strokeRounded (g, track, juce::Colours::black.withAlpha (0.58f), 6.8f);
    strokeRounded (g, track, juce::Colours::white.withAlpha (0.06f), 3.4f);
}

void paintCap (juce::Graphics& g, const KnobGeometry& k)
{
    // Both ends share one x, so the gradient runs straight down the cap.
    juce::ColourGradient capFill (juce::Colours::white.withAlpha (0.22f), k.centre.x, k.cap.getY(), capBottom.withAlpha (0.98f), k.centre.x,
                                  k.cap.getBottom(), false);
    capFill.addColour (0.52, bodyMid.withAlpha (0.96f));
    g.setGradientFill (capFill);
    g.fillEllipse (k.cap);
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    g.drawEllipse (k.cap, 1.6f);
}
} // namespace

// Body, track, selector dots and value arc: they change with the value, not with the modulation ring
// that the timers move, so they are kept as one picture.
void PageKnob::paintBody (juce::Graphics& g, float pos, bool enabled) const
{
    const auto k = pageKnobGeometry (slider.getBounds().toFloat());
    const auto area = bodyArea (k);
    const auto baseKey = sharedKey ("page knob body", slider.getBounds());
    // The shared base is drawn into the knob's own picture, so a value change redraws just the
    // dots and the arc over it.
    StillLayer::shared (g, area, baseKey).draw (g, area, baseKey, [&] (juce::Graphics& still) { paintBase (still, k); });

    if (const auto dots = getSelectorDotCount (valueStyle); dots > 1)
    {
        const auto selected = pageknob::selectedDot (pos, dots);

        for (int i = 0; i < dots; ++i)
        {
            // The dots use the same scale as the value arc, so dot i marks position i / (dots -
            // 1). Four dots stand at 132, 224, 316 and 408 degrees; dots > 1 rules out a division
            // by zero.
            const auto dot = pointOnCircle (k.centre, k.radius + 7.0f, 132.0f + 276.0f * (float) i / (float) (dots - 1));

            if (i == selected)
            {
                g.setColour (accent.withAlpha (enabled ? 0.96f : 0.34f));
                g.fillEllipse (circleBounds (dot, 4.8f));
                g.setColour (accent.withAlpha (enabled ? 0.22f : 0.08f));
                g.drawEllipse (circleBounds (dot, 9.2f), 1.0f);
            }
            else
            {
                g.setColour (juce::Colours::white.withAlpha (enabled ? 0.18f : 0.08f));
                g.fillEllipse (circleBounds (dot, 3.2f));
            }
        }
    }

    // At 0 the arc is left out, so not even a rounded stroke end marks the start of the track.
    if (pos > 0.0f)
    {
        const auto arc = makeArcPath (k.centre, k.radius, 132.0f, pageknob::angleForPosition (pos), 64);
        strokeRounded (g, arc, accent.withAlpha (0.18f), 7.8f);
        strokeRounded (g, arc, accent.withAlpha (enabled ? 0.90f : 0.30f), 3.6f);
    }
}

void PageKnob::paint (juce::Graphics& g)
{
    const auto k = pageKnobGeometry (slider.getBounds().toFloat());
    const auto enabled = isEnabled();
    const auto pos = juce::jlimit (0.0f, 1.0f, (float) slider.valueToProportionOfLength (slider.getValue()));

    const auto dots = getSelectorDotCount (valueStyle);
    // The key has to hold everything paintBody reads that can change; a missing entry would leave
    // an old picture on screen. The -1 tells a knob without dots from one whose first dot is
    // selected.
    const auto bodyKey = StillKey()
                             .add (slider.getBounds())
                             .add (accent)
                             .add (enabled)
                             .add (dots > 1 ? pageknob::selectedDot (pos, dots) : -1)
                             .add (pos)
                             .add ((int) valueStyle)
                             .get();
    bodyPicture.draw (g, bodyArea (k), bodyKey, [&] (juce::Graphics& still) { paintBody (still, pos, enabled); });

    if (const auto span = modulationSpan (pos, modulationAmount))
    {
        // An amount of exactly 0 counts as positive.
        const auto colour = modulationAmount >= 0.0f ? positiveRing : negativeRing;
        const auto ring =
            makeArcPath (k.centre, k.radius, pageknob::angleForPosition (span->from), pageknob::angleForPosition (span->to), 42);
        // From wide and faint to narrow and bright. A first stroke wider than 8.8 also needs a
        // look at the area setModulationAmount repaints.
        strokeRounded (g, ring, colour.withAlpha (0.18f), 8.8f);
        strokeRounded (g, ring, colour.withAlpha (0.72f), 4.0f);
        strokeRounded (g, ring, juce::Colours::white.withAlpha (0.22f), 1.2f);
    }

    // The cap is the same on every knob of a size: drawn from the one picture they share.
    const auto capArea = k.cap.expanded (2.0f);
    const auto capKey = sharedKey ("page knob cap", slider.getBounds());
    StillLayer::shared (g, capArea, capKey).draw (g, capArea, capKey, [&] (juce::Graphics& still) { paintCap (still, k); });

    const auto capRadius = 0.25f * k.d;
    const auto angle = pageknob::angleForPosition (pos);
    juce::Path pointer;
    // Drawn live, which keeps the shared cap free of the value. With d = 60 the cap's radius is 15
    // and the line runs from 2.7 to 11.7 from the centre.
    pointer.startNewSubPath (pointOnCircle (k.centre, 0.18f * capRadius, angle));
    pointer.lineTo (pointOnCircle (k.centre, 0.78f * capRadius, angle));
    strokeRounded (g, pointer, juce::Colours::white.withAlpha (enabled ? 0.88f : 0.28f), 1.8f);
}
} // namespace halvane::editor
