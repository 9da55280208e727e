#pragma once

// Pictures of what does not move, kept between paints. A StillLayer holds one image of a painting
// function's output, made in device pixels for the transform it is drawn under and for a key that folds in
// every value the picture depends on. While neither changes, a paint copies the image instead of drawing
// again; the moving parts are then drawn over it as before.
//
//   StillLayer body;                                   // a member of the component
//   const auto key = StillKey().add (getWidth()).add (accent).add (isEnabled()).get();
//   body.draw (g, bodyArea, key, [&] (juce::Graphics& s) { paintBody (s); });
//   paintArc (g);                                      // what moves, directly
//
// The image is made for the whole area whatever the clip, in the device transform's exact scale and
// sub-pixel offset, and copied back one image pixel to one device pixel with no resampling, so it gives
// the pixels of drawing directly (compositing a transparent picture rounds by a level or two at most). The
// painting function must draw nothing outside the area. Contexts other than JUCE's software renderer, and
// transforms that rotate or shear, are drawn directly.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <mutex>
#include <optional>

namespace halvane::editor
{
// Everything a still picture depends on, folded into one 64-bit number (FNV-1a over the values' bits).
class StillKey
{
public:
    StillKey& add (std::uint64_t value) noexcept;
    StillKey& add (int value) noexcept { return add ((std::uint64_t) (std::uint32_t) value); }
    StillKey& add (bool value) noexcept { return add ((std::uint64_t) (value ? 1 : 0)); }
    StillKey& add (float value) noexcept;
    StillKey& add (double value) noexcept;
    StillKey& add (juce::Colour colour) noexcept { return add ((std::uint64_t) colour.getARGB()); }
    StillKey& add (const juce::String& text) noexcept;
    StillKey& add (juce::Rectangle<int> area) noexcept;
    StillKey& add (juce::Rectangle<float> area) noexcept;

    std::uint64_t get() const noexcept { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

class StillLayer
{
public:
    enum class Opacity
    {
        // Drawn over what lies below: the usual case.
        transparent,
        // Covers every pixel of its area with opaque paint (a window background): kept without an alpha
        // channel and not cleared before it is made again, which makes it cheaper.
        opaque,
        // As opaque, but kept in the format of the image it is drawn into, so that a copy onto an ARGB
        // target is a plain copy of words rather than a widening of three-byte pixels (the whole window).
        opaqueAsTarget
    };

    explicit StillLayer (Opacity opacityToUse = Opacity::transparent) noexcept : opacity (opacityToUse) {}

    // Draws paintStill's picture of `area` (in g's current coordinates) through the kept image, making it
    // first when the key, the area or the device scale or sub-pixel offset changed. Below an opacity of 1
    // the picture is laid over what is already there at that opacity (two pictures faded into each other).
    template <typename PaintFunction>
    void draw (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, PaintFunction&& paintStill, float opacityToDraw = 1.0f)
    {
        if (! place (g, area, key))
        {
            const std::lock_guard<std::recursive_mutex> oneAtATime (pictureMaking());

            if (opacityToDraw < 1.0f)
            {
                g.beginTransparencyLayer (opacityToDraw);
                paintStill (g);
                g.endTransparencyLayer();
            }
            else
            {
                paintStill (g);
            }

            return;
        }

        if (! isCurrent())
        {
            const std::lock_guard<std::recursive_mutex> oneAtATime (pictureMaking());
            auto context = beginRemake();
            paintStill (*context);
            finishRemake();
        }

        copyTo (g, opacityToDraw);
    }

    // A layer shared by every control whose still part is one and the same picture wherever it sits (a
    // knob's body at one size): kept for the process, one per key and device scale and sub-pixel
    // placement. Draw through it as through a member: StillLayer::shared (g, area, key).draw (g, area, key, ...).
    static StillLayer& shared (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key);

    // Held while a picture is made (or drawn in its place): visuals drawn on several threads at once
    // (VisualWorkers) make theirs one at a time, as making one may draw text, whose typefaces load glyphs
    // without a lock. Hold it too around the whole use of a layer several threads share (shared() and
    // its draw), as placing a picture writes to the layer.
    static std::recursive_mutex& pictureMaking() noexcept;

    // While draw() is making the picture: its image and the transform from the painter's coordinates to
    // the image's pixels, for a painter that writes pixels itself; null at any other time.
    juce::Image* imageBeingMade (juce::AffineTransform& toPixels) noexcept;

    // The picture being made while its painting function runs: the image, the transform from the painting's
    // coordinates to its pixels and the context the function was given, for painting that writes pixels
    // itself. Null while nothing is made (drawing directly, or copying a kept picture).
    struct Canvas
    {
        juce::Image image;
        juce::AffineTransform transform;
        const juce::Graphics* context = nullptr;
    };

    static const Canvas* canvasBeingMade() noexcept;

    // Sets what canvasBeingMade returns (a context painting straight into its own opaque target) and
    // returns what it returned before, to be set back.
    static const Canvas* exchangeCanvas (const Canvas* canvas) noexcept;

    // Drops the image, for a component that is hidden for a while; the next draw makes it again.
    void release() noexcept;

    bool holdsImage() const noexcept { return image.isValid(); }
    const juce::Image& heldImage() const noexcept { return image; }

    // Counts forgetAll calls: a picture made in another generation is made again.
    static int generation() noexcept;

    // How often this picture was made, and how many pictures all layers made: tests check they are kept.
    int getRemakeCount() const noexcept { return remakes; }
    static int getTotalRemakeCount() noexcept;

    // Every layer makes its picture again on its next draw, shared ones too, as in the first window a
    // process opens (benchmarks of first paints).
    static void forgetAll() noexcept;

    // As forgetAll, but the shared layers keep their pictures: a window opened again in a session, or a
    // page shown for the first time after others (benchmarks).
    static void forgetAllButShared() noexcept;

    // Drops the shared layers. Their store is emptied whole once it grows past a limit, so a test that
    // counts remakes starts from an empty store, whatever ran before it in the process.
    static void forgetShared();

    // Tests only: with the bypass on, every layer draws directly, as without kept pictures.
    static void setBypassed (bool shouldBypass) noexcept;
    static bool isBypassed() noexcept;

    // From g's coordinates to the pixels of the image it draws into, when that is JUCE's software renderer
    // and the transform only scales and moves; otherwise nothing.
    static std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g);

    struct ScopedBypass
    {
        explicit ScopedBypass (bool bypass = true) noexcept : previous (isBypassed()) { setBypassed (bypass); }
        ~ScopedBypass() { setBypassed (previous); }
        ScopedBypass (const ScopedBypass&) = delete;
        ScopedBypass& operator= (const ScopedBypass&) = delete;

    private:
        bool previous;
    };

    // Tests only: kept pictures are copied through JUCE's image drawing, not written straight into the
    // target's pixels (the two give the same pixels).
    struct ScopedCopyThroughJuce
    {
        ScopedCopyThroughJuce() noexcept;
        ~ScopedCopyThroughJuce();
        ScopedCopyThroughJuce (const ScopedCopyThroughJuce&) = delete;
        ScopedCopyThroughJuce& operator= (const ScopedCopyThroughJuce&) = delete;

    private:
        bool previous;
    };

private:
    // What the image was made for: the device transform up to whole pixels, the device area and the key.
    struct Placement
    {
        float scaleX = 0.0f, shearX = 0.0f, offsetX = 0.0f, shearY = 0.0f, scaleY = 0.0f, offsetY = 0.0f;
        juce::Rectangle<int> deviceArea;
        std::uint64_t key = 0;
        int generation = 0;

        bool sameSubPixelPicture (const Placement& other) const noexcept;
    };

    static bool locate (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, Placement& placement,
                        juce::AffineTransform& transform);
    bool place (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key);
    bool isCurrent() const noexcept;
    std::unique_ptr<juce::Graphics> beginRemake();
    void finishRemake() noexcept;
    void copyTo (juce::Graphics& g, float opacityToDraw) const;
    bool writeStraightInto (juce::Graphics& g) const;

    Opacity opacity;
    juce::Image::PixelFormat targetFormat = juce::Image::RGB;
    juce::Image image;
    Canvas canvas;
    const Canvas* outerCanvas = nullptr;
    Placement made, wanted;
    juce::AffineTransform deviceTransform;
    int remakes = 0;
    bool making = false;
    bool isShared = false;
};
} // namespace halvane::editor
