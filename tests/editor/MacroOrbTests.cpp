#include "editor/ParameterHelpers.h"
#include "editor/controls/MacroOrb.h"
#include "editor/support/EditorHarness.h"

#include <cmath>

using namespace halvane::test::editor;
using halvane::editor::MacroOrb;
namespace orb = halvane::editor::orb;

namespace
{
const juce::Colour backdrop (8, 10, 16);

// The orb as the editor builds it: titled, bound to its macro with the double-click reset off.
struct BoundOrb
{
    BoundOrb (const juce::String& title = "HALVANE", const juce::String& id = "halvane") : orb (title, juce::Colour (85, 190, 255))
    {
        orb.setBounds (0, 0, 320, 320);
        attachment = halvane::editor::makeAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (
            live.tree(), id, orb.getSlider(), false);
    }

    // A point at a screen angle (degrees clockwise from +x) and distance from the slider's centre.
    juce::Point<float> at (float degrees, float distance = 100.0f) const
    {
        const auto centre = orb.getSlider().getBounds().toFloat().getCentre();
        const auto radians = juce::degreesToRadians (degrees);
        return { centre.x + distance * std::cos (radians), centre.y + distance * std::sin (radians) };
    }

    LiveProcessor live;
    MacroOrb orb;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

juce::Point<int> ledPoint (const MacroOrb& o, int led)
{
    const auto geo = orb::geometry (o.getSlider().getBounds().toFloat());
    const auto angle = juce::degreesToRadians (124.0f + 292.0f * (float) led / 69.0f);
    return { juce::roundToInt (geo.centre.x + geo.ledMiddle * std::cos (angle)),
             juce::roundToInt (geo.centre.y + geo.ledMiddle * std::sin (angle)) };
}
} // namespace

TEST (MacroOrb, SliderSquareIsKeptWithinItsLimits)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> slider;
    };
    const Case cases[] = {
        { 300, 300, { 42, 42, 216, 216 } },
        { 200, 150, { 40, 15, 120, 120 } },   // min (116, 66) is below the smallest side: 120
        { 500, 480, { 131, 121, 238, 238 } }, // capped at 238
        { 330, 322, { 46, 42, 238, 238 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orb::sliderBounds ({ 0, 0, c.w, c.h }), c.slider) << c.w << "x" << c.h;
}

TEST (MacroOrb, AngleMapsToValueWithItsDeadCentreAndBottomGap)
{
    const std::pair<float, float> angles[] = {
        { 90.0f, 0.0f }, // straight down, in the gap's right part
        { 60.0f, 1.0f },
        { 72.0f, 1.0f }, // the gap splits at 72 degrees
        { 73.0f, 0.0f },
        { 124.0f, 0.0f },
        { 180.0f, 56.0f / 292.0f }, // straight left
        { 270.0f, 0.5f },           // straight up
        { 0.0f, 236.0f / 292.0f },  // straight right
        { 55.0f, 291.0f / 292.0f },
        { 359.0f, 235.0f / 292.0f },
    };

    for (const auto& [degrees, value] : angles)
        EXPECT_NEAR (orb::valueForAngle (degrees), value, 1.0e-6f) << degrees;

    const juce::Rectangle<float> slider (42.0f, 42.0f, 216.0f, 216.0f);
    EXPECT_FALSE (orb::valueForPoint ({ 150.0f + 11.9f, 150.0f }, slider).has_value()); // within 12 px of the centre
    EXPECT_NEAR (*orb::valueForPoint ({ 150.0f, 150.0f - 12.0f }, slider), 0.5f, 1.0e-6f);
}

TEST (MacroOrb, PressesAndDragsSetTheValueByAngleInOneGesture)
{
    BoundOrb bound;
    auto* parameter = bound.live.tree().getParameter ("halvane");
    ParameterWatcher watcher (*parameter);
    MouseDriver mouse (bound.orb);

    mouse.press (bound.at (270.0f)); // a click jumps straight to the position
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 0.5, 0.001);
    mouse.dragTo (bound.at (180.0f, 60.0f));
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 56.0 / 292.0, 0.001);
    mouse.dragTo (bound.at (0.0f, 5.0f)); // inside the dead centre: unchanged
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 56.0 / 292.0, 0.001);
    mouse.dragTo (bound.at (65.0f, 140.0f), shift()); // shift changes nothing for the orb: absolute
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 1.0, 0.001);
    mouse.release();

    EXPECT_NEAR (parameter->getValue(), 1.0f, 0.001f);
    EXPECT_EQ (watcher.gestureBegins, 1);
    EXPECT_EQ (watcher.gestureEnds, 1);
    EXPECT_GE (watcher.valueChanges, 3);
    EXPECT_EQ (watcher.valueChangesOutsideGesture, 0);

    // A second drag is a second gesture.
    mouse.drag (bound.at (90.0f), bound.at (150.0f));
    EXPECT_EQ (watcher.gestureBegins, 2);
    EXPECT_EQ (watcher.gestureEnds, 2);
    EXPECT_NEAR (parameter->getValue(), 26.0f / 292.0f, 0.001f);
}

TEST (MacroOrb, WheelStepsByItsConstantInAGestureEach)
{
    BoundOrb bound;
    auto* parameter = bound.live.tree().getParameter ("halvane");
    bound.orb.getSlider().setValue (0.5, juce::sendNotificationSync);
    ParameterWatcher watcher (*parameter);
    MouseDriver mouse (bound.orb);

    mouse.wheel (bound.at (270.0f), 0.5f);
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 0.54, 0.0005);
    mouse.wheel (bound.at (270.0f), 0.5f, true); // reversed direction steps back
    EXPECT_NEAR (bound.orb.getSlider().getValue(), 0.5, 0.0005);
    mouse.wheel (bound.at (270.0f), 20.0f); // clamped
    EXPECT_DOUBLE_EQ (bound.orb.getSlider().getValue(), 1.0);

    EXPECT_EQ (watcher.gestureBegins, 3);
    EXPECT_EQ (watcher.gestureEnds, 3);
    EXPECT_EQ (watcher.valueChangesOutsideGesture, 0);
}

TEST (MacroOrb, HitTestReachesTheLedRingOnly)
{
    BoundOrb bound;
    const auto geo = orb::geometry (bound.orb.getSlider().getBounds().toFloat());
    const auto reach = 0.37f * geo.diameter + 56.0f;

    EXPECT_TRUE (bound.orb.hitTest (160, 160));
    const auto inside = bound.at (30.0f, reach - 1.0f);
    const auto outside = bound.at (30.0f, reach + 1.5f);
    EXPECT_TRUE (bound.orb.hitTest ((int) std::floor (inside.x), (int) std::floor (inside.y)));
    EXPECT_FALSE (bound.orb.hitTest (juce::roundToInt (outside.x), juce::roundToInt (outside.y)));
    EXPECT_FALSE (bound.orb.hitTest (2, 2)); // the corners belong to whatever lies behind

    // With no diameter left the reach is 56 px around the slider's corner-based centre.
    EXPECT_TRUE (orb::hitTest ({ 58.0f, 8.0f }, { 0.0f, 0.0f, 10.0f, 10.0f }));
    EXPECT_FALSE (orb::hitTest ({ 70.0f, 8.0f }, { 0.0f, 0.0f, 10.0f, 10.0f }));
}

TEST (MacroOrb, LightsItsLedsAndSweepsItsPalette)
{
    const std::pair<float, int> counts[] = { { 0.0f, 0 }, { 0.007f, 0 }, { 0.0072f, 1 }, { 0.5f, 35 }, { 0.99f, 69 }, { 1.0f, 70 } };

    for (const auto& [value, lit] : counts)
        EXPECT_EQ (orb::litLeds (value), lit) << value;

    EXPECT_EQ (orb::ledColour ("HALVANE", 0), juce::Colour (255, 176, 74));
    EXPECT_EQ (orb::ledColour ("HALVANE", 69), juce::Colour (44, 196, 255));
    EXPECT_EQ (orb::ledColour ("DRIFT", 0), juce::Colour (255, 155, 92));
    EXPECT_EQ (orb::ledColour ("DRIFT", 69), juce::Colour (248, 221, 92));
    EXPECT_EQ (orb::ledColour ("halvane", 69), juce::Colour (248, 221, 92)); // exact title only

    // On the picture: at 0.5 LED 34 is lit in its colour and LED 35 is dark.
    BoundOrb bound;
    bound.orb.getSlider().setValue (0.5, juce::sendNotificationSync);
    const auto image = renderOnBackground (bound.orb, backdrop);
    savePicture (image, "macro-orb-halvane-half");

    const auto lit = ledPoint (bound.orb, 34);
    const auto dark = ledPoint (bound.orb, 35);
    EXPECT_TRUE (colourNear (image.getPixelAt (lit.x, lit.y), orb::ledColour ("HALVANE", 34), 24));
    EXPECT_LT (image.getPixelAt (dark.x, dark.y).getBrightness(), 0.5f * image.getPixelAt (lit.x, lit.y).getBrightness());

    // The spaced title is drawn inside the body.
    const auto body = bound.orb.getSlider().getBounds().reduced (60);
    MacroOrb untitled ("", juce::Colour (85, 190, 255));
    untitled.setBounds (bound.orb.getBounds());
    untitled.getSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_GT (countDifferentPixels (image, renderOnBackground (untitled, backdrop), body, 40), 60);
}

TEST (MacroOrb, ModulationRingAndPictures)
{
    BoundOrb halvane;
    halvane.orb.getSlider().setValue (0.8, juce::sendNotificationSync);
    const auto plain = renderOnBackground (halvane.orb, backdrop);

    halvane.orb.setModulationAmount (0.003f);
    EXPECT_TRUE (imagesIdentical (renderOnBackground (halvane.orb, backdrop), plain));

    halvane.orb.setModulationAmount (0.5f); // a ring from 0.8 to 1.0
    const auto up = renderOnBackground (halvane.orb, backdrop);
    EXPECT_FALSE (imagesIdentical (up, plain));
    savePicture (up, "macro-orb-halvane-modulated");

    // The sweep of the orb titled DRIFT ends in yellow.
    BoundOrb drift ("DRIFT", "drift");
    drift.orb.getSlider().setValue (1.0, juce::sendNotificationSync);
    const auto full = renderOnBackground (drift.orb, backdrop);
    const auto last = ledPoint (drift.orb, 69);
    EXPECT_TRUE (colourNear (full.getPixelAt (last.x, last.y), juce::Colour (248, 221, 92), 24));

    drift.orb.setModulationAmount (-0.5f); // a ring from 0.5 to 1.0 in the negative colour
    for (const auto scale : { 1.0f, 2.0f })
        savePicture (renderOnBackground (drift.orb, backdrop, scale), "macro-orb-drift-full-" + juce::String ((int) scale) + "x");
}
