#include "editor/controls/SmallMacroKnob.h"

#include "editor/controls/ControlPaint.h"
#include "editor/look/Fonts.h"

#include <cmath>
#include <optional>

namespace halvane::editor
{
namespace smallknob
{
juce::Rectangle<int> sliderBounds (int width, int height) noexcept
{
    const auto side = (int) std::round ((float) juce::jmin (height - 14, width - 4) * 0.88f);
    return { width / 2 - side / 2, height / 2 - side / 2 + 8, side, side };
}

float angleForValue (float value) noexcept { return 90.0f + 360.0f * value; }

float valueAfterDrag (float startValue, float dx, float dy, bool fine) noexcept
{
    const auto k = fine ? fineDragStep : dragStep;
    return juce::jlimit (0.0f, 1.0f, startValue + (0.3f * dx - dy) * k);
}

float valueAfterWheel (float value, float deltaY, bool reversed, bool fine) noexcept
{
    const auto step = (fine ? fineWheelStep : wheelStep) * (reversed ? -1.0f : 1.0f);
    return juce::jlimit (0.0f, 1.0f, value + deltaY * step);
}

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

    return s < 0.5f ? warm.interpolatedWith (bright, 2.0f * s) : bright.interpolatedWith (cool, 2.0f * (s - 0.5f));
}
} // namespace smallknob

namespace
{
const juce::Colour positiveRing (255, 86, 148);
const juce::Colour negativeRing (92, 226, 255);

void strokeSegment (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float thickness)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.lineTo (to);
    strokeRounded (g, path, colour, thickness);
}
} // namespace

SmallMacroKnob::SmallMacroKnob (const juce::String& titleToUse, juce::Colour accentToUse) : title (titleToUse), accent (accentToUse)
{
    nameLabel.setText (title, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.78f));
    nameLabel.setFont (makeFont (11.2f));
    nameLabel.setInterceptsMouseClicks (false, false);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, 0.001);
    // Never notified: the attachment would write it into the parameter (see PageKnob).
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    slider.setInterceptsMouseClicks (false, false);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    slider.onValueChange = [this] { repaint(); };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (slider);
}

SmallMacroKnob::~SmallMacroKnob() = default;

void SmallMacroKnob::setModulationAmount (float amount)
{
    if (updateModulationAmount (modulationAmount, amount))
        repaint();
}

void SmallMacroKnob::mouseDown (const juce::MouseEvent& e)
{
    dragStartPosition = e.position;
    dragStartValue = (float) slider.getValue();
    dragGesture = std::make_unique<juce::Slider::ScopedDragNotification> (slider);
}

void SmallMacroKnob::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = e.position - dragStartPosition;
    slider.setValue (smallknob::valueAfterDrag (dragStartValue, offset.x, offset.y, e.mods.isShiftDown()), juce::sendNotificationSync);
}

void SmallMacroKnob::mouseUp (const juce::MouseEvent&) { dragGesture.reset(); }

void SmallMacroKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto value = smallknob::valueAfterWheel ((float) slider.getValue(), wheel.deltaY, wheel.isReversed, e.mods.isShiftDown());

    // A wheel step is a gesture of its own unless a drag holds one open.
    std::optional<juce::Slider::ScopedDragNotification> wheelGesture;

    if (dragGesture == nullptr)
        wheelGesture.emplace (slider);

    slider.setValue (value, juce::sendNotificationSync);
}

bool SmallMacroKnob::hitTest (int x, int y) { return getLocalBounds().contains (x, y); }

void SmallMacroKnob::resized()
{
    nameLabel.setBounds (0, 3, getWidth(), 16);
    slider.setBounds (smallknob::sliderBounds (getWidth(), getHeight()));
}

void SmallMacroKnob::paint (juce::Graphics& g)
{
    const auto area = slider.getBounds().toFloat();
    const auto d = juce::jmax (area.getWidth() - 8.0f, 0.0f);
    const auto e = juce::jmax (area.getHeight() - 8.0f, 0.0f);
    const juce::Point<float> centre (area.getX() + 4.0f + d * 0.5f, area.getY() + 4.0f + e * 0.5f);
    const auto radius = 0.45f * d;
    const auto body = circleBounds (centre, 1.12f * d);
    const auto cap = circleBounds (centre, 0.6f * d);
    const auto value = (float) slider.getValue();

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.fillEllipse (body.translated (0.0f, 3.0f));

    juce::ColourGradient bodyFill (juce::Colours::white.withAlpha (0.12f), body.getTopLeft(), juce::Colours::black.withAlpha (0.66f),
                                   body.getBottomRight(), false);
    bodyFill.addColour (0.42, juce::Colour (28, 30, 42).withAlpha (0.78f));
    g.setGradientFill (bodyFill);
    g.fillEllipse (body);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (circleBounds (centre, juce::jmax (1.12f * d - 4.0f, 0.0f)), 1.1f);

    const auto track = makeArcPath (centre, radius, 90.0f, 450.0f, 120);
    strokeRounded (g, track, juce::Colours::black.withAlpha (0.54f), 8.0f);
    strokeRounded (g, track, juce::Colours::white.withAlpha (0.065f), 4.8f);

    const auto pieces = smallknob::arcPieceCount (value);

    for (int i = 0; i < pieces; ++i)
    {
        const auto from = (float) i / (float) smallknob::numArcPieces;
        const auto to = juce::jmin (value, (float) (i + 1) / (float) smallknob::numArcPieces);
        const auto piece = makeArcPath (centre, radius, smallknob::angleForValue (from), smallknob::angleForValue (to), 4);
        const auto colour = smallknob::arcPieceColour (accent, i);
        strokeRounded (g, piece, colour.withAlpha (0.18f), 9.2f);
        strokeRounded (g, piece, colour.withAlpha (0.93f), 4.6f);
    }

    if (const auto span = modulationSpan (value, modulationAmount))
    {
        const auto colour = modulationAmount >= 0.0f ? positiveRing : negativeRing;
        const auto ring = makeArcPath (centre, radius, smallknob::angleForValue (juce::jmin (span->from, span->to)),
                                       smallknob::angleForValue (juce::jmax (span->from, span->to)), 32);
        strokeRounded (g, ring, colour.withAlpha (0.22f), 10.4f);
        strokeRounded (g, ring, colour.withAlpha (0.92f), 3.8f);
    }

    g.setColour (accent.withAlpha (0.26f));
    g.drawEllipse (circleBounds (centre, juce::jmax (1.12f * d - 16.0f, 0.0f)), 1.1f);

    juce::ColourGradient capFill (juce::Colours::white.withAlpha (0.24f), centre.x, cap.getY(), juce::Colour (7, 10, 18).withAlpha (0.98f),
                                  centre.x, cap.getBottom(), false);
    capFill.addColour (0.52, juce::Colour (29, 33, 44).withAlpha (0.95f));
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (cap, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (circleBounds (centre, juce::jmax (0.6f * d - 8.0f, 0.0f)), 1.0f);

    const auto angle = smallknob::angleForValue (value);
    const auto capRadius = 0.3f * d;
    const auto pointerFrom = pointOnCircle (centre, 0.18f * capRadius, angle);
    const auto pointerTo = pointOnCircle (centre, 0.78f * capRadius, angle);
    strokeSegment (g, pointerFrom.translated (0.0f, 1.0f), pointerTo.translated (0.0f, 1.0f), juce::Colours::black.withAlpha (0.34f), 2.9f);
    strokeSegment (g, pointerFrom, pointerTo, juce::Colours::white.withAlpha (0.90f), 2.0f);
}
} // namespace halvane::editor
