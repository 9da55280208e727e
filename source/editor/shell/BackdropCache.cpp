/*
 * Keeps one rendered picture and redraws it only when its key (bounds, scale, kind) differs or
 * invalidate has emptied it. Every draw then ends in the same image copy.
 */
#include "editor/shell/BackdropCache.h"

namespace halvane::editor
{
void BackdropCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds, int kind,
                          const std::function<void (juce::Graphics&)>& paintBackdrop)
{
    // Empty bounds would divide by zero below.
    if (bounds.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) bounds.getWidth() * scale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) bounds.getHeight() * scale));

    if (! image.isValid() || bounds != renderedBounds || scale != renderedScale || kind != renderedKind)
    {
        // The image is opaque and not cleared, so paintBackdrop must cover every pixel.
        image = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        juce::Graphics imageGraphics (image);
        // Uses the rounded size, not the scale itself: 1001 units at 1.25 make 1251 pixels, so the
        // factor is 1251 / 1001 and the picture fills the image exactly.
        imageGraphics.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) bounds.getWidth(),
                                                                  (float) pixelHeight / (float) bounds.getHeight()));
        // Applied before the scaling, so paintBackdrop can draw in the caller's coordinates.
        imageGraphics.addTransform (juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY()));
        paintBackdrop (imageGraphics);

        renderedBounds = bounds;
        renderedScale = scale;
        renderedKind = kind;
        ++renders;
    }

    // Maps image pixels one to one onto the device's pixels: a plain copy.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) pixelWidth,
                                                                 (float) bounds.getHeight() / (float) pixelHeight)
                                       .translated ((float) bounds.getX(), (float) bounds.getY()));
}
} // namespace halvane::editor
