#include "editor/render/StillLayer.h"

#include "editor/render/SoftwareTarget.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace halvane::editor
{
namespace
{
std::atomic<bool> bypassed { false };
std::atomic<int> currentGeneration { 1 };
// Bumped by forgetAll only: the shared layers' pictures outlive forgetAllButShared.
std::atomic<int> sharedGeneration { 1 };
std::atomic<int> totalRemakes { 0 };
std::atomic<bool> copyThroughJuce { false };

// A picture made inside another's painting stacks. Per thread: a page's moving visuals may be drawn on
// worker threads at once (VisualWorkers), each into its own canvas.
thread_local const StillLayer::Canvas* currentCanvas = nullptr;

// Larger areas are drawn directly rather than kept (64 MB of pixels).
constexpr int maximumPixels = 4096 * 4096;

template <typename Value>
std::uint64_t bitsOf (Value value) noexcept
{
    static_assert (sizeof (Value) <= sizeof (std::uint64_t));
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (Value));
    return bits;
}
} // namespace

//==============================================================================
StillKey& StillKey::add (std::uint64_t value) noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }

    return *this;
}

StillKey& StillKey::add (float value) noexcept { return add (bitsOf (value)); }

StillKey& StillKey::add (double value) noexcept { return add (bitsOf (value)); }

StillKey& StillKey::add (const juce::String& text) noexcept
{
    add ((std::uint64_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        add ((std::uint64_t) p.getAndAdvance());

    return *this;
}

StillKey& StillKey::add (juce::Rectangle<int> area) noexcept
{
    return add (area.getX()).add (area.getY()).add (area.getWidth()).add (area.getHeight());
}

StillKey& StillKey::add (juce::Rectangle<float> area) noexcept
{
    return add (area.getX()).add (area.getY()).add (area.getWidth()).add (area.getHeight());
}

//==============================================================================
void StillLayer::forgetAll() noexcept
{
    ++currentGeneration;
    ++sharedGeneration;
}

void StillLayer::forgetAllButShared() noexcept { ++currentGeneration; }

int StillLayer::getTotalRemakeCount() noexcept { return totalRemakes; }

const StillLayer::Canvas* StillLayer::canvasBeingMade() noexcept { return currentCanvas; }

const StillLayer::Canvas* StillLayer::exchangeCanvas (const Canvas* canvas) noexcept { return std::exchange (currentCanvas, canvas); }

int StillLayer::generation() noexcept { return currentGeneration; }

void StillLayer::setBypassed (bool shouldBypass) noexcept { bypassed = shouldBypass; }

bool StillLayer::isBypassed() noexcept { return bypassed; }

void StillLayer::release() noexcept
{
    image = {};
    made = {};
}

std::optional<juce::AffineTransform> StillLayer::deviceTransformOf (juce::Graphics& g)
{
    // JUCE has no getter for a context's transform; its software renderer keeps it in its current state.
    const auto* state = softwaretarget::Access::stateOf (g);

    if (state == nullptr)
        return {};

    const auto t = state->transform.getTransform();

    // Only scales and moves keep image pixels on device pixels.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || ! (t.mat00 > 0.0f) || ! (t.mat11 > 0.0f))
        return {};

    return t;
}

bool StillLayer::Placement::sameSubPixelPicture (const Placement& other) const noexcept
{
    // Whole-pixel moves keep the picture; only the position it is copied to changes. A thousandth of a
    // pixel is no change (the same place reached by other sums, as controls alike sharing a picture do).
    const auto near = [] (float a, float b) { return std::abs (a - b) < 0.001f; };

    return near (scaleX, other.scaleX) && shearX == other.shearX && near (offsetX, other.offsetX) && shearY == other.shearY
           && near (scaleY, other.scaleY) && near (offsetY, other.offsetY) && deviceArea.getWidth() == other.deviceArea.getWidth()
           && deviceArea.getHeight() == other.deviceArea.getHeight() && key == other.key && generation == other.generation;
}

bool StillLayer::locate (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, Placement& placement,
                         juce::AffineTransform& transform)
{
    if (bypassed)
        return false;

    const auto toDevice = deviceTransformOf (g);

    if (! toDevice)
        return false;

    const auto t = *toDevice;
    const auto device = area.transformedBy (t);
    const auto left = (int) std::floor (device.getX());
    const auto top = (int) std::floor (device.getY());
    const auto width = (int) std::ceil (device.getRight()) - left;
    const auto height = (int) std::ceil (device.getBottom()) - top;

    if (width <= 0 || height <= 0 || (juce::int64) width * height > maximumPixels)
        return false;

    placement.scaleX = t.mat00;
    placement.shearX = t.mat01;
    placement.offsetX = t.mat02 - (float) left;
    placement.shearY = t.mat10;
    placement.scaleY = t.mat11;
    placement.offsetY = t.mat12 - (float) top;
    placement.deviceArea = { left, top, width, height };
    placement.key = key;
    placement.generation = currentGeneration;
    transform = t;
    return true;
}

bool StillLayer::place (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key)
{
    if (! locate (g, area, key, wanted, deviceTransform))
        return false;

    if (isShared)
        wanted.generation = sharedGeneration;

    if (opacity == Opacity::opaqueAsTarget)
        if (const auto* state = softwaretarget::Access::stateOf (g); state != nullptr)
            targetFormat = state->image.getFormat() == juce::Image::ARGB ? juce::Image::ARGB : juce::Image::RGB;

    return true;
}

namespace
{
std::unordered_map<std::uint64_t, std::unique_ptr<StillLayer>>& sharedLayers()
{
    static std::unordered_map<std::uint64_t, std::unique_ptr<StillLayer>> layers;
    return layers;
}
} // namespace

void StillLayer::forgetShared() { sharedLayers().clear(); }

std::recursive_mutex& StillLayer::pictureMaking() noexcept
{
    static std::recursive_mutex making;
    return making;
}

StillLayer& StillLayer::shared (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key)
{
    auto& layers = sharedLayers();
    static StillLayer unplaced;

    Placement placement;
    juce::AffineTransform transform;

    if (! locate (g, area, key, placement, transform))
        return unplaced;

    // A few dozen serve a window; many more mean sizes long gone.
    if (layers.size() > 256)
        layers.clear();

    const auto subPixel = [] (float v) { return (int) std::lround (v * 1024.0f); };
    const auto slot = StillKey()
                          .add (key)
                          .add (subPixel (placement.scaleX))
                          .add (subPixel (placement.scaleY))
                          .add (subPixel (placement.offsetX))
                          .add (subPixel (placement.offsetY))
                          .add (placement.deviceArea.getWidth())
                          .add (placement.deviceArea.getHeight())
                          .get();

    auto& layer = layers[slot];

    if (layer == nullptr)
    {
        layer = std::make_unique<StillLayer>();
        layer->isShared = true;
    }

    return *layer;
}

bool StillLayer::isCurrent() const noexcept { return image.isValid() && made.sameSubPixelPicture (wanted); }

std::unique_ptr<juce::Graphics> StillLayer::beginRemake()
{
    const auto format = opacity == Opacity::transparent ? juce::Image::ARGB : opacity == Opacity::opaque ? juce::Image::RGB : targetFormat;
    const auto width = wanted.deviceArea.getWidth();
    const auto height = wanted.deviceArea.getHeight();

    // An opaque picture covers every pixel itself: no need to clear it first.
    const auto clear = opacity == Opacity::transparent;

    if (image.isValid() && image.getWidth() == width && image.getHeight() == height && image.getFormat() == format)
    {
        // Cleared row by row: Image::clear builds a whole rendering context for it.
        if (clear)
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < pixels.height; ++y)
                std::memset (pixels.getLinePointer (y), 0, (size_t) pixels.width * (size_t) pixels.pixelStride);
        }
    }
    else
    {
        image = juce::Image (format, width, height, clear, juce::SoftwareImageType());
    }

    const juce::AffineTransform transform { wanted.scaleX, wanted.shearX, wanted.offsetX, wanted.shearY, wanted.scaleY, wanted.offsetY };
    auto context = std::make_unique<juce::Graphics> (image);
    making = true;
    context->addTransform (transform);

    canvas = { image, transform, context.get() };
    outerCanvas = currentCanvas;
    currentCanvas = &canvas;
    return context;
}

juce::Image* StillLayer::imageBeingMade (juce::AffineTransform& toPixels) noexcept
{
    if (! making)
        return nullptr;

    toPixels = { wanted.scaleX, wanted.shearX, wanted.offsetX, wanted.shearY, wanted.scaleY, wanted.offsetY };
    return &image;
}

void StillLayer::finishRemake() noexcept
{
    making = false;
    currentCanvas = outerCanvas;
    canvas = {};

    made = wanted;
    ++remakes;
    ++totalRemakes;
}

StillLayer::ScopedCopyThroughJuce::ScopedCopyThroughJuce() noexcept : previous (copyThroughJuce.exchange (true)) {}

StillLayer::ScopedCopyThroughJuce::~ScopedCopyThroughJuce() { copyThroughJuce = previous; }

namespace
{
const auto words = [] (auto* bytes) { return reinterpret_cast<std::uint32_t*> (static_cast<void*> (bytes)); };
const auto constWords = [] (const auto* bytes) { return reinterpret_cast<const std::uint32_t*> (static_cast<const void*> (bytes)); };

// One row of a kept picture onto the target at full opacity, as JUCE's image fill does it: opaque pixels
// replace what is there, others are blended over it. An opaque picture's pixels all replace it.
template <typename Dest, typename Source, bool opaque>
void copyRow (juce::uint8* dest, const juce::uint8* source, int width) noexcept
{
    if constexpr (std::is_same_v<Dest, Source> && std::is_same_v<Source, juce::PixelRGB>)
    {
        std::memcpy (dest, source, (size_t) width * sizeof (Source));
    }
    else if constexpr (std::is_same_v<Dest, Source> && std::is_same_v<Source, juce::PixelARGB> && opaque)
    {
        // Made opaque again: an edge the painting covered only in part keeps the colour it was given.
        const auto alpha = _mm_set1_epi32 ((int) 0xff000000u);
        int i = 0;

        for (; i + 4 <= width; i += 4)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + 4 * i),
                              _mm_or_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + 4 * i)), alpha));

        for (; i < width; ++i)
            words (dest)[i] = constWords (source)[i] | 0xff000000u;
    }
    else if constexpr (std::is_same_v<Source, juce::PixelARGB> && ! opaque)
    {
        softwaretarget::blendPictureRow<Dest> (dest, source, width);
    }
    else if constexpr (std::is_same_v<Dest, juce::PixelARGB> && juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2
                       && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexA == 3)
    {
        // An opaque pixel replaces what is there: its three bytes read as a word, made opaque. The last
        // is read alone, so nothing past the row is touched.
        auto* out = words (dest);

        for (int i = 0; i < width - 1; ++i)
        {
            std::uint32_t word;
            std::memcpy (&word, source + 3 * i, sizeof (word));
            out[i] = word | 0xff000000u;
        }

        if (width > 0)
            out[width - 1] = 0xff000000u | ((std::uint32_t) source[3 * width - 1] << 16) | ((std::uint32_t) source[3 * width - 2] << 8)
                             | (std::uint32_t) source[3 * width - 3];
    }
    else if constexpr (std::is_same_v<Dest, juce::PixelRGB> && std::is_same_v<Source, juce::PixelARGB> && opaque)
    {
        auto* d = reinterpret_cast<Dest*> (dest);
        const auto* s = reinterpret_cast<const Source*> (source);

        for (int i = 0; i < width; ++i)
            d[i].set (s[i]);
    }
    else if constexpr (std::is_same_v<Dest, juce::PixelRGB> && std::is_same_v<Source, juce::PixelARGB>)
    {
        softwaretarget::blendRowOver<juce::PixelRGB> (dest, constWords (source), width);
    }
    else
    {
        auto* d = reinterpret_cast<Dest*> (dest);
        const auto* s = reinterpret_cast<const Source*> (source);

        for (int i = 0; i < width; ++i)
            d[i].blend (s[i]);
    }
}

// Copies larger than this (more than most processors' last cache holds) are stored past the caches.
constexpr std::int64_t streamingCopyBytes = 8 * 1024 * 1024;

// An opaque four-byte row made opaque again, stored past the caches: for a copy larger than they hold,
// whose target lines would otherwise be read in only to be overwritten.
void copyOpaqueRowStreaming (juce::uint8* dest, const juce::uint8* source, int width) noexcept
{
    // Up to the first 16-byte boundary, and the last few, as any other row.
    const auto head = juce::jmin (width, (int) ((16 - (reinterpret_cast<std::uintptr_t> (dest) & 15)) & 15) / 4);
    copyRow<juce::PixelARGB, juce::PixelARGB, true> (dest, source, head);

    const auto alpha = _mm_set1_epi32 ((int) 0xff000000u);
    auto i = head;

    for (; i + 4 <= width; i += 4)
        _mm_stream_si128 (reinterpret_cast<__m128i*> (dest + 4 * i),
                          _mm_or_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + 4 * i)), alpha));

    copyRow<juce::PixelARGB, juce::PixelARGB, true> (dest + 4 * i, source + 4 * i, width - i);
}

template <typename Dest, typename Source, bool opaque = false>
void copyRows (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& source, juce::Rectangle<int> part,
               juce::Point<int> sourceOrigin) noexcept
{
    if constexpr (std::is_same_v<Dest, Source> && std::is_same_v<Source, juce::PixelARGB> && opaque)
    {
        if ((std::int64_t) part.getWidth() * part.getHeight() * 4 > streamingCopyBytes)
        {
            for (int y = part.getY(); y < part.getBottom(); ++y)
                copyOpaqueRowStreaming (dest.getPixelPointer (part.getX(), y),
                                        source.getPixelPointer (part.getX() - sourceOrigin.x, y - sourceOrigin.y), part.getWidth());

            _mm_sfence();
            return;
        }
    }

    for (int y = part.getY(); y < part.getBottom(); ++y)
        copyRow<Dest, Source, opaque> (dest.getPixelPointer (part.getX(), y),
                                       source.getPixelPointer (part.getX() - sourceOrigin.x, y - sourceOrigin.y), part.getWidth());
}
} // namespace

// The picture lies on whole device pixels: where the clip is a list of rectangles its pixels are written
// into the target row by row, without the renderer's edge table and per-pixel dispatch.
bool StillLayer::writeStraightInto (juce::Graphics& g) const
{
    const auto* state = softwaretarget::Access::stateOf (g);

    if (state == nullptr || ! state->image.isValid())
        return false;

    const auto* clip = softwaretarget::Access::clipRectangles (*state);
    auto target = state->image;
    const auto destFormat = target.getFormat();
    const auto sourceFormat = image.getFormat();
    const auto supported = [] (juce::Image::PixelFormat f) { return f == juce::Image::RGB || f == juce::Image::ARGB; };

    if (clip == nullptr || ! supported (destFormat) || ! supported (sourceFormat))
        return false;

    const juce::Image::BitmapData dest (target, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto strideOf = [] (juce::Image::PixelFormat f) { return f == juce::Image::RGB ? 3 : 4; };

    if (dest.pixelStride != strideOf (destFormat) || source.pixelStride != strideOf (sourceFormat))
        return false;

    const auto area = wanted.deviceArea;
    const auto origin = area.getPosition();

    for (const auto& r : *clip)
    {
        const auto part = r.getIntersection (area).getIntersection ({ dest.width, dest.height });

        if (part.isEmpty())
            continue;

        if (destFormat == juce::Image::RGB)
        {
            if (sourceFormat == juce::Image::RGB)
                copyRows<juce::PixelRGB, juce::PixelRGB> (dest, source, part, origin);
            else if (opacity == Opacity::transparent)
                copyRows<juce::PixelRGB, juce::PixelARGB> (dest, source, part, origin);
            else
                copyRows<juce::PixelRGB, juce::PixelARGB, true> (dest, source, part, origin);
        }
        else
        {
            if (sourceFormat == juce::Image::RGB)
                copyRows<juce::PixelARGB, juce::PixelRGB> (dest, source, part, origin);
            else if (opacity == Opacity::transparent)
                copyRows<juce::PixelARGB, juce::PixelARGB> (dest, source, part, origin);
            else
                copyRows<juce::PixelARGB, juce::PixelARGB, true> (dest, source, part, origin);
        }
    }

    return true;
}

void StillLayer::copyTo (juce::Graphics& g, float opacityToDraw) const
{
    if (opacityToDraw >= 1.0f && ! copyThroughJuce && writeStraightInto (g))
        return;

    // Back through the device transform to whole device pixels: JUCE then copies the pixels one to one.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacityToDraw));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) wanted.deviceArea.getX(), (float) wanted.deviceArea.getY())
                                       .followedBy (deviceTransform.inverted()));
}
} // namespace halvane::editor
