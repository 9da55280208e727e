/*
 * Exercises the rotary knob control from outside: starting state, layout, snapping, modulation
 * amount, drawing and mouse drags. State checks read the knob back after each call. Drawing checks
 * render it over a dark backdrop and sample pixels at points worked out from the slider's bounds,
 * so they depend on the geometry repeated in scalePoint. Where a parameter matters, BoundKnob ties
 * the knob's slider to one in a live processor, so a change can be followed from either end.
 */
#include "editor/ParameterHelpers.h"
#include "editor/controls/PageKnob.h"
#include "editor/support/EditorHarness.h"

#include <cmath>

using namespace halvane::test::editor;
using halvane::editor::PageKnob;
using halvane::editor::ValueStyle;

namespace
{
const juce::Colour backdrop (12, 15, 22);
const juce::Colour green (40, 255, 60);

// Where a point of the knob's scale lies, from the slider's bounds as the knob paints it.
juce::Point<int> scalePoint (const PageKnob& knob, float position, float radiusOffset = 0.0f)
{
    // These bounds are relative to the knob, so the result indexes a picture of the knob itself at
    // 1x. A picture of a parent or at another scale needs its own mapping.
    const auto area = knob.getSlider().getBounds().toFloat();
    // Four units stay clear on each side, and jmax keeps a tiny slider from giving a negative
    // size. A 100 by 120 knob in the loose layout has the slider (2, 18, 96, 85), so d is 88 and e
    // is 77.
    const auto d = juce::jmax (area.getWidth() - 8.0f, 0.0f);
    const auto e = juce::jmax (area.getHeight() - 8.0f, 0.0f);
    const auto angle = juce::degreesToRadians (halvane::editor::pageknob::angleForPosition (position));
    // The radius follows the width alone; e only moves the centre. The 100 by 120 knob gets the
    // centre (50, 60.5) and the radius 32.56. If the painted geometry changes, this has to change
    // with it, or the checks sample beside the arc.
    const auto radius = 0.37f * d + radiusOffset;
    return { juce::roundToInt (area.getX() + 4.0f + d * 0.5f + radius * std::cos (angle)),
             juce::roundToInt (area.getY() + 4.0f + e * 0.5f + radius * std::sin (angle)) };
}

// Pixels that are clearly the green accent rather than the grey body.
int countAccentPixels (const juce::Image& image)
{
    const PixelReader pixels (image);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels (x, y);
            // The accent (40, 255, 60) passes, 255 against 80 and 120, and so does an even mix
            // with the backdrop, about (26, 135, 41), so soft edges count too. A grey has equal
            // channels and cannot pass.
            if (c.getGreen() > 90 && c.getGreen() > 2 * c.getRed() && c.getGreen() > 2 * c.getBlue())
                ++count;
        }

    return count;
}

// Members go in reverse order of declaration: the attachments let go of slider and parameter
// first, then the knob, then the processor. Declaring attachments above either of the others would
// leave them pointing at destroyed objects.
struct BoundKnob
{
    explicit BoundKnob (ValueStyle style, const juce::String& id = "tone") : knob ("TONE", green, style)
    {
        knob.setBounds (0, 0, 100, 120);
        halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (attachments, live.tree(), id,
                                                                                                               knob.getSlider());
    }

    LiveProcessor live;
    PageKnob knob;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
};
} // namespace

TEST (PageKnob, StartsAsARotaryZeroToOneSliderWithItsLabels)
{
    PageKnob knob ("CUTOFF", green, ValueStyle::filterCutoff);
    const auto& slider = knob.getSlider();

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // The two angles are 132 and 408 degrees, a sweep of 276. Running past 360 keeps the end
    // greater than the start.
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().startAngleRadians, 2.3038347f);
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().endAngleRadians, 7.1209435f);
    EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (slider.getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.001);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    EXPECT_EQ (knob.getNameLabel().getText(), "CUTOFF");
    EXPECT_EQ (knob.getValueText(), "1.20 kHz");
    EXPECT_FLOAT_EQ (knob.getNameLabel().getFont().getHeight(), 11.8f);
    EXPECT_FLOAT_EQ (knob.getValueLabel().getFont().getHeight(), 10.6f);
    for (const auto* label : { &knob.getNameLabel(), &knob.getValueLabel() })
    {
        // Both start as true, so the check holds only if the label reports false for itself and
        // for its children.
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    EXPECT_FLOAT_EQ (knob.getModulationAmount(), 0.0f);
    EXPECT_FALSE (knob.isCompactLayout());
}

TEST (PageKnob, LaysOutLabelsAndSliderInBothLayouts)
{
    using halvane::editor::pageknob::layout;

    struct Case
    {
        int w, h;
        bool compact;
        juce::Rectangle<int> name, value, slider;
    };
    // The name takes up to 16 units from the top, the value up to 15 from the bottom of the rest,
    // and the slider sits between. At 60 by 80 that leaves 49: the loose layout trims two units a
    // side to 56 by 45, the compact one centres a square of 47, with (60 - 47) / 2 = 6.5 rounded
    // to 7. Heights of 20 and 10 run out of room and must give empty rectangles, not negative
    // sizes.
    const Case cases[] = {
        { 60, 80, true, { 0, 0, 60, 16 }, { 0, 65, 60, 15 }, { 7, 17, 47, 47 } }, // side min (56, 47)
        { 60, 80, false, { 0, 0, 60, 16 }, { 0, 65, 60, 15 }, { 2, 18, 56, 45 } },
        { 74, 58, true, { 0, 0, 74, 16 }, { 0, 43, 74, 15 }, { 25, 17, 25, 25 } },
        { 90, 20, true, { 0, 0, 90, 16 }, { 0, 16, 90, 4 }, { 45, 16, 0, 0 } }, // no room: zero-sized square
        { 90, 20, false, { 0, 0, 90, 16 }, { 0, 16, 90, 4 }, { 2, 18, 86, 0 } },
        { 3, 10, false, { 0, 0, 3, 10 }, { 0, 10, 3, 0 }, { 2, 12, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto areas = layout ({ 0, 0, c.w, c.h }, c.compact);
        EXPECT_EQ (areas.nameLabel, c.name) << c.w << "x" << c.h << (c.compact ? " compact" : "");
        EXPECT_EQ (areas.valueLabel, c.value) << c.w << "x" << c.h;
        EXPECT_EQ (areas.slider, c.slider) << c.w << "x" << c.h << (c.compact ? " compact" : "");
    }

    // The component follows the switch at once and repaints.
    PageKnob knob ("A", green, ValueStyle::percent);
    knob.setBounds (0, 0, 60, 80);
    // JUCE ignores repaint requests of an invisible component, and a component starts invisible.
    knob.setVisible (true);
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (2, 18, 56, 45));

    // Created after the setup, so the repaints of the first layout cannot satisfy the check below.
    RepaintCounter repaints (knob);
    knob.setCompactLayout (true);
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (7, 17, 47, 47));
    EXPECT_GE (repaints.count(), 1);
}

TEST (PageKnob, SnapsToItsStepsWithTiesToEvenAndWritesTheSnappedValue)
{
    struct Case
    {
        ValueStyle style;
        double set;
        double snapped;
        const char* text;
        int callbacks;
    };
    // A voice count of 0.52 * 15 = 7.8 goes to step 8, shown as 9 because the count starts at one.
    // The waveform has five names, so 0.375 * 4 = 1.5 is a tie and goes to the even step 2, which
    // is 0.5.
    const Case cases[] = {
        { ValueStyle::onOff, 0.5, 0.0, "OFF", 2 }, // tie to the even step; handler runs nested and outer
        { ValueStyle::onOff, 0.51, 1.0, "ON", 2 },
        { ValueStyle::onOff, 1.0, 1.0, "ON", 1 },        // already on a step: no second notification
        { ValueStyle::voiceCount, 0.52, 0.533, "9", 2 }, // 8/15 on the slider's 0.001 grid
        { ValueStyle::waveform, 0.375, 0.5, "TRIANGLE", 2 },
        { ValueStyle::percent, 0.437, 0.437, "44%", 1 }, // no steps: kept
    };

    for (const auto& c : cases)
    {
        // A fresh knob for each case: a JUCE slider notifies only when its value changes, so a
        // value left by the previous case could alter the callback count.
        BoundKnob bound (c.style);
        auto* parameter = bound.live.tree().getParameter ("tone");

        int callbacks = 0;
        bound.knob.setValueChangedCallback ([&callbacks] { ++callbacks; });
        // Synchronous notification runs the handlers, including the nested call that writes the
        // snapped value, before setValue returns. The checks need no message loop.
        bound.knob.getSlider().setValue (c.set, juce::sendNotificationSync);

        EXPECT_NEAR (bound.knob.getSlider().getValue(), c.snapped, 1.0e-6) << "style " << (int) c.style << " set " << c.set;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.snapped, 1.0e-6) << "style " << (int) c.style;
        EXPECT_EQ (bound.knob.getValueText(), juce::String (c.text)) << "style " << (int) c.style;
        EXPECT_EQ (callbacks, c.callbacks) << "style " << (int) c.style << " set " << c.set;
    }
}

TEST (PageKnob, ValueLabelFollowsTheParameterWhenTheHostMovesIt)
{
    BoundKnob bound (ValueStyle::gainDecibels);

    // The slider is not touched here: the change has to travel from the parameter through the
    // attachment to the slider and its label. Zero has no finite decibel figure, hence the word
    // below.
    bound.live.setParameter ("tone", 0.25f);
    EXPECT_EQ (bound.knob.getValueText(), "-6 dB");

    bound.live.setParameter ("tone", 0.0f);
    EXPECT_EQ (bound.knob.getValueText(), "MUTE");
}

TEST (PageKnob, ModulationAmountIsClampedAndIgnoresChangesBelowItsThreshold)
{
    PageKnob knob ("A", green, ValueStyle::percent);
    knob.setBounds (0, 0, 60, 80);
    knob.setVisible (true);
    RepaintCounter repaints (knob);

    struct Step
    {
        float amount;
        float stored;
        bool repaints;
    };
    // The order matters, since each amount is compared with what the step before it left stored.
    // Together the steps place the threshold between 0.0004 and 0.001. The -1.0004 step is clamped
    // to the -1 already held, so nothing changes.
    const Step steps[] = {
        { 2.0f, 1.0f, true },     // clamped
        { 0.9996f, 1.0f, false }, // moved by 0.0004: neither stored nor repainted
        { 0.999f, 0.999f, true }, // moved by 0.001: stored
        { -3.0f, -1.0f, true },   { -1.0004f, -1.0f, false }, { 0.0f, 0.0f, true }, { 0.0004f, 0.0f, false },
    };

    for (const auto& step : steps)
    {
        repaints.reset();
        knob.setModulationAmount (step.amount);
        EXPECT_FLOAT_EQ (knob.getModulationAmount(), step.stored) << step.amount;
        EXPECT_EQ (repaints.count() > 0, step.repaints) << step.amount;
    }
}

TEST (PageKnob, DrawsNoValueArcAtZeroAndTheArcUpToItsValue)
{
    PageKnob knob ("LEVEL", green, ValueStyle::percent);
    knob.setBounds (0, 0, 100, 120);

    knob.getSlider().setValue (0.0, juce::sendNotificationSync);
    const auto atZero = renderOnBackground (knob, backdrop);
    savePicture (atZero, "page-knob-at-zero");
    // This also shows that body, track and labels hold no pixel that counts as accent, so the
    // count at half value comes from what the value adds.
    EXPECT_EQ (countAccentPixels (atZero), 0);

    knob.getSlider().setValue (0.5, juce::sendNotificationSync);
    const auto atHalf = renderOnBackground (knob, backdrop);
    savePicture (atHalf, "page-knob-at-half");
    EXPECT_GT (countAccentPixels (atHalf), 150);

    // The arc covers the first half of the scale and none of the second.
    const auto onArc = atHalf.getPixelAt (scalePoint (knob, 0.25f).x, scalePoint (knob, 0.25f).y);
    const auto pastArc = atHalf.getPixelAt (scalePoint (knob, 0.75f).x, scalePoint (knob, 0.75f).y);
    EXPECT_TRUE (colourNear (onArc, green, 40));
    EXPECT_LT (pastArc.getGreen(), 60);

    // Disabled: the same arc, dimmer.
    knob.setEnabled (false);
    const auto disabled = renderOnBackground (knob, backdrop);
    savePicture (disabled, "page-knob-disabled");
    const auto dimArc = disabled.getPixelAt (scalePoint (knob, 0.25f).x, scalePoint (knob, 0.25f).y);
    EXPECT_LT (dimArc.getGreen(), onArc.getGreen() - 60);

    // Labels render: text pixels exist in both label areas.
    EXPECT_GT (countBrightPixels (atHalf, knob.getNameLabel().getBounds(), 0.6f), 8);
    // The picture at half value was taken before the knob was disabled, so both texts are at full
    // strength here.
    EXPECT_GT (countBrightPixels (atHalf, knob.getValueLabel().getBounds(), 0.45f), 6);
}

TEST (PageKnob, SelectorDotsMarkTheChosenName)
{
    PageKnob knob ("WAVE", green, ValueStyle::waveform);
    knob.setBounds (0, 0, 100, 120);
    knob.getSlider().setValue (0.5, juce::sendNotificationSync); // "TRIANGLE", dot 2 of 5 at the top

    const auto image = renderOnBackground (knob, backdrop);
    savePicture (image, "page-knob-waveform-dots");

    // Seven units outside the arc's radius is where the dots lie. At the top that is 60.5 - 39.56
    // = 20.94, so pixel row 21.
    const auto selected = scalePoint (knob, 0.5f, 7.0f);
    const auto first = scalePoint (knob, 0.0f, 7.0f);
    EXPECT_TRUE (colourNear (image.getPixelAt (selected.x, selected.y), green, 50));

    // An unselected dot is a faint white: grey, not the accent, brighter than the backdrop.
    const auto other = image.getPixelAt (first.x, first.y);
    EXPECT_LT (std::abs ((int) other.getGreen() - (int) other.getRed()), 30);
    // Brightness is the largest channel: the backdrop's is 22 / 255, about 0.086, so the dot has
    // to reach about 0.136.
    EXPECT_GT (other.getBrightness(), backdrop.getBrightness() + 0.05f);

    // A style without names draws no dots.
    PageKnob plain ("PLAIN", green, ValueStyle::percent);
    plain.setBounds (0, 0, 100, 120);
    // At zero there is no value arc, so an accent pixel could only come from a dot.
    plain.getSlider().setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (countAccentPixels (renderOnBackground (plain, backdrop)), 0);
}

TEST (PageKnob, ModulationRingFollowsTheAmountAndItsThreshold)
{
    PageKnob knob ("DRIVE", green, ValueStyle::percent);
    knob.setBounds (0, 0, 100, 120);
    knob.getSlider().setValue (0.5, juce::sendNotificationSync);
    const auto plain = renderOnBackground (knob, backdrop);

    // Large enough to be stored, as the steps in the earlier test show, yet too small to change
    // the picture.
    knob.setModulationAmount (0.003f); // below the drawing threshold
    EXPECT_TRUE (imagesIdentical (renderOnBackground (knob, backdrop), plain));

    knob.setModulationAmount (0.3f);
    const auto up = renderOnBackground (knob, backdrop);
    savePicture (up, "page-knob-modulation-up");
    // From 0.5 an amount of 0.3 spans 0.5 to 0.8. Its middle, 0.65, lies beyond the value arc, so
    // the ring shows against the bare track.
    const auto ringPoint = scalePoint (knob, 0.65f);
    const auto ring = up.getPixelAt (ringPoint.x, ringPoint.y);
    EXPECT_FALSE (imagesIdentical (up, plain));
    EXPECT_GT (ring.getRed(), ring.getGreen() + 10); // the wine-red ring over the dark track

    knob.setModulationAmount (-0.3f);
    const auto down = renderOnBackground (knob, backdrop);
    savePicture (down, "page-knob-modulation-down");
    // The span is now 0.2 to 0.5, and its middle, 0.35, lies on the value arc.
    const auto downPoint = scalePoint (knob, 0.35f);
    EXPECT_GT (down.getPixelAt (downPoint.x, downPoint.y).getBrightness(), 0.6f); // pale ring over the arc

    // At the top of the scale a positive amount has nowhere to go: no ring.
    knob.getSlider().setValue (1.0, juce::sendNotificationSync);
    // The amount is still -0.3 here and would draw a ring in the reference picture, so it goes
    // back to zero first.
    knob.setModulationAmount (0.0f);
    const auto full = renderOnBackground (knob, backdrop);
    knob.setModulationAmount (0.5f);
    EXPECT_TRUE (imagesIdentical (renderOnBackground (knob, backdrop), full));
}

TEST (PageKnob, DragWritesItsParameterInOneGesture)
{
    BoundKnob bound (ValueStyle::percent);
    auto* parameter = bound.live.tree().getParameter ("tone");
    ParameterWatcher watcher (*parameter);

    const auto before = bound.knob.getSlider().getValue();
    MouseDriver mouse (bound.knob.getSlider());
    // Points are in the slider's own units. The style answers to horizontal movement as well, so x
    // stays at 48 and only the 50 units upwards count.
    mouse.drag ({ 48.0f, 60.0f }, { 48.0f, 10.0f }); // upwards raises the value

    EXPECT_GT (bound.knob.getSlider().getValue(), before);
    // A host records what lies between one begin and one end as a single edit, so a drag must not
    // split into several or write outside them.
    EXPECT_EQ (watcher.gestureBegins, 1);
    EXPECT_EQ (watcher.gestureEnds, 1);
    EXPECT_GT (watcher.valueChanges, 0);
    EXPECT_EQ (watcher.valueChangesOutsideGesture, 0);
}

TEST (PageKnob, PicturesOfEveryStyleAtOneAndTwoTimesScale)
{
    juce::Component sheet;
    // Ten columns of four rows hold 40 styles. Style 40 would start at y = 4 * 96 = 384, the
    // sheet's bottom edge, and not be drawn, so more styles need more rows.
    sheet.setSize (10 * 80, 4 * 96);
    std::vector<std::unique_ptr<PageKnob>> knobs;

    for (int s = 0; s < halvane::editor::numValueStyles; ++s)
    {
        auto knob = std::make_unique<PageKnob> ("STYLE " + juce::String (s), juce::Colour::fromHSV ((float) s / 39.0f, 0.7f, 1.0f, 1.0f),
                                                (ValueStyle) s);
        knob->setBounds ((s % 10) * 80, (s / 10) * 96, 74, 90);
        knob->setCompactLayout (s % 2 == 0);
        knob->getSlider().setValue (0.15 + 0.7 * (double) (s % 7) / 6.0, juce::sendNotificationSync);
        knob->setModulationAmount (s % 3 == 0 ? 0.2f : (s % 3 == 1 ? -0.15f : 0.0f));
        // The sheet keeps only a pointer; the vector owns the knob. This has to come before the
        // move below, which leaves the local pointer null.
        sheet.addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = renderOnBackground (sheet, backdrop, scale);
        savePicture (image, "page-knob-styles-" + juce::String ((int) scale) + "x");

        // Every knob's value text drew something.
        for (const auto& knob : knobs)
        {
            // Label bounds are relative to the knob, so its position is added before scaling. Knob
            // 11 sits at (80, 96) with its label at (0, 75, 74, 15): (80, 171) on the sheet and
            // (160, 342) at 2x.
            const auto area = knob->getValueLabel().getBounds() + knob->getPosition();
            EXPECT_GT (countBrightPixels (image, (area.toFloat() * scale).toNearestInt(), 0.4f), 2) << knob->getTitle();
        }
    }
}
