#include "editor/controls/PageKnob.h"

#include "editor/controls/ControlPaint.h"
#include "editor/look/Fonts.h"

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

    const auto t = juce::jmin (h, 16);
    const auto u = juce::jmin (h - t, 15);
    const auto a = h - t - u;

    Layout result;
    result.nameLabel = { x, y, w, t };
    result.valueLabel = { x, y + h - u, w, u };

    if (compact)
    {
        const auto s = juce::jmax (0, juce::jmin (w - 4, a - 2));
        result.slider = { x + w / 2 - s / 2, y + t + a / 2 - s / 2, s, s };
    }
    else
    {
        result.slider = { x + 2, y + t + 2, juce::jmax (w - 4, 0), juce::jmax (a - 4, 0) };
    }

    return result;
}

float angleForPosition (float position) noexcept { return 132.0f + 276.0f * position; }

int selectedDot (float position, int numDots) noexcept
{
    if (numDots < 2)
        return 0;

    return juce::jlimit (0, numDots - 1, (int) roundHalfToEven ((double) (position * (float) (numDots - 1))));
}
} // namespace pageknob

namespace
{
const juce::Colour bodyMid (16, 20, 29);
const juce::Colour capBottom (9, 12, 18);
const juce::Colour positiveRing (92, 42, 62);
const juce::Colour negativeRing (230, 234, 244);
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

    valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
}

PageKnob::~PageKnob() = default;

int PageKnob::getDiscreteSelectorStepCount() const noexcept { return halvane::editor::getDiscreteSelectorStepCount (valueStyle); }

double PageKnob::snapToDiscreteSelectorStep (double value) const noexcept
{
    return halvane::editor::snapToDiscreteSelectorStep (valueStyle, value);
}

void PageKnob::setCompactLayout (bool shouldBeCompact)
{
    compactLayout = shouldBeCompact;
    resized();
    repaint();
}

void PageKnob::setModulationAmount (float amount)
{
    if (updateModulationAmount (modulationAmount, amount))
        repaint();
}

void PageKnob::setValueChangedCallback (std::function<void()> callback) { valueChangedCallback = std::move (callback); }

juce::String PageKnob::formatValue (double value) const { return halvane::editor::formatValue (valueStyle, value); }

void PageKnob::updateValueLabel() { valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification); }

void PageKnob::handleValueChange()
{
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

void PageKnob::paint (juce::Graphics& g)
{
    const auto area = slider.getBounds().toFloat();
    const auto d = juce::jmax (area.getWidth() - 8.0f, 0.0f);
    const auto e = juce::jmax (area.getHeight() - 8.0f, 0.0f);
    const juce::Point<float> centre (area.getX() + 4.0f + d * 0.5f, area.getY() + 4.0f + e * 0.5f);
    const auto radius = 0.37f * d;
    const auto body = circleBounds (centre, 0.92f * d);
    const auto cap = circleBounds (centre, 0.5f * d);
    const auto enabled = isEnabled();
    const auto pos = juce::jlimit (0.0f, 1.0f, (float) slider.valueToProportionOfLength (slider.getValue()));

    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.fillEllipse (body.translated (0.0f, 2.0f));

    juce::ColourGradient bodyFill (juce::Colours::white.withAlpha (0.10f), body.getTopLeft(), juce::Colours::black.withAlpha (0.70f),
                                   body.getBottomRight(), false);
    bodyFill.addColour (0.42, bodyMid.withAlpha (0.90f));
    g.setGradientFill (bodyFill);
    g.fillEllipse (body);

    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawEllipse (circleBounds (centre, juce::jmax (0.92f * d - 3.0f, 0.0f)), 1.0f);

    const auto track = makeArcPath (centre, radius, 132.0f, 408.0f, 80);
    strokeRounded (g, track, juce::Colours::black.withAlpha (0.58f), 6.8f);
    strokeRounded (g, track, juce::Colours::white.withAlpha (0.06f), 3.4f);

    if (const auto dots = getSelectorDotCount (valueStyle); dots > 1)
    {
        const auto selected = pageknob::selectedDot (pos, dots);

        for (int i = 0; i < dots; ++i)
        {
            const auto dot = pointOnCircle (centre, radius + 7.0f, 132.0f + 276.0f * (float) i / (float) (dots - 1));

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

    if (pos > 0.0f)
    {
        const auto arc = makeArcPath (centre, radius, 132.0f, pageknob::angleForPosition (pos), 64);
        strokeRounded (g, arc, accent.withAlpha (0.18f), 7.8f);
        strokeRounded (g, arc, accent.withAlpha (enabled ? 0.90f : 0.30f), 3.6f);
    }

    if (const auto span = modulationSpan (pos, modulationAmount))
    {
        const auto colour = modulationAmount >= 0.0f ? positiveRing : negativeRing;
        const auto ring = makeArcPath (centre, radius, pageknob::angleForPosition (span->from), pageknob::angleForPosition (span->to), 42);
        strokeRounded (g, ring, colour.withAlpha (0.18f), 8.8f);
        strokeRounded (g, ring, colour.withAlpha (0.72f), 4.0f);
        strokeRounded (g, ring, juce::Colours::white.withAlpha (0.22f), 1.2f);
    }

    juce::ColourGradient capFill (juce::Colours::white.withAlpha (0.22f), centre.x, cap.getY(), capBottom.withAlpha (0.98f), centre.x,
                                  cap.getBottom(), false);
    capFill.addColour (0.52, bodyMid.withAlpha (0.96f));
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    g.drawEllipse (cap, 1.6f);

    const auto capRadius = 0.25f * d;
    const auto angle = pageknob::angleForPosition (pos);
    juce::Path pointer;
    pointer.startNewSubPath (pointOnCircle (centre, 0.18f * capRadius, angle));
    pointer.lineTo (pointOnCircle (centre, 0.78f * capRadius, angle));
    strokeRounded (g, pointer, juce::Colours::white.withAlpha (enabled ? 0.88f : 0.28f), 1.8f);
}
} // namespace halvane::editor
