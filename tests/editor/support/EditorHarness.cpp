#include "editor/support/EditorHarness.h"

#include "support/MessagePumpStep.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace halvane::test::editor
{
//==============================================================================
LiveProcessor::LiveProcessor (double sampleRate, int blockSizeToUse)
    : processor (std::make_unique<HalvaneStrellAudioProcessor>()), blockSize (blockSizeToUse), buffer (2, blockSizeToUse)
{
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

void LiveProcessor::renderBlocks (int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
        midi.clear();
    }
}

void LiveProcessor::playChord (std::initializer_list<int> notes, int blocks, int velocity)
{
    for (const auto note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);

    renderBlocks (juce::jmax (1, blocks));
}

void LiveProcessor::releaseAll (int blocks)
{
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    renderBlocks (juce::jmax (1, blocks));
}

bool LiveProcessor::renderUntilSilent (int maxBlocks)
{
    for (int b = 0; b < maxBlocks; ++b)
    {
        if (processor->getGuiOutputActivity() <= 0.0f)
            return true;

        renderBlocks (1);
    }

    return processor->getGuiOutputActivity() <= 0.0f;
}

void LiveProcessor::setParameter (const juce::String& id, float normalisedValue)
{
    auto* parameter = processor->getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalisedValue);
}

//==============================================================================
juce::File pictureFolder()
{
    const juce::File folder (HALVANE_EDITOR_PICTURE_DIR);
    folder.createDirectory();
    return folder;
}

juce::File savePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();

    juce::PNGImageFormat png;

    if (auto stream = file.createOutputStream())
        png.writeImageToStream (image, *stream);

    return file;
}

juce::Image renderComponent (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image renderWith (int width, int height, juce::Colour background, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

juce::Image renderOnBackground (juce::Component& component, juce::Colour background, float scale)
{
    return renderWith (component.getWidth(), component.getHeight(), background, scale,
                       [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

//==============================================================================
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto dr = std::abs ((int) actual.getRed() - (int) expected.getRed());
    const auto dg = std::abs ((int) actual.getGreen() - (int) expected.getGreen());
    const auto db = std::abs ((int) actual.getBlue() - (int) expected.getBlue());

    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour (" << (int) actual.getRed() << ", " << (int) actual.getGreen() << ", "
                                         << (int) actual.getBlue() << ") is not within " << tolerance << " of (" << (int) expected.getRed()
                                         << ", " << (int) expected.getGreen() << ", " << (int) expected.getBlue() << ")";
}

PixelReader::PixelReader (const juce::Image& image)
    : data (image.isValid() ? std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readOnly) : nullptr)
{}

juce::Colour PixelReader::operator() (int x, int y) const
{
    if (data == nullptr || ! juce::isPositiveAndBelow (x, data->width) || ! juce::isPositiveAndBelow (y, data->height))
        return {};

    return data->getPixelColour (x, y);
}

bool PixelReader::sameBytes (const PixelReader& a, const PixelReader& b, int y, int left, int right)
{
    const auto inside = [&] (const juce::Image::BitmapData& d)
    { return juce::isPositiveAndBelow (y, d.height) && left >= 0 && left < right && right <= d.width; };

    if (a.data == nullptr || b.data == nullptr || a.data->pixelFormat != b.data->pixelFormat || ! inside (*a.data) || ! inside (*b.data))
        return false;

    return std::memcmp (a.data->getPixelPointer (left, y), b.data->getPixelPointer (left, y),
                        (size_t) ((right - left) * a.data->pixelStride))
           == 0;
}

juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    const PixelReader pixels (image);
    area = area.getIntersection (image.getBounds());
    double r = 0, g = 0, b = 0, a = 0;
    const auto n = juce::jmax (1, area.getWidth() * area.getHeight());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            a += c.getAlpha();
        }

    return juce::Colour ((juce::uint8) juce::roundToInt (r / n), (juce::uint8) juce::roundToInt (g / n),
                         (juce::uint8) juce::roundToInt (b / n), (juce::uint8) juce::roundToInt (a / n));
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const PixelReader pixels (image);
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = pixels (x, y);
            n += (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                  && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                     ? 1
                     : 0;
        }

    return n;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int threshold)
{
    const PixelReader pixelsA (a), pixelsB (b);
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int count = 0;

    forEachPixelThatMayDiffer (pixelsA, pixelsB, area,
                               [&] (int x, int y)
                               {
                                   const auto p = pixelsA (x, y);
                                   const auto q = pixelsB (x, y);

                                   if (std::abs ((int) p.getRed() - (int) q.getRed()) > threshold
                                       || std::abs ((int) p.getGreen() - (int) q.getGreen()) > threshold
                                       || std::abs ((int) p.getBlue() - (int) q.getBlue()) > threshold)
                                       ++count;
                               });

    return count;
}

int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold)
{
    const PixelReader pixels (image);
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels (x, y).getBrightness() > threshold)
                ++count;

    return count;
}

bool imagesIdentical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const PixelReader pixelsA (a), pixelsB (b);
    bool identical = true;

    forEachPixelThatMayDiffer (pixelsA, pixelsB, a.getBounds(),
                               [&] (int x, int y) { identical = identical && pixelsA (x, y).getARGB() == pixelsB (x, y).getARGB(); });

    return identical;
}

//==============================================================================
bool displayAvailable()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0 && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

ScopedDesktopWindow::ScopedDesktopWindow (juce::Component& componentToShow, juce::Rectangle<int> bounds) : component (componentToShow)
{
    component.setBounds (bounds);
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component.setVisible (true);
}

ScopedDesktopWindow::~ScopedDesktopWindow() { component.removeFromDesktop(); }

int pumpMessages (int maxMessages)
{
    int handled = 0;

    while (handled < maxMessages && dispatchNextSystemMessage (true))
        ++handled;

    return handled;
}

//==============================================================================
void fireTimer (juce::Timer& timer, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        timer.timerCallback();
}

//==============================================================================
namespace
{
// Installed as the component's cached image only to hear about repaints; it paints as usual.
class RepaintListeningImage final : public juce::CachedComponentImage
{
public:
    RepaintListeningImage (juce::Component& c, std::shared_ptr<int> counterToUse,
                           std::shared_ptr<std::vector<juce::Rectangle<int>>> areasToUse)
        : owner (c), counter (std::move (counterToUse)), areas (std::move (areasToUse))
    {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        ++*counter;
        areas->push_back (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++*counter;
        areas->push_back (area);
        return true;
    }
    void releaseResources() override {}

private:
    juce::Component& owner;
    std::shared_ptr<int> counter;
    std::shared_ptr<std::vector<juce::Rectangle<int>>> areas;
};
} // namespace

RepaintCounter::RepaintCounter (juce::Component& c)
    : component (c), counter (std::make_shared<int> (0)), areas (std::make_shared<std::vector<juce::Rectangle<int>>>())
{
    jassert (component.isVisible() && ! component.getLocalBounds().isEmpty());
    component.setCachedComponentImage (new RepaintListeningImage (component, counter, areas));
    reset(); // installing it repaints once
}

RepaintCounter::~RepaintCounter() { component.setCachedComponentImage (nullptr); }

//==============================================================================
MouseDriver::MouseDriver (juce::Component& targetToUse) : target (targetToUse) {}

juce::MouseEvent MouseDriver::makeEvent (juce::Point<float> position, juce::ModifierKeys modifiers, int clicks) const
{
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time::getCurrentTime(), downPosition, downTime, clicks, wasDragged);
}

void MouseDriver::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    downPosition = lastPosition = position;
    downTime = juce::Time::getCurrentTime();
    wasDragged = false;
    target.mouseDown (makeEvent (position, modifiers.withFlags (button), clickCount));
}

void MouseDriver::dragTo (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    lastPosition = position;
    wasDragged = wasDragged || position.getDistanceFrom (downPosition) > 2.0f;
    target.mouseDrag (makeEvent (position, modifiers.withFlags (button), clickCount));
}

void MouseDriver::release (juce::ModifierKeys modifiers)
{
    target.mouseUp (makeEvent (lastPosition, modifiers.withoutMouseButtons(), clickCount));
}

void MouseDriver::drag (juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys modifiers)
{
    clickCount = 1;
    press (from, modifiers);

    for (int i = 1; i <= steps; ++i)
        dragTo (from + (to - from) * ((float) i / (float) steps), modifiers);

    release (modifiers);
}

void MouseDriver::doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    clickCount = 1;
    press (position, modifiers);
    release (modifiers);

    clickCount = 2;
    press (position, modifiers);
    release (modifiers);
    target.mouseDoubleClick (makeEvent (position, modifiers.withoutMouseButtons(), 2));
    clickCount = 1;
}

void MouseDriver::wheel (juce::Point<float> position, float deltaY, bool reversed, juce::ModifierKeys modifiers)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;

    downPosition = lastPosition = position;
    target.mouseWheelMove (makeEvent (position, modifiers, 0), details);
}

PeerMouse::PeerMouse (juce::Component& topLevel) : peer (*topLevel.getPeer()), time (juce::Time::currentTimeMillis()) {}

void PeerMouse::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    moveTo (position, modifiers);
    buttonDown = true;
    juce::ModifierKeys::currentModifiers = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::currentModifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 40);
}

void PeerMouse::moveTo (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    lastPosition = position;
    juce::ModifierKeys::currentModifiers = buttonDown ? modifiers.withFlags (juce::ModifierKeys::leftButtonModifier) : modifiers;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::currentModifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 40);
}

void PeerMouse::release (juce::ModifierKeys modifiers)
{
    buttonDown = false;
    juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, lastPosition, juce::ModifierKeys::currentModifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 40);
    juce::ModifierKeys::currentModifiers = {};
}

void PeerMouse::click (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    press (position, modifiers);
    release (modifiers);
}

void PeerMouse::wheel (juce::Point<float> position, float deltaY, bool reversed)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;

    moveTo (position);
    peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time += 40, details);
}

juce::Component* componentUnder (juce::Component& root, juce::Point<int> point) { return root.getComponentAt (point); }

juce::ModifierKeys shift() { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); }

//==============================================================================
ParameterWatcher::ParameterWatcher (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }

ParameterWatcher::~ParameterWatcher() { parameter.removeListener (this); }

void ParameterWatcher::parameterValueChanged (int, float)
{
    ++valueChanges;

    if (! inGesture())
        ++valueChangesOutsideGesture;
}

void ParameterWatcher::parameterGestureChanged (int, bool starting)
{
    if (starting)
        ++gestureBegins;
    else
        ++gestureEnds;
}
} // namespace halvane::test::editor
