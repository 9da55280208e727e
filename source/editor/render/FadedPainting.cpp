#include "editor/render/FadedPainting.h"

#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"

namespace halvane::editor::fading
{
bool layOver (juce::Image& target, const juce::Image& layer, juce::Rectangle<int> layerBounds, float opacity)
{
    if (! target.isValid() || ! layer.isValid() || target.getFormat() != juce::Image::ARGB || layer.getFormat() != juce::Image::ARGB)
        return false;

    const juce::Image::BitmapData dest (target, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (layer, juce::Image::BitmapData::readOnly);

    if (dest.pixelStride != 4 || source.pixelStride != 4)
        return false;

    // JUCE's image fill: the opacity as a colour's alpha, plus one; its edge table gives each row's first
    // pixel that factor and the rest of the row the factor times 255, shifted down by 8 (a plain blend
    // from 0xfe on).
    const auto extra = (std::uint32_t) juce::Colours::black.withAlpha (opacity).getAlpha() + 1;
    const auto rest = (255 * extra) >> 8;
    const auto area = layerBounds.withSize (layer.getWidth(), layer.getHeight()).getIntersection ({ dest.width, dest.height });

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* d = dest.getPixelPointer (area.getX(), y);
        const auto* s = source.getPixelPointer (area.getX() - layerBounds.getX(), y - layerBounds.getY());
        softwaretarget::blendRowAt (d, s, 1, extra);

        if (rest < 0xfe)
            softwaretarget::blendRowAt (d + 4, s + 4, area.getWidth() - 1, rest);
        else
            softwaretarget::blendPictureRow<juce::PixelARGB> (d + 4, s + 4, area.getWidth() - 1);
    }

    return true;
}

namespace
{
class FadedPainter : public juce::CachedComponentImage
{
public:
    explicit FadedPainter (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override
    {
        const auto alpha = owner.getAlpha();
        const auto* state = softwaretarget::Access::stateOf (g);

        if (alpha <= 0.0f || alpha >= 1.0f || StillLayer::isBypassed() || state == nullptr || state->clip == nullptr
            || ! state->image.isValid() || state->image.getFormat() != juce::Image::ARGB)
        {
            owner.paintEntireComponent (g, false);
            return;
        }

        // JUCE's own layer, painted as JUCE paints it; only its lay-over is ours.
        const auto layerBounds = state->clip->getClipBounds();
        g.beginTransparencyLayer (alpha);
        owner.paintEntireComponent (g, true);

        const auto* layerState = softwaretarget::Access::stateOf (g);
        const auto layer = layerState->image;
        const auto opacity = layerState->transparencyLayerAlpha;

        // Leaves the layer without JUCE's lay-over.
        g.restoreState();
        auto target = softwaretarget::Access::stateOf (g)->image;
        layOver (target, layer, layerBounds, opacity);
    }

    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    juce::Component& owner;
};
} // namespace

void setAlpha (juce::Component& component, float alpha)
{
    if (component.getCachedComponentImage() == nullptr)
        component.setCachedComponentImage (new FadedPainter (component));

    component.setAlpha (alpha);
}
} // namespace halvane::editor::fading
