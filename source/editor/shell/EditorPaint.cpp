#include "editor/PluginEditor.h"

#include "editor/pages/WindowStillPart.h"
#include "editor/pages/generic/XPagePainter.h"
#include "editor/shell/EditorBackdrop.h"

#include <cmath>
#include <type_traits>
#include <utility>

// Everything behind the children: background and header on every page; the main page's backdrop, preset
// bar panel and output dial on page 0; the generic pages' frames on pages 1-4; the still part of a page
// that hands one over (WindowStillPart). Other pages paint themselves.
// What stands still is kept as one picture of the window (see StillLayer), the generic pages' background
// and panels included, except where their frame lies on whole device pixels: then it is copied from its
// own picture, which it is made in anyway. Only the dial's pointer, the meter's bar and the dB text, and
// the generic pages' live visuals, are drawn on each paint.

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;

bool isGenericPage (Editor::HalvanePage page) noexcept { return page >= Editor::pageEngine && page <= Editor::pageDrift; }

// The still picture is the same on every page of a kind: Main, each generic page, the rest.
int backdropKind (Editor::HalvanePage page) noexcept { return page == Editor::pageMain || isGenericPage (page) ? 1 + (int) page : 0; }

// A page component and, when its kind hands one over, its still part; const as the page is.
template <typename Page>
auto stillPartOf (Page& page)
{
    using Part = std::conditional_t<std::is_const_v<Page>, const halvane::editor::WindowStillPart, halvane::editor::WindowStillPart>;
    using Shown = std::pair<std::conditional_t<std::is_const_v<Page>, const juce::Component, juce::Component>*, Part*>;

    if constexpr (std::is_base_of_v<halvane::editor::WindowStillPart, std::remove_const_t<Page>>)
        return Shown { &page, &page };
    else
        return Shown { &page, nullptr };
}

// The shown page whose still part the window keeps in its picture, if it has one. Found by the page the
// window shows: every small repaint asks, and asking each child by a cast cost a dozen failed casts.
template <typename EditorType>
auto shownStillPart (EditorType& e)
{
    decltype (stillPartOf (e.lfoPage)) shown {};

    switch (e.currentPage)
    {
        case Editor::pageEnv: shown = stillPartOf (e.envelopePage); break;
        case Editor::pageFilter: shown = stillPartOf (e.filterPage); break;
        case Editor::pageMotion: shown = stillPartOf (e.lfoPage); break;
        case Editor::pageMotionEnv: shown = stillPartOf (e.motionEnvelopePage); break;
        case Editor::pageFx: shown = stillPartOf (e.fxPage); break;
        case Editor::pageMatrix: shown = stillPartOf (e.matrixPage); break;
        case Editor::pagePresets: shown = stillPartOf (e.presetsPage); break;
        case Editor::pageMain:
        case Editor::pageEngine:
        case Editor::pageLayers:
        case Editor::pageAura:
        case Editor::pageDrift: break; // the window paints these itself
    }

    return shown.second != nullptr && shown.first->isVisible() ? shown : decltype (shown) {};
}

// The pixels a rectangle covers whole under `toPixels`.
juce::Rectangle<int> wholePixelsWithin (juce::Rectangle<float> area, const juce::AffineTransform& toPixels) noexcept
{
    const auto pixels = area.transformedBy (toPixels);
    const auto left = (int) std::ceil (pixels.getX() - 0.001f), top = (int) std::ceil (pixels.getY() - 0.001f);
    const auto right = (int) std::floor (pixels.getRight() + 0.001f), bottom = (int) std::floor (pixels.getBottom() + 0.001f);
    return right > left && bottom > top ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

bool isOnWholePixels (juce::Rectangle<float> area, const juce::AffineTransform& toPixels) noexcept
{
    const auto pixels = area.transformedBy (toPixels);
    const auto whole = wholePixelsWithin (area, toPixels).toFloat();
    return whole.getTopLeft().getDistanceFrom (pixels.getTopLeft()) < 0.001f
           && whole.getBottomRight().getDistanceFrom (pixels.getBottomRight()) < 0.001f;
}

// A generic page's frame, in main-area units: opaque paint over all of it.
const juce::Rectangle<float> genericFrameArea (0.0f, 0.0f, 1180.0f, 720.0f);

// The frame's whole units in window coordinates, when they also lie on whole device pixels: then the frame
// is copied to the target on its own and the window's picture leaves it out.
juce::Rectangle<int> frameApartArea (juce::Graphics& g, const juce::AffineTransform& mainToWindow)
{
    const auto device = halvane::editor::StillLayer::deviceTransformOf (g);

    if (! device || halvane::editor::StillLayer::isBypassed() || ! isOnWholePixels (genericFrameArea, mainToWindow))
        return {};

    const auto inWindow = wholePixelsWithin (genericFrameArea, mainToWindow);
    return isOnWholePixels (inWindow.toFloat(), *device) ? inWindow : juce::Rectangle<int>();
}

// Takes out of g's clip the whole units of the page's live visuals (each paints every pixel of its area
// with opaque paint); the renderer keeps the whole device pixels within them.
void excludeLiveVisuals (juce::Graphics& g, int page, const juce::AffineTransform& mainToWindow)
{
    for (const auto& area : halvane::editor::xpage::paintedAreas (page))
        if (const auto inside = wholePixelsWithin (area, mainToWindow); ! inside.isEmpty())
            g.excludeClipRegion (inside);
}
} // namespace

std::uint64_t HalvaneStrellAudioProcessorEditor::stillWindowKey() const
{
    halvane::editor::StillKey key;
    key.add (backdropKind (currentPage)).add (subtitleLabel.getBottom()).add (outputSlider.getBounds()).add (frameApartFromWindow);

    if (const auto [page, part] = shownStillPart (*this); part != nullptr)
        key.add ((int) currentPage).add (page->getBounds()).add (part->getWindowStillKey());

    return key.get();
}

void HalvaneStrellAudioProcessorEditor::paintStillWindow (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    juce::AffineTransform toPixels;
    auto* picture = windowPictures[shownWindowPicture].imageBeingMade (toPixels);

    // On the generic pages the frame covers the page with opaque paint: where it covers whole pixels, the
    // background under it is not written.
    juce::Rectangle<int> covered;

    if (picture != nullptr && isGenericPage (currentPage))
        if (const auto frameToPixels = getMainGuiTransform().followedBy (toPixels); isOnWholePixels (genericFrameArea, frameToPixels))
            covered = wholePixelsWithin (genericFrameArea, frameToPixels);

    if (picture == nullptr || ! backdrop::writeBackgroundPixels (*picture, toPixels, getLocalBounds(), covered))
        backdrop::paintBackground (g, getLocalBounds());

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getGuiTransform());
        backdrop::paintHeader (g);
    }

    if (currentPage == pageMain)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getMainGuiTransform());
        backdrop::paintLobes (g);
        backdrop::paintPresetBarPanel (g, (float) subtitleLabel.getBottom() + 11.0f);
        backdrop::paintOutputDialStill (g, outputSlider.getBounds());
    }
    else if (isGenericPage (currentPage) && ! frameApartFromWindow)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getMainGuiTransform());
        halvane::editor::xpage::paintStillFrame (g, (int) currentPage);
    }

    // Nothing lies between the window's own painting and a page, so the page's still part can be
    // painted here, under the page.
    if (const auto [page, part] = shownStillPart (*this); part != nullptr)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (page->getPosition().toFloat()).followedBy (page->getTransform()));
        g.reduceClipRegion (page->getLocalBounds());
        part->paintWindowStill (g);
        part->setKeptByWindow (true);
    }
}

void HalvaneStrellAudioProcessorEditor::paint (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    const auto generic = isGenericPage (currentPage);
    const auto frameApart = generic ? frameApartArea (g, getMainGuiTransform()) : juce::Rectangle<int>();
    const auto excludeVisuals =
        generic && ! halvane::editor::StillLayer::isBypassed() && halvane::editor::StillLayer::deviceTransformOf (g).has_value();
    frameApartFromWindow = ! frameApart.isEmpty();

    {
        // The generic pages' live visuals are opaque pictures painted next: the window's is not copied
        // under the pixels they cover whole (a tick repaints just those areas), nor under a frame
        // copied on its own (the visuals lie inside it).
        const juce::Graphics::ScopedSaveState state (g);

        if (frameApartFromWindow)
            g.excludeClipRegion (frameApart);
        else if (excludeVisuals)
            excludeLiveVisuals (g, (int) currentPage, getMainGuiTransform());

        windowPictures[shownWindowPicture].draw (g, getLocalBounds().toFloat(), stillWindowKey(),
                                                 [this] (juce::Graphics& still) { paintStillWindow (still); });
    }

    if (frameApartFromWindow)
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (excludeVisuals)
            excludeLiveVisuals (g, (int) currentPage, getMainGuiTransform());

        g.addTransform (getMainGuiTransform());
        halvane::editor::xpage::paintStillFrame (g, (int) currentPage);
    }

    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (getMainGuiTransform());

    if (currentPage == pageMain)
    {
        meterLevelShown = audioProcessor.getGuiOutputActivity();
        backdrop::paintOutputDialMoving (g, outputSlider.getBounds(), outputSlider.getValue(), meterLevelShown);
    }
    else if (isGenericPage (currentPage))
    {
        paintXPagePlaceholder (g, { 24.0f, 24.0f, 1132.0f, 672.0f });
    }
}

void HalvaneStrellAudioProcessorEditor::repaintMeterIfMoved()
{
    // A quarter of a unit of the 78-unit bar: below that the picture would not change.
    const auto level = juce::jlimit (0.0f, 1.0f, audioProcessor.getGuiOutputActivity());

    if (std::abs (level - juce::jlimit (0.0f, 1.0f, meterLevelShown)) * 78.0f < 0.25f)
        return;

    const auto meter = halvane::editor::backdrop::meterBounds (outputSlider.getBounds()).expanded (1.0f);
    repaint (meter.transformedBy (getMainGuiTransform()).getSmallestIntegerContainer());
}
