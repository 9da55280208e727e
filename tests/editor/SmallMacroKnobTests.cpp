/*
 * Checks a small knob from its arithmetic up to its pixels. Drag and wheel cases go through the
 * pure functions and also through simulated mouse events on a knob bound to a live "motion"
 * parameter, so the slider has to land where the formula says. Gesture counts are taken from that
 * parameter, and the drawing is judged by sampling single pixels at places worked out from the
 * dial's size.
 */
#include "editor/ParameterHelpers.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/support/EditorHarness.h"

#include <cmath>

using namespace halvane::test::editor;
using halvane::editor::SmallMacroKnob;
namespace smallknob = halvane::editor::smallknob;

namespace
{
// Dark, with hardly any red, so that a lit pointer or a reddish arc stands out in the sampled
// pixels.
const juce::Colour backdrop (8, 10, 16);

// A knob with a processor of its own, so no value carries over between cases. The member order
// matters: the attachments are destroyed first, then the knob, then the processor they refer to.
struct BoundKnob
{
    BoundKnob() : knob ("MOTION", juce::Colour (70, 140, 255))
    {
        knob.setBounds (0, 0, 70, 90);
        halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (
            attachments, live.tree(), "motion", knob.getSlider(), false);
    }

    // Normalised 0 to 1. The tests compare it directly with the slider's value, which works only
    // while the parameter's own range is 0 to 1 as well.
    float parameterValue() { return live.tree().getParameter ("motion")->getValue(); }

    LiveProcessor live;
    SmallMacroKnob knob;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
};
} // namespace

TEST (SmallMacroKnob, LaysOutTitleAndDial)
{
    SmallMacroKnob knob ("TONE", juce::Colour (150, 100, 255));
    knob.setBounds (0, 0, 70, 90);
    EXPECT_EQ (knob.getNameLabel().getBounds(), juce::Rectangle<int> (0, 3, 70, 16));
    // The dial's side is (width - 4) x 0.88 rounded: 66 x 0.88 = 58.08 gives 58, centred at x =
    // (70 - 58) / 2 = 6.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (6, 24, 58, 58));
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 0.5);
    EXPECT_EQ (smallknob::sliderBounds (88, 100), juce::Rectangle<int> (7, 21, 74, 74)); // round (84 x 0.88)
    // The corners lie outside the dial, yet they must take the mouse too: the whole rectangle is
    // the drag area.
    EXPECT_TRUE (knob.hitTest (0, 0));
    EXPECT_TRUE (knob.hitTest (69, 89));
}

TEST (SmallMacroKnob, DragsRelativelyWithFineStepsUnderShift)
{
    struct Case
    {
        float start;
        juce::Point<float> move;
        bool fine;
        float expected;
    };
    // Up is negative y. A pixel upwards adds 0.0068, so 100 pixels take 0.2 to 0.88; under shift
    // it adds 0.0022, giving 0.42. Sideways counts 0.3 times as much: 0.2 + 100 x 0.00204 = 0.404.
    const Case cases[] = {
        { 0.2f, { 0.0f, -100.0f }, false, 0.88f }, { 0.2f, { 0.0f, -100.0f }, true, 0.42f },
        { 0.2f, { 100.0f, 0.0f }, false, 0.404f }, { 0.6f, { 0.0f, 100.0f }, false, 0.0f }, // stops at 0
        { 0.9f, { 0.0f, -100.0f }, false, 1.0f },                                           // and at 1
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (smallknob::valueAfterDrag (c.start, c.move.x, c.move.y, c.fine), c.expected, 1.0e-5f);

        BoundKnob bound;
        // Sent synchronously, so the parameter already holds the start value when the drag begins.
        bound.knob.getSlider().setValue (c.start, juce::sendNotificationSync);
        MouseDriver mouse (bound.knob);
        mouse.drag ({ 35.0f, 50.0f }, juce::Point<float> (35.0f, 50.0f) + c.move, 10, c.fine ? shift() : juce::ModifierKeys());

        EXPECT_NEAR (bound.knob.getSlider().getValue(), c.expected, 0.0006) << c.start << " moved " << c.move.toString();
        EXPECT_NEAR (bound.parameterValue(), c.expected, 0.0006f);
    }
}

TEST (SmallMacroKnob, ADragMeasuresFromItsPressAndIsOneGesture)
{
    BoundKnob bound;
    bound.knob.getSlider().setValue (0.9, juce::sendNotificationSync);
    // Created after the start value is set, so that this change is not counted as part of the
    // drag.
    ParameterWatcher watcher (*bound.live.tree().getParameter ("motion"));
    MouseDriver mouse (bound.knob);

    mouse.press ({ 30.0f, 60.0f });
    mouse.dragTo ({ 30.0f, -40.0f }); // past the top: stops at 1
    EXPECT_DOUBLE_EQ (bound.knob.getSlider().getValue(), 1.0);
    mouse.dragTo ({ 30.0f, 110.0f }); // back down: from the stored start 0.9, not from 1
    // 50 pixels below the press gives 0.9 - 0.34 = 0.56. Adding up steps from the clipped 1 would
    // take off 150 x 0.0068 = 1.02 and end at 0.
    EXPECT_NEAR (bound.knob.getSlider().getValue(), 0.9 - 50 * 0.0068, 0.0006);
    mouse.release();

    EXPECT_EQ (watcher.gestureBegins, 1);
    EXPECT_EQ (watcher.gestureEnds, 1);
    // A host records automation between a gesture's begin and end, so every change has to fall
    // inside the pair.
    EXPECT_EQ (watcher.valueChangesOutsideGesture, 0);
    EXPECT_GE (watcher.valueChanges, 2);
}

TEST (SmallMacroKnob, WheelStepsAreFineUnderShiftAndFollowTheWheelDirection)
{
    struct Case
    {
        float deltaY;
        bool reversed;
        bool fine;
        double change;
    };
    // A full unit of wheel travel is worth 0.075, or 0.025 under shift: 0.1 gives 0.0075 and
    // 0.0025. A reversed wheel flips the sign.
    const Case cases[] = {
        { 0.1f, false, false, 0.0075 },
        { 0.1f, false, true, 0.0025 },
        { 0.1f, true, false, -0.0075 },
        { -0.4f, false, false, -0.03 },
    };

    for (const auto& c : cases)
    {
        BoundKnob bound;
        bound.knob.getSlider().setValue (0.5, juce::sendNotificationSync);
        ParameterWatcher watcher (*bound.live.tree().getParameter ("motion"));
        MouseDriver mouse (bound.knob);
        mouse.wheel ({ 35.0f, 50.0f }, c.deltaY, c.reversed, c.fine ? shift() : juce::ModifierKeys());

        // The parameter keeps 0.001 steps, so a 0.0075 step lands on 0.507 or 0.508.
        EXPECT_NEAR (bound.knob.getSlider().getValue(), 0.5 + c.change, 0.00051) << c.deltaY << (c.reversed ? " reversed" : "");
        EXPECT_EQ (watcher.gestureBegins, 1);
        EXPECT_EQ (watcher.gestureEnds, 1);
    }

    // The bare function does not round to the parameter's steps, so the exact 0.5075 shows here;
    // 0.99 + 0.075 is held at 1.
    EXPECT_FLOAT_EQ (smallknob::valueAfterWheel (0.5f, 0.1f, false, false), 0.5075f);
    EXPECT_FLOAT_EQ (smallknob::valueAfterWheel (0.99f, 1.0f, false, false), 1.0f);
}

TEST (SmallMacroKnob, ValueArcPiecesAndPictures)
{
    // The count is value x 96 rounded up: 0.001 already shows one piece, 0.25 gives exactly 24,
    // and 0.2501 gives 24.01 and so 25.
    const std::pair<float, int> pieces[] = { { 0.0f, 0 }, { 0.001f, 1 }, { 0.25f, 24 }, { 0.2501f, 25 }, { 1.0f, 96 } };

    for (const auto& [value, count] : pieces)
        EXPECT_EQ (smallknob::arcPieceCount (value), count) << value;

    const juce::Colour accent (255, 108, 190);
    EXPECT_EQ (smallknob::arcPieceColour (accent, 0), accent.interpolatedWith (juce::Colour (255, 176, 72), 0.28f));
    EXPECT_EQ (smallknob::arcPieceColour (accent, 48), accent.brighter (0.22f));

    SmallMacroKnob knob ("RELEASE", accent);
    knob.setBounds (0, 0, 70, 90);
    knob.getSlider().setValue (0.0, juce::sendNotificationSync);
    const auto empty = renderOnBackground (knob, backdrop);

    // At 0 the pointer points straight down from the centre, and no arc is drawn.
    const auto centre = knob.getSlider().getBounds().toFloat().getCentre();
    // 58 - 8 = 50 here, which puts the pointer samples 0.16 x 50 = 8 pixels from the centre. The
    // opposite side must stay dark, or a bright centre alone would pass.
    const auto d = (float) knob.getSlider().getWidth() - 8.0f;
    EXPECT_GT (empty.getPixelAt ((int) centre.x, juce::roundToInt (centre.y + 0.16f * d)).getBrightness(), 0.6f);
    EXPECT_LT (empty.getPixelAt ((int) centre.x, juce::roundToInt (centre.y - 0.16f * d)).getBrightness(), 0.4f);

    // At 0.25 the arc runs from the bottom to the left, and the pointer points left.
    knob.getSlider().setValue (0.25, juce::sendNotificationSync);
    const auto quarter = renderOnBackground (knob, backdrop);
    savePicture (quarter, "small-knob-quarter");
    const auto radius = 0.45f * d;
    // 0.7071 is the cosine of 45 degrees: this point lies halfway along the arc from bottom to
    // left, and the next one diagonally across, where no arc may be.
    const auto onArc = quarter.getPixelAt (juce::roundToInt (centre.x - radius * 0.7071f), juce::roundToInt (centre.y + radius * 0.7071f));
    const auto offArc = quarter.getPixelAt (juce::roundToInt (centre.x + radius * 0.7071f), juce::roundToInt (centre.y - radius * 0.7071f));
    EXPECT_GT (onArc.getRed(), 150);
    EXPECT_LT (offArc.getRed(), 60);
    EXPECT_GT (quarter.getPixelAt (juce::roundToInt (centre.x - 0.16f * d), (int) centre.y).getBrightness(), 0.6f);

    // Title text exists.
    EXPECT_GT (countBrightPixels (quarter, knob.getNameLabel().getBounds(), 0.5f), 8);

    // From here on the pictures are only saved, for looking at; no expectation reads them.
    knob.getSlider().setValue (1.0, juce::sendNotificationSync);
    knob.setModulationAmount (-0.35f);
    for (const auto scale : { 1.0f, 2.0f })
        savePicture (renderOnBackground (knob, backdrop, scale), "small-knob-full-" + juce::String ((int) scale) + "x");

    knob.getSlider().setValue (0.4, juce::sendNotificationSync);
    knob.setModulationAmount (0.3f);
    savePicture (renderOnBackground (knob, backdrop, 2.0f), "small-knob-modulated-up-2x");
}

TEST (SmallMacroKnob, ModulationAmountThreshold)
{
    SmallMacroKnob knob ("AIR", juce::Colour (255, 125, 95));
    knob.setBounds (0, 0, 70, 90);
    knob.setVisible (true);
    // Created once the knob is sized and visible, so that only the amounts set below are counted.
    RepaintCounter repaints (knob);

    knob.setModulationAmount (1.5f);
    EXPECT_FLOAT_EQ (knob.getModulationAmount(), 1.0f);
    EXPECT_EQ (repaints.count(), 1);

    // 0.0004 away from the stored 1.0 is too small a change: the old amount stays and no repaint
    // is asked for.
    knob.setModulationAmount (0.9996f);
    EXPECT_FLOAT_EQ (knob.getModulationAmount(), 1.0f);
    EXPECT_EQ (repaints.count(), 1);
}
