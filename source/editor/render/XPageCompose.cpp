#include "editor/render/XPageCompose.h"

#include "editor/render/SoftwareTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace halvane::editor::xpage::compose
{
namespace
{
using State = softwaretarget::Access::State;

// The device pixels a StillLayer's picture of area covers under transform t: out to whole pixels.
juce::Rectangle<int> placedPixels (juce::Rectangle<float> area, const juce::AffineTransform& t) noexcept
{
    const auto device = area.transformedBy (t);
    const auto left = (int) std::floor (device.getX());
    const auto top = (int) std::floor (device.getY());
    return { left, top, (int) std::ceil (device.getRight()) - left, (int) std::ceil (device.getBottom()) - top };
}

bool scalesAndMoves (const juce::AffineTransform& t) noexcept
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}

// What g draws into, when it can be written row by row: JUCE's software renderer on an RGB or ARGB image,
// with a clip of rectangles and a transform that only scales and moves.
struct Target
{
    const State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;

    explicit Target (juce::Graphics& g)
    {
        state = softwaretarget::Access::stateOf (g);

        if (state == nullptr || ! state->image.isValid() || ! scalesAndMoves (state->transform.getTransform()))
        {
            state = nullptr;
            return;
        }

        const auto format = state->image.getFormat();
        clip = format == juce::Image::RGB || format == juce::Image::ARGB ? softwaretarget::Access::clipRectangles (*state) : nullptr;

        if (clip == nullptr)
            state = nullptr;
    }

    bool isValid() const noexcept { return state != nullptr; }
    juce::AffineTransform transform() const noexcept { return state->transform.getTransform(); }
};

// The clip's spans on row y within [left, right), in order, touching ones joined: the runs JUCE's edge table
// gives for a picture under that clip.
void spansOnRow (const juce::RectangleList<int>& clip, int y, int left, int right, std::vector<juce::Range<int>>& spans)
{
    spans.clear();

    for (const auto& r : clip)
        if (r.getY() <= y && y < r.getBottom())
        {
            const auto start = std::max (r.getX(), left);
            const auto end = std::min (r.getRight(), right);

            if (start < end)
                spans.push_back ({ start, end });
        }

    std::sort (spans.begin(), spans.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });
    size_t joined = 0;

    for (size_t i = 0; i < spans.size(); ++i)
    {
        if (joined > 0 && spans[joined - 1].getEnd() >= spans[i].getStart())
            spans[joined - 1] = spans[joined - 1].getUnionWith (spans[i]);
        else
            spans[joined++] = spans[i];
    }

    spans.resize (joined);
}

const std::uint32_t* wordsAt (const juce::uint8* bytes) noexcept
{
    return reinterpret_cast<const std::uint32_t*> (static_cast<const void*> (bytes));
}

// One run of an ARGB picture blended at an opacity, as JUCE's image fill blends a run its edge table covers
// whole: the first pixel with the opacity's alpha + 1, the rest with the alpha.
template <typename Dest>
void blendRun (juce::uint8* dest, const juce::uint8* source, int width, std::uint32_t alpha) noexcept
{
    const auto blendAt = [] (juce::uint8* d, const juce::uint8* s, int count, std::uint32_t extra)
    {
        if constexpr (std::is_same_v<Dest, juce::PixelARGB>)
        {
            if (extra < 0xfe)
                softwaretarget::blendRowAt (d, s, count, extra);
            else
                softwaretarget::blendRowOver<juce::PixelARGB> (d, wordsAt (s), count);
        }
        else
        {
            auto* out = reinterpret_cast<Dest*> (d);
            const auto* in = reinterpret_cast<const juce::PixelARGB*> (s);

            for (int i = 0; i < count; ++i)
            {
                if (extra < 0xfe)
                    out[i].blend (in[i], extra);
                else
                    out[i].blend (in[i]);
            }
        }
    };

    if (width <= 0)
        return;

    // JUCE blends a run's first pixel at alpha + 1 however near opaque; the rest plainly from 254 up.
    reinterpret_cast<Dest*> (dest)->blend (*reinterpret_cast<const juce::PixelARGB*> (source), alpha + 1);

    if (width > 1)
        blendAt (dest + sizeof (Dest), source + sizeof (juce::PixelARGB), width - 1, (255u * (alpha + 1)) >> 8);
}

// The alpha JUCE gives a context's opacity.
std::uint32_t alphaOf (float opacity) noexcept
{
    return (std::uint32_t) juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)).getAlpha();
}
// A rectangle of another image's pixels, seen as an image of its own: a context made for it draws from
// its own origin (a clipped image's context would draw through the whole image's). The pixels are found
// once, when it is made: a context drawing into them on another thread (VisualWorkers) never reaches the
// whole image's pixel data, which tells its listeners of every write through an unlocked list.
class AreaPixels : public juce::ImagePixelData
{
public:
    AreaPixels (const juce::Image& imageToUse, juce::Rectangle<int> areaToUse)
        : juce::ImagePixelData (imageToUse.getFormat(), areaToUse.getWidth(), areaToUse.getHeight()), image (imageToUse), area (areaToUse),
          pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readWrite)
    {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& data, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        data.data = pixels.getPixelPointer (x, y);
        data.size = pixels.size - (size_t) (data.data - pixels.data);
        data.pixelFormat = pixels.pixelFormat;
        data.lineStride = pixels.lineStride;
        data.pixelStride = pixels.pixelStride;
    }

    juce::ImagePixelData::Ptr clone() override { return image.getClippedImage (area).createCopy().getPixelData(); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    juce::Image image;
    juce::Rectangle<int> area;
    const juce::Image::BitmapData pixels;
};
} // namespace

//==============================================================================
StraightCanvas::StraightCanvas (juce::Graphics& g, juce::Rectangle<float> area, Install install)
{
    const Target target (g);

    if (! target.isValid() || StillLayer::isBypassed())
        return;

    const auto t = target.transform();
    const auto pixels = placedPixels (area, t);

    if (pixels.isEmpty() || ! target.state->image.getBounds().contains (pixels) || ! target.clip->containsRectangle (pixels))
        return;

    // The area's pixels as an image of their own, painted under the transform its picture would be made
    // with: nothing lands outside the area, and every edge and glyph falls as in the picture.
    const juce::Image pixelsOfArea (new AreaPixels (target.state->image, pixels));
    const auto toPixels = t.translated ((float) -pixels.getX(), (float) -pixels.getY());
    context = std::make_unique<juce::Graphics> (pixelsOfArea);
    context->addTransform ({ t.mat00, t.mat01, t.mat02 - (float) pixels.getX(), t.mat10, t.mat11, t.mat12 - (float) pixels.getY() });
    canvas = { pixelsOfArea, toPixels, context.get() };
    active = true;

    if (install == Install::now)
    {
        outer = StillLayer::exchangeCanvas (&canvas);
        installed = true;
    }
}

StraightCanvas::~StraightCanvas()
{
    if (installed)
        StillLayer::exchangeCanvas (outer);
}

StraightCanvas::Use::Use (const StraightCanvas& straight) noexcept : outer (StillLayer::exchangeCanvas (&straight.canvas)) {}

StraightCanvas::Use::~Use() { StillLayer::exchangeCanvas (outer); }

bool layOver (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, float opacity)
{
    const Target target (g);

    if (! target.isValid() || picture.getFormat() != juce::Image::ARGB)
        return false;

    const auto placed = placedPixels (area, target.transform());

    if (placed.getWidth() != picture.getWidth() || placed.getHeight() != picture.getHeight())
        return false;

    const auto alpha = alphaOf (opacity);
    const auto& image = target.state->image;
    const auto pixels = placed.getIntersection (target.clip->getBounds()).getIntersection (image.getBounds());

    if (alpha == 0 || pixels.isEmpty())
        return true;

    const juce::Image::BitmapData out (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData in (picture, juce::Image::BitmapData::readOnly);
    const auto argb = image.getFormat() == juce::Image::ARGB;
    std::vector<juce::Range<int>> spans;

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
    {
        spansOnRow (*target.clip, y, pixels.getX(), pixels.getRight(), spans);

        for (const auto span : spans)
        {
            auto* d = out.getPixelPointer (span.getStart(), y);
            const auto* s = in.getPixelPointer (span.getStart() - placed.getX(), y - placed.getY());

            if (argb)
                blendRun<juce::PixelARGB> (d, s, span.getLength(), alpha);
            else
                blendRun<juce::PixelRGB> (d, s, span.getLength(), alpha);
        }
    }

    return true;
}

namespace
{
// Two opaque ARGB rows faded into an ARGB row: every byte alike, made opaque.
void fadeOpaqueWords (juce::uint8* out, const juce::uint8* from, const juce::uint8* to, int width, std::uint32_t extra,
                      std::uint32_t rest) noexcept
{
    softwaretarget::fadeBytes (out, from, to, 4 * width, extra, rest);

    for (int i = 0; i < width; ++i)
        out[4 * i + juce::PixelARGB::indexA] = 255;
}
} // namespace

bool fade (juce::Graphics& g, const juce::Image& from, const juce::Image& to, juce::Rectangle<float> area, float amount)
{
    const Target target (g);

    const auto sourceFormat = from.getFormat();

    if (! target.isValid() || target.state->image.getFormat() != juce::Image::ARGB
        || (sourceFormat != juce::Image::RGB && sourceFormat != juce::Image::ARGB) || to.getFormat() != sourceFormat
        || from.getBounds() != to.getBounds())
        return false;

    const auto placed = placedPixels (area, target.transform());

    if (placed.getWidth() != from.getWidth() || placed.getHeight() != from.getHeight())
        return false;

    // Channels in the same byte order in both formats, alpha last.
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2 && juce::PixelARGB::indexB == 0
                   && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexA == 3);

    // As JUCE lays an opaque picture over at an opacity: the source scaled by alpha + 1, the destination by
    // what is left of 256.
    const auto extra = alphaOf (amount) + 1;
    const auto rest = 256u - ((255u * extra) >> 8);
    const auto& image = target.state->image;
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);

    // Each row faded as three bytes a pixel (as the faded picture would hold it), then made opaque words.
    std::vector<juce::uint8> row;

    for (const auto& r : *target.clip)
    {
        const auto pixels = r.getIntersection (placed).getIntersection (image.getBounds());
        const auto width = pixels.getWidth();
        row.resize ((size_t) juce::jmax (0, 3 * width) + 1);

        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        {
            const auto* p = a.getPixelPointer (pixels.getX() - placed.getX(), y - placed.getY());
            const auto* q = b.getPixelPointer (pixels.getX() - placed.getX(), y - placed.getY());

            if (sourceFormat == juce::Image::ARGB)
            {
                fadeOpaqueWords (out.getPixelPointer (pixels.getX(), y), p, q, width, extra, rest);
                continue;
            }

            softwaretarget::fadeBytes (row.data(), p, q, 3 * width, extra, rest);

            auto* o = out.getPixelPointer (pixels.getX(), y);
            const auto* faded = row.data();
            int i = 0;

            // Four pixels from twelve bytes, written as two pairs of words.
            for (; i + 4 <= width; i += 4, faded += 12, o += 16)
            {
                std::uint64_t low;
                std::uint32_t high;
                std::memcpy (&low, faded, sizeof (low));
                std::memcpy (&high, faded + 8, sizeof (high));
                const auto first = (low & 0xffffffu) | ((low << 8) & 0x00ffffff00000000u);
                const auto second = ((low >> 48) | ((std::uint64_t) (high & 0xffu) << 16)) | ((std::uint64_t) (high >> 8) << 32);
                const auto opaque = 0xff000000ff000000u;
                const auto words = std::array<std::uint64_t, 2> { first | opaque, second | opaque };
                std::memcpy (o, words.data(), sizeof (words));
            }

            for (; i < width; ++i, faded += 3, o += 4)
            {
                std::uint32_t word;
                std::memcpy (&word, faded, sizeof (word)); // the row has a spare byte at its end
                word |= 0xff000000u;
                std::memcpy (o, &word, sizeof (word));
            }
        }
    }

    return true;
}
} // namespace halvane::editor::xpage::compose
