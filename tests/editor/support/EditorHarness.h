#pragma once

// The editor test harness: a live processor for widgets to read, a bare one around a given parameter
// tree, pictures of components written under the build folder, pixel checks with tolerances, components
// on the desktop (under Xvfb), timers driven by hand, synthesised mouse and wheel events, and counters
// for repaints and host gestures.
//
//   LiveProcessor live;                       // prepared, a chord playing, telemetry live
//   PageKnob knob ("CUTOFF", accent, style);
//   knob.setBounds (0, 0, 74, 90);
//   MouseDriver mouse (knob.getSlider());     // events go straight to the component's handlers
//   mouse.drag ({ 30, 40 }, { 30, 10 });      // press, moves, release
//   fireTimer (visionCore);                   // one tick of a juce::Timer
//   auto image = renderOnBackground (knob, backdrop, 2.0f);
//   savePicture (image, "page-knob-2x");      // <build>/editor-pictures/page-knob-2x.png

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace halvane::test::editor
{
//==============================================================================
// A processor prepared for playback whose notes are sounding, so output activity and telemetry are live.
class LiveProcessor
{
public:
    explicit LiveProcessor (double sampleRate = 48000.0, int blockSize = 512);

    HalvaneStrellAudioProcessor& get() noexcept { return *processor; }
    HalvaneStrellAudioProcessor* operator->() noexcept { return processor.get(); }
    juce::AudioProcessorValueTreeState& tree() noexcept { return processor->getParameterTree(); }

    // Starts the notes and renders `blocks` blocks under the callback lock.
    void playChord (std::initializer_list<int> notes = { 48, 55, 60, 64 }, int blocks = 40, int velocity = 110);
    void releaseAll (int blocks = 1);
    void renderBlocks (int blocks);

    // Renders until the output activity reads 0 (at most maxBlocks blocks); true when it did.
    bool renderUntilSilent (int maxBlocks = 4000);

    // A host-style write of a normalised value.
    void setParameter (const juce::String& id, float normalisedValue);

private:
    std::unique_ptr<HalvaneStrellAudioProcessor> processor;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

//==============================================================================
// A processor whose tree holds only the parameters a test gives it.
class TreeHost final : public juce::AudioProcessor
{
public:
    explicit TreeHost (juce::AudioProcessorValueTreeState::ParameterLayout layout = {})
        : tree (*this, nullptr, "Parameters", std::move (layout))
    {}

    const juce::String getName() const override { return "TreeHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

//==============================================================================
// Pictures. Every picture goes to <build>/editor-pictures; nothing generated enters the source tree.
juce::File pictureFolder();
juce::File savePicture (const juce::Image& image, const juce::String& name);

// The component and its children as they would appear in a window, transparent where it draws nothing.
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

// The same over an opaque background, so pixel colours are predictable composites.
juce::Image renderOnBackground (juce::Component& component, juce::Colour background, float scale = 1.0f);

// Runs any paint function into an image of the given logical size over a background.
juce::Image renderWith (int width, int height, juce::Colour background, float scale, const std::function<void (juce::Graphics&)>& paint);

//==============================================================================
// Pixel checks. Fonts and JUCE versions move pixels: compare regions and colours with tolerances.
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance);

// An image's pixels, read as Image::getPixelAt reads them (transparent outside the image) through one
// BitmapData: getPixelAt makes one per call, which comparisons over whole windows spent most of their
// time on.
class PixelReader
{
public:
    explicit PixelReader (const juce::Image& image);

    juce::Colour operator() (int x, int y) const;

    // True when the two images hold the same bytes from left to right on row y, in the same format: then
    // every pixel there reads the same from both, and a comparison can pass over them at once.
    static bool sameBytes (const PixelReader& a, const PixelReader& b, int y, int left, int right);

private:
    std::unique_ptr<juce::Image::BitmapData> data;
};

// Calls visit (x, y) for the pixels of the area where the two images may differ: short runs that hold the
// same bytes in both are passed over, which leaves comparisons of near-identical windows little to read.
template <typename Visit>
void forEachPixelThatMayDiffer (const PixelReader& a, const PixelReader& b, juce::Rectangle<int> area, Visit&& visit)
{
    constexpr int run = 32;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int left = area.getX(); left < area.getRight(); left += run)
        {
            const auto right = std::min (left + run, area.getRight());

            if (! PixelReader::sameBytes (a, b, y, left, right))
                for (int x = left; x < right; ++x)
                    visit (x, y);
        }
}

// The mean colour of a region, alpha included.
juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area);

// Pixels in the area whose RGB differs by more than `threshold` in any channel between the images.
int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int threshold = 24);

// Pixels in the area brighter than the threshold (0..1): text on the dark editor backgrounds.
int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold = 0.45f);

bool imagesIdentical (const juce::Image& a, const juce::Image& b);

// Pixels in the area whose RGB is within `tolerance` of the colour in every channel.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance);

//==============================================================================
// Desktop. Needs a display (the test command runs under Xvfb); without one, tests that need it skip.
bool displayAvailable();

#define HALVANE_REQUIRE_DISPLAY() \
 if (! ::halvane::test::editor::displayAvailable()) \
 GTEST_SKIP() << "no X display (run under xvfb-run)"

// Puts a component on the desktop as a top-level window for the scope: isShowing() becomes true.
class ScopedDesktopWindow
{
public:
    ScopedDesktopWindow (juce::Component& component, juce::Rectangle<int> bounds);
    ~ScopedDesktopWindow();

    ScopedDesktopWindow (const ScopedDesktopWindow&) = delete;
    ScopedDesktopWindow& operator= (const ScopedDesktopWindow&) = delete;

private:
    juce::Component& component;
};

// Delivers what is waiting on the message queue and the X connection, without waiting for more.
// Returns the number of messages handled.
int pumpMessages (int maxMessages = 1000);

//==============================================================================
// Timers are driven by hand: one call is one tick, whatever the timer's rate.
void fireTimer (juce::Timer& timer, int ticks = 1);

//==============================================================================
// Counts repaint requests of one component for the scope (also without a window). The component must be
// visible with a non-empty size, as repaints of hidden components are dropped.
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& component);
    ~RepaintCounter();

    int count() const noexcept { return *counter; }
    void reset() noexcept
    {
        *counter = 0;
        areas->clear();
    }

    // The areas asked for, in the component's coordinates; a whole-component repaint gives its bounds.
    const std::vector<juce::Rectangle<int>>& repaintedAreas() const noexcept { return *areas; }

    // Everything repainted since the start or the last reset, as one region.
    juce::RectangleList<int> repaintedArea() const
    {
        juce::RectangleList<int> all;

        for (const auto& r : *areas)
            all.add (r);

        return all;
    }

    RepaintCounter (const RepaintCounter&) = delete;
    RepaintCounter& operator= (const RepaintCounter&) = delete;

private:
    juce::Component& component;
    std::shared_ptr<int> counter;
    std::shared_ptr<std::vector<juce::Rectangle<int>>> areas;
};

//==============================================================================
// Synthesised mouse input, sent to the target's own handlers with positions in its coordinates and the
// real main mouse source. press/dragTo/release follow one another like a real drag.
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target);

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void dragTo (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void release (juce::ModifierKeys modifiers = {});

    // Press at `from`, `steps` moves ending at `to`, release.
    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 8, juce::ModifierKeys modifiers = {});

    // Two clicks, the double-click delivered after the second release as JUCE does.
    void doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers = {});

    void wheel (juce::Point<float> position, float deltaY, bool reversed = false, juce::ModifierKeys modifiers = {});

    // The button that press, dragTo and drag hold down (the left one unless changed).
    void useButton (juce::ModifierKeys::Flags buttonFlag) noexcept { button = buttonFlag; }

private:
    juce::MouseEvent makeEvent (juce::Point<float> position, juce::ModifierKeys modifiers, int clicks) const;

    juce::Component& target;
    juce::Point<float> downPosition, lastPosition;
    juce::Time downTime;
    int clickCount = 1;
    bool wasDragged = false;
    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier;
};

// Mouse input through a desktop window's peer, as the windowing system delivers it: JUCE's own dispatch
// does the hit testing, mouse-intercept rules, drags and double-click detection. Positions are in the
// top-level component's coordinates; event times advance by 40 ms per event. Like the X layer, it keeps
// JUCE's current modifier keys in step with the events (JUCE reads keyboard modifiers from there).
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& topLevelOnDesktop);

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void moveTo (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void release (juce::ModifierKeys modifiers = {});
    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void wheel (juce::Point<float> position, float deltaY, bool reversed = false);

private:
    juce::ComponentPeer& peer;
    juce::Point<float> lastPosition;
    juce::int64 time;
    bool buttonDown = false;
};

// The component that a click at a point of `root` would reach (hit tests and mouse-intercept flags
// honoured), or null.
juce::Component* componentUnder (juce::Component& root, juce::Point<int> point);

juce::ModifierKeys shift();

//==============================================================================
// Watches one parameter the way a host does: gestures and value changes.
class ParameterWatcher final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatcher (juce::AudioProcessorParameter& parameter);
    ~ParameterWatcher() override;

    int gestureBegins = 0;
    int gestureEnds = 0;
    int valueChanges = 0;
    int valueChangesOutsideGesture = 0;

    bool inGesture() const noexcept { return gestureBegins > gestureEnds; }

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool starting) override;

    juce::AudioProcessorParameter& parameter;
};
} // namespace halvane::test::editor
