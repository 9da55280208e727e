/*
 * Checks how sliders, buttons and combo boxes are bound to plug-in parameters by id, which value a
 * double-click returns a slider to, and how the performance mode is read. Most tests build a live
 * processor, bind a fresh JUCE control to its parameter tree through the helpers, then inspect the
 * control or drive it with simulated mouse input. The expected double-click values come from a
 * table and a function kept here apart from the helpers, so the two must change together. In these
 * tests a control is declared before its attachment, because the attachment still refers to the
 * control while it is being destroyed.
 */
#include "editor/ParameterHelpers.h"
#include "editor/support/EditorHarness.h"

#include <cmath>
#include <limits>

using namespace halvane::test::editor;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

namespace
{
// The ids whose double-click returns to the middle, besides the matrix amounts.
const char* const zeroCentredIds[] = { "osc1Coarse",    "osc1Fine",     "osc1Shape",         "osc2Coarse",         "osc2Fine",
                                       "osc2Shape",     "shimmerTune",  "harmonicTilt",      "filterFormantShift", "lfo1Bend",
                                       "lfo1Bias",      "lfo2Bend",     "lfo2Bias",          "lfo3Bend",           "lfo3Bias",
                                       "rnd1Bias",      "rnd2Bias",     "envAmpCurve",       "envGestureAmount",   "envGestureCurve",
                                       "envBodyAmount", "envBodyCurve", "envSpectralAmount", "envSpectralCurve",   "filterEnvCurve",
                                       "modEnv1Curve",  "modEnv2Curve", "modEnv3Curve",      "modEnv4Curve" };

double expectedResetValue (const juce::String& id)
{
    if (id == "filter1EnvAmount" || id == "filter2EnvAmount")
        return 0.34;

    if ((id.startsWith ("matrix") && id.endsWith ("Amount"))
        || juce::StringArray (zeroCentredIds, (int) std::size (zeroCentredIds)).contains (id))
        return 0.5;

    if (id == "output")
        return 11.0 / 13.0;

    return 0.0;
}

} // namespace

TEST (ParameterHelpers, AMissingIdLeavesTheControlAloneAndSaysNothing)
{
    LiveProcessor live;

    juce::Slider slider;
    // Range, step, value and reset are set to recognisable numbers first, so that a helper that
    // touches the slider before finding the id missing shows up in the checks below.
    slider.setRange (0.0, 10.0, 0.5);
    slider.setValue (3.0, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, 7.0, juce::ModifierKeys (juce::ModifierKeys::altModifier));

    // Both flags matter: true would install a new return value and false would switch the
    // double-click off, and neither may happen when the id is not found.
    for (const auto reset : { true, false })
    {
        EXPECT_EQ (halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (live.tree(), "noSuchParameter", slider, reset),
                   nullptr);

        std::vector<std::unique_ptr<SliderAttachment>> sliders;
        halvane::editor::addAttachmentIfParameterExists<SliderAttachment> (sliders, live.tree(), "Tone", slider,
                                                                           reset); // ids are case-sensitive
        EXPECT_TRUE (sliders.empty());

        EXPECT_EQ (slider.getRange(), juce::Range<double> (0.0, 10.0));
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.5);
        EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 7.0);
    }

    juce::TextButton button;
    std::vector<std::unique_ptr<ButtonAttachment>> buttons;
    // The flag is left out here and for the combo box, so these calls also cover its default
    // argument.
    halvane::editor::addAttachmentIfParameterExists<ButtonAttachment> (buttons, live.tree(), "noSuchSwitch", button);
    EXPECT_TRUE (buttons.empty());

    juce::ComboBox combo;
    std::vector<std::unique_ptr<ComboBoxAttachment>> combos;
    halvane::editor::addAttachmentIfParameterExists<ComboBoxAttachment> (combos, live.tree(), "noSuchChoice", combo);
    EXPECT_TRUE (combos.empty());
}

TEST (ParameterHelpers, EveryFloatParameterGetsItsDoubleClickValue)
{
    LiveProcessor live;
    int checked = 0;

    for (auto* p : live->getParameters())
    {
        // Parameters of other types, such as switches and choices, give null from the cast and are
        // skipped.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (p);

        if (parameter == nullptr)
            continue;

        const auto id = parameter->getParameterID();
        juce::Slider slider;
        const auto attachment = halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (live.tree(), id, slider, true);
        // A fatal assertion, since the checks that follow mean nothing on an unbound slider.
        ASSERT_NE (attachment, nullptr) << id;

        // The attachment is complete on return: the slider has the parameter's range and value.
        EXPECT_DOUBLE_EQ (slider.getMaximum(), (double) parameter->range.end) << id;
        // (Values sit on the parameter's 0.001 grid: the output default 11/13 shows as 0.846.)
        EXPECT_NEAR (slider.getValue(), (double) parameter->get(), 0.0006) << id;

        EXPECT_TRUE (slider.isDoubleClickReturnEnabled()) << id;
        // The tolerance is just over half of a 0.001 step: 11/13 is 0.846154 and its grid value
        // 0.846 differs by about 0.00015.
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), expectedResetValue (id), 0.0006) << id;

        // Where the reset is not 0 it is the parameter's default: a double-click restores the sound.
        if (expectedResetValue (id) != 0.0)
        {
            // The reference to the base class is needed because AudioParameterFloat makes its
            // getDefaultValue override private. The result is normalised, so it is converted to
            // the plain range before comparing. The tolerance of 1e-6 is far below one step, so
            // both sides must agree on snapping to the grid too.
            const auto& ranged = static_cast<const juce::RangedAudioParameter&> (*parameter);
            EXPECT_NEAR (ranged.convertFrom0to1 (ranged.getDefaultValue()), slider.getDoubleClickReturnValue(), 1.0e-6) << id;
        }

        ++checked;
    }

    // Guards against an empty pass: if the cast stopped matching, the loop would check nothing and
    // still succeed.
    EXPECT_GT (checked, 200);

    // The listed ids are real parameters (a misspelt id would silently reset to 0), except three curve
    // ids of envelopes that have no curve parameter: listed, but no slider can ever be bound to them.
    const juce::StringArray withoutParameter { "envGestureCurve", "envBodyCurve", "envSpectralCurve" };

    for (const auto* id : zeroCentredIds)
    {
        // Compares two booleans, so it fails both ways: when a listed id has no parameter, and
        // when one of the three exceptions gains one.
        EXPECT_EQ (live.tree().getParameter (id) == nullptr, withoutParameter.contains (id)) << id;
        EXPECT_TRUE (halvane::editor::isZeroCentredDoubleClickParameter (id)) << id;
    }

    // The rule looks at the id text alone, so a matrix id that names no real slot still counts.
    // Case matters, and ending in Amount is not enough without the matrix prefix.
    EXPECT_TRUE (halvane::editor::isZeroCentredDoubleClickParameter ("matrix7Amount"));
    EXPECT_TRUE (halvane::editor::isZeroCentredDoubleClickParameter ("matrixAnythingAmount"));
    EXPECT_FALSE (halvane::editor::isZeroCentredDoubleClickParameter ("Matrix7Amount"));
    EXPECT_FALSE (halvane::editor::isZeroCentredDoubleClickParameter ("filter2EnvAmount"));
    EXPECT_FALSE (halvane::editor::isZeroCentredDoubleClickParameter ("osc1coarse"));
}

TEST (ParameterHelpers, DoubleClickOnBoundSlidersResetsInOneGesture)
{
    struct Case
    {
        const char* id;
        float start;
        double reset;
    };
    // One row for each branch of expectedResetValue. Each start lies well away from its reset, so
    // a double-click that does nothing fails.
    const Case cases[] = {
        { "output", 0.2f, 11.0 / 13.0 }, // the default, -3 dB: a reset never mutes the plug-in
        { "attack", 0.7f, 0.0 },         { "matrix7Amount", 0.9f, 0.5 }, { "filter2EnvAmount", 0.1f, 0.34 },
        { "filterEnvCurve", 0.2f, 0.5 },
    };

    for (const auto& c : cases)
    {
        LiveProcessor live;
        auto* parameter = live.tree().getParameter (c.id);
        live.setParameter (c.id, c.start);

        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // The slider needs a size for the click at (30, 30) to land in its middle.
        slider.setBounds (0, 0, 60, 60);
        auto attachment = halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (live.tree(), c.id, slider, true);
        // Created after the start value is set and the slider is bound, so it counts only what the
        // double-click causes.
        ParameterWatcher watcher (*parameter);

        MouseDriver (slider).doubleClick ({ 30.0f, 30.0f });

        // The slider keeps the parameter's 0.001 steps.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.reset, 0.0006) << c.id;
        // Equal counts show that no gesture is left open. With no change outside a gesture and a
        // value that did move, at least one gesture must have taken place.
        EXPECT_EQ (watcher.gestureBegins, watcher.gestureEnds) << c.id;
        EXPECT_EQ (watcher.valueChangesOutsideGesture, 0) << c.id;

        // On the grid the value is 0.846, giving 39 * 0.846 - 36 = -3.006 dB. The value tolerance
        // of 0.0006 becomes 0.0234 dB after scaling, which the 0.03 allows for.
        if (juce::String (c.id) == "output")
        {
            // Output gain is 39 v - 36 dB.
            EXPECT_NEAR (39.0 * parameter->convertFrom0to1 (parameter->getValue()) - 36.0, -3.0, 0.03);
        }
    }
}

TEST (ParameterHelpers, WithTheResetOffNeitherDoubleClickNorModifierClickResets)
{
    LiveProcessor live;
    auto* parameter = live.tree().getParameter ("halvane");
    live.setParameter ("halvane", 0.8f);

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 60, 60);
    // Arms both ways of resetting, double-click and alt-click, before binding, so the test shows
    // that a false flag switches off an existing reset rather than merely adding none.
    slider.setDoubleClickReturnValue (true, 0.3, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    auto attachment = halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (live.tree(), "halvane", slider, false);

    EXPECT_FALSE (slider.isDoubleClickReturnEnabled());

    MouseDriver mouse (slider);
    mouse.doubleClick ({ 30.0f, 30.0f });
    // A JUCE slider treats a single click with the chosen modifier as a double-click, so this path
    // is tried separately. A reset by either route would leave 0.3 instead of 0.8.
    mouse.press ({ 30.0f, 30.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    mouse.release();

    EXPECT_NEAR (parameter->getValue(), 0.8f, 1.0e-6f);
}

TEST (ParameterHelpers, ButtonsAndCombosBindTheSameWithEitherFlag)
{
    LiveProcessor live;
    // Set before binding: a new button is off, so finding it on proves that the attachment took
    // over the parameter's value.
    live.setParameter ("ensemble", 1.0f);

    for (const auto flag : { true, false })
    {
        juce::TextButton button;
        button.setClickingTogglesState (true);
        std::vector<std::unique_ptr<ButtonAttachment>> buttons;
        halvane::editor::addAttachmentIfParameterExists<ButtonAttachment> (buttons, live.tree(), "ensemble", button, flag);
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_TRUE (button.getToggleState());

        juce::ComboBox combo;
        // The items must be present before binding, because the attachment selects one from the
        // parameter's value. Ids start at 1 since JUCE reserves 0 for no selection.
        combo.addItemList ({ "Full", "Optimal", "CPU Saver", "Ultra Saver" }, 1);
        std::vector<std::unique_ptr<ComboBoxAttachment>> combos;
        halvane::editor::addAttachmentIfParameterExists<ComboBoxAttachment> (combos, live.tree(), "performanceMode", combo, flag);
        ASSERT_EQ (combos.size(), 1u);
        // The mode was never set here, so index 1 is the parameter's default.
        EXPECT_EQ (combo.getSelectedItemIndex(), 1);
    }
}

// The kept reader, made before the values change, reads each value as the search by id does.
TEST (ParameterHelpers, ReadPerformanceModeRoundsClampsAndFallsBackToTheLegacySwitch)
{
    LiveProcessor live;
    const halvane::editor::PerformanceModeReader reader (live.tree());
    // Writing to the raw atomics bypasses the parameter's own range limits, which lets values such
    // as 7, -2 and NaN reach the readers.
    auto* mode = live.tree().getRawParameterValue ("performanceMode");
    auto* saver = live.tree().getRawParameterValue ("cpuSaver");
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float mode;
        float saver;
        int expected;
    };
    // A finite mode is rounded and held to 0..3, and the switch is ignored: 1 with the switch on
    // stays 1, and 7 becomes 3. As 1e30 does not fit an int, it must be limited before conversion.
    // NaN and infinity count as no mode, so infinity does not become 3; the switch then gives 2 at
    // 0.7, but 1 at 0.49 or when it is NaN itself.
    const Case cases[] = {
        { 0.0f, 0.0f, 0 },  { 1.0f, 1.0f, 1 },  { 2.0f, 0.0f, 2 }, { 3.0f, 0.0f, 3 }, { 7.0f, 0.0f, 3 },
        { -2.0f, 1.0f, 0 }, { 1e30f, 0.0f, 3 }, { 2.5f, 0.0f, 2 }, { 1.5f, 0.0f, 2 }, { 0.5f, 0.0f, 0 }, // halves to the even mode
        { nan, 1.0f, 2 },   { nan, 0.0f, 1 },   { inf, 0.7f, 2 },  { nan, 0.49f, 1 }, { nan, nan, 1 },
    };

    for (const auto& c : cases)
    {
        mode->store (c.mode);
        saver->store (c.saver);
        EXPECT_EQ (halvane::editor::readPerformanceMode (live.tree()), c.expected) << "mode " << c.mode << ", cpuSaver " << c.saver;
        EXPECT_EQ (reader.read(), c.expected) << "kept; mode " << c.mode << ", cpuSaver " << c.saver;
    }

    // Trees without the mode: the legacy switch alone decides, and without it the default mode 1.
    juce::AudioProcessorValueTreeState::ParameterLayout withSaver;
    // The switch defaults to on, so the first reads give 2 before anything is changed.
    withSaver.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "cpuSaver", 1 }, "CPU Saver", true));
    TreeHost saverOnly (std::move (withSaver));
    const halvane::editor::PerformanceModeReader saverReader (saverOnly.tree);
    EXPECT_EQ (halvane::editor::readPerformanceMode (saverOnly.tree), 2);
    EXPECT_EQ (saverReader.read(), 2);
    // The reader already exists at this point, so its answer of 1 afterwards shows that it follows
    // the current value and keeps no copy.
    saverOnly.tree.getParameter ("cpuSaver")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (halvane::editor::readPerformanceMode (saverOnly.tree), 1);
    EXPECT_EQ (saverReader.read(), 1);

    // Holds one parameter that is neither the mode nor the switch, so both lookups come back
    // empty.
    juce::AudioProcessorValueTreeState::ParameterLayout unrelated;
    unrelated.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "tone", 1 }, "Tone", 0.0f, 1.0f, 0.5f));
    TreeHost neither (std::move (unrelated));
    EXPECT_EQ (halvane::editor::readPerformanceMode (neither.tree), 1);
    EXPECT_EQ (halvane::editor::PerformanceModeReader (neither.tree).read(), 1);
}
