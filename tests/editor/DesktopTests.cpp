#include "editor/ParameterHelpers.h"
#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/support/EditorHarness.h"

using namespace halvane::test::editor;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

namespace
{
// The main page's controls side by side in one window, bound as the editor binds them.
struct Panel : public juce::Component
{
    explicit Panel (LiveProcessor& live)
    {
        orb.setBounds (0, 0, 320, 320);
        knob.setBounds (330, 100, 70, 90);
        pageKnob.setBounds (410, 100, 74, 90);
        pageKnob.setCompactLayout (true);
        addAndMakeVisible (orb);
        addAndMakeVisible (knob);
        addAndMakeVisible (pageKnob);
        setSize (500, 320);

        auto& tree = live.tree();
        orbAttachment = halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (tree, "halvane", orb.getSlider(), false);
        halvane::editor::addAttachmentIfParameterExists<SliderAttachment> (attachments, tree, "motion", knob.getSlider(), false);
        halvane::editor::addAttachmentIfParameterExists<SliderAttachment> (attachments, tree, "attack", pageKnob.getSlider());
    }

    ~Panel() override
    {
        attachments.clear();
        orbAttachment.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (10, 12, 18)); }

    halvane::editor::MacroOrb orb { "HALVANE", juce::Colour (85, 190, 255) };
    halvane::editor::SmallMacroKnob knob { "MOTION", juce::Colour (70, 140, 255) };
    halvane::editor::PageKnob pageKnob { "ATTACK", juce::Colour (255, 185, 94), halvane::editor::ValueStyle::attackTime };
    std::unique_ptr<SliderAttachment> orbAttachment;
    std::vector<std::unique_ptr<SliderAttachment>> attachments;
};
} // namespace

TEST (EditorDesktop, ControlsShowInAWindowAndTakeMouseInputThroughIt)
{
    HALVANE_REQUIRE_DISPLAY();

    LiveProcessor live;
    Panel panel (live);
    ScopedDesktopWindow window (panel, { 40, 40, 500, 320 });
    pumpMessages();

    EXPECT_TRUE (panel.isShowing());
    EXPECT_TRUE (panel.orb.isShowing());
    EXPECT_TRUE (panel.pageKnob.getSlider().isShowing());

    auto* halvane = live.tree().getParameter ("halvane");
    auto* motion = live.tree().getParameter ("motion");
    auto* attack = live.tree().getParameter ("attack");
    PeerMouse mouse (panel);

    // A click on the orb's ring straight above its centre sets 0.5, in one gesture.
    ParameterWatcher orbWatcher (*halvane);
    mouse.click ({ 160.0f, 60.0f });
    EXPECT_NEAR (halvane->getValue(), 0.5f, 0.001f);
    EXPECT_EQ (orbWatcher.gestureBegins, 1);
    EXPECT_EQ (orbWatcher.gestureEnds, 1);

    // The orb's corner lies outside its hit circle: the click reaches the panel behind it.
    EXPECT_EQ (componentUnder (panel, { 3, 3 }), &panel);
    mouse.click ({ 3.0f, 3.0f });
    EXPECT_NEAR (halvane->getValue(), 0.5f, 0.001f);

    // A drag on the small knob, 50 px up with shift held: fine steps from the press.
    const auto motionBefore = motion->getValue();
    ParameterWatcher knobWatcher (*motion);
    mouse.press ({ 365.0f, 150.0f }, shift());
    mouse.moveTo ({ 365.0f, 125.0f }, shift());
    mouse.moveTo ({ 365.0f, 100.0f }, shift());
    mouse.release (shift());
    EXPECT_NEAR (motion->getValue(), juce::jlimit (0.0f, 1.0f, motionBefore + 50.0f * 0.0022f), 0.0011f);
    EXPECT_EQ (knobWatcher.gestureBegins, 1);
    EXPECT_EQ (knobWatcher.gestureEnds, 1);

    // A wheel notch on the small knob.
    const auto beforeWheel = motion->getValue();
    mouse.wheel ({ 365.0f, 150.0f }, 0.2f);
    EXPECT_NEAR (motion->getValue(), beforeWheel + 0.015f, 0.0011f);

    // A double-click on the page knob returns attack to 0, JUCE detecting the double-click itself.
    live.setParameter ("attack", 0.6f);
    const auto knobCentre = panel.pageKnob.getBounds().getCentre().toFloat();
    mouse.click (knobCentre);
    mouse.click (knobCentre);
    EXPECT_NEAR (attack->getValue(), 0.0f, 1.0e-6f);
    EXPECT_EQ (panel.pageKnob.getValueText(), "5 ms");

    const auto image = renderComponent (panel, 2.0f);
    savePicture (image, "desktop-panel-2x");
    EXPECT_GT (countBrightPixels (image, image.getBounds(), 0.6f), 200);
}
