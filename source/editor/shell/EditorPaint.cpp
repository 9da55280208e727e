#include "editor/PluginEditor.h"

#include "editor/pages/WindowStillPart.h"
#include "editor/pages/generic/XPagePainter.h"
#include "editor/shell/EditorBackdrop.h"

#include <cmath>

// Everything behind the children: background and header on every page; the main page's backdrop, preset
// bar panel and output dial on page 0; the generic pages' frames on pages 1-4; the still part of a page
// that hands one over (WindowStillPart). Other pages paint themselves.
// What stands still is kept as one picture of the window (see StillLayer), the generic pages' background
// and panels included; only the dial's pointer, the meter's bar and the dB text, and the generic pages'
// live visuals, are drawn on each paint.

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;

bool isGenericPage (Editor::HalvanePage page) noexcept { return page >= Editor::pageEngine && page <= Editor::pageDrift; }

// The still picture is the same on every page of a kind: Main, each generic page, the rest.
int backdropKind (Editor::HalvanePage page) noexcept { return page == Editor::pageMain || isGenericPage (page) ? 1 + (int) page : 0; }

// The shown page whose still part the window keeps in its picture, if it has one.
std::pair<juce::Component*, halvane::editor::WindowStillPart*> shownStillPart (const juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* part = dynamic_cast<halvane::editor::WindowStillPart*> (child); part != nullptr && child->isVisible())
            return { child, part };

    return {};
}
} // namespace

std::uint64_t HalvaneStrellAudioProcessorEditor::stillWindowKey() const
{
    halvane::editor::StillKey key;
    key.add (backdropKind (currentPage)).add (subtitleLabel.getBottom()).add (outputSlider.getBounds());

    if (const auto [page, part] = shownStillPart (*this); part != nullptr)
        key.add ((int) currentPage).add (page->getBounds()).add (part->getWindowStillKey());

    return key.get();
}

void HalvaneStrellAudioProcessorEditor::paintStillWindow (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    juce::AffineTransform toPixels;
    auto* picture = windowPicture.imageBeingMade (toPixels);

    if (picture == nullptr || ! backdrop::writeBackgroundPixels (*picture, toPixels, getLocalBounds()))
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
    else if (isGenericPage (currentPage))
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

    windowPicture.draw (g, getLocalBounds().toFloat(), stillWindowKey(), [this] (juce::Graphics& still) { paintStillWindow (still); });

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
