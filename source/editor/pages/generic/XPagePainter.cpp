/*
 * Paints a generic page from the module table: gradient background, panels, then the visuals that
 * move with the inputs. paintGenericPage draws all of it directly, while paintStillFrame keeps the
 * unmoving part as a picture and paintLiveVisual draws one visual at a time for callers that
 * repaint areas separately. The visual index is the link between the functions: liveAreas,
 * paintedAreas and paintLiveVisual have to agree on its order. The kept frames are static and
 * shared, and are drawn under a lock.
 */
#include "editor/pages/generic/XPagePainter.h"

#include "editor/render/StillLayer.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/generic/DriftCloudVisuals.h"
#include "editor/pages/generic/DriftVisuals.h"
#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePrimitives.h"

#include <cmath>
#include <mutex>

namespace halvane::editor::xpage
{
namespace
{
// An unknown title gives an empty rectangle and no error, so the titles passed here must match the
// table letter for letter.
juce::Rectangle<int> boundsOf (int page, const char* title)
{
    const auto* module = findModule (page, title);
    return module != nullptr ? module->bounds() : juce::Rectangle<int>();
}

// The same colours as the OSCILLATOR 1 and MIX & PWM panels in the module table, 0x5cb2ff and
// 0x9acaff; a change there has to be repeated here.
const juce::Colour oscillatorColour (92, 178, 255);
const juce::Colour pwmColour (154, 202, 255);

void paintInsetBoxes (juce::Graphics& g)
{
    const auto mix = layout::pwmChips (boundsOf (pageEngine, "MIX & PWM"));
    drawXInsetBox (g, mix.boxes[0], "OSC1 PWM", pwmColour);
    drawXInsetBox (g, mix.boxes[1], "OSC2 PWM", pwmColour.brighter (0.1f));
}

void paintEngineVisual (juce::Graphics& g, size_t index, const PaintInputs& in, VisualStills* stills)
{
    if (index < 2)
    {
        // The ids are string literals for a reason: an input trace keeps the pointer it is given,
        // not a copy, and compares it in later paints.
        const auto first = index == 0;
        drawXOscillatorPreview (g, in, boundsOf (pageEngine, first ? "OSCILLATOR 1" : "OSCILLATOR 2"), first ? "osc1Wave" : "osc2Wave",
                                first ? "osc1Level" : "osc2Level", first ? "osc1Shape" : "osc2Shape", first ? "osc1Drift" : "osc2Drift",
                                first ? oscillatorColour : oscillatorColour.brighter (0.12f), stills);
        return;
    }

    // Indices 2 and 3 are the two chips of one module, so from here on the index is no longer a
    // position in the module table.
    const auto mix = layout::pwmChips (boundsOf (pageEngine, "MIX & PWM"));

    if (index == 2)
        drawXPwmChip (g, in, mix.chips[0], "osc1PulseWidth", "osc1PwmDepth", "osc1PwmEnabled", "OSC1", pwmColour, stills);
    else if (index == 3)
        drawXPwmChip (g, in, mix.chips[1], "osc2PulseWidth", "osc2PwmDepth", "osc2PwmEnabled", "OSC2", pwmColour.brighter (0.1f), stills);
}

void paintDriftVisual (juce::Graphics& g, size_t index, const PaintInputs& in, VisualStills* stills)
{
    using Visual = void (*) (juce::Graphics&, const PaintInputs&, juce::Rectangle<int>, juce::Colour, VisualStills*);
    // One function per row of the drift table, in the same order. The bounds check below uses the
    // table's size, so a fifth row there needs a fifth entry here.
    const Visual visuals[] = { drawXAuroraDriftField, drawXDualOscillatorPhaseField, drawXUnisonPhaseCloud, drawXSpectralDriftTerrain };

    const auto modules = modulesForPage (pageDrift);

    if (index < (size_t) modules.size)
        visuals[index](g, in, modules.first[index].bounds(), modules.first[index].panelColour(), stills);
}
const juce::Rectangle<float> pageArea (0.0f, 0.0f, 1180.0f, 720.0f);

// Runs from corner to corner of the page, slightly lighter just past the middle. Both ways of
// painting the background take it from here, which keeps their pixels equal.
juce::ColourGradient backgroundGradient()
{
    juce::ColourGradient background (juce::Colour (8, 12, 18), 0.0f, 0.0f, juce::Colour (6, 9, 15), 1180.0f, 720.0f, false);
    background.addColour (0.52, juce::Colour (10, 13, 20));
    return background;
}

} // namespace

void paintBackgroundAndPanels (juce::Graphics& g, int page)
{
    const auto modules = modulesForPage (page);
    std::vector<panelfill::ShadowedPanel> bodies;

    // The bodies are gathered first because ground and panels are filled in one call; titles and
    // other decorations must come after it or they would be covered.
    for (const auto& module : modules)
        if (! module.bounds().isEmpty())
            bodies.push_back (xModulePanelBody (module.bounds(), module.panelColour()));

    panelfill::fillGroundAndPanels (g, pageArea, backgroundGradient(), bodies);

    for (const auto& module : modules)
        drawXModuleDecorations (g, module.bounds(), module.title, getXModuleTagline (module.title), module.panelColour());
}

void paintBackground (juce::Graphics& g) { panelfill::fillGradientRect (g, pageArea, backgroundGradient()); }

void paintPanels (juce::Graphics& g, int page)
{
    for (const auto& module : modulesForPage (page))
        drawXModulePanel (g, module.bounds(), module.title, getXModuleTagline (module.title), module.panelColour());
}

void paintVisuals (juce::Graphics& g, int page, const PaintInputs& in)
{
    // Only the number of areas is used here; it is zero for the Aura page, so the loop draws
    // nothing there.
    const auto count = liveAreas (page).size();

    for (size_t i = 0; i < count; ++i)
        paintLiveVisual (g, page, i, in, nullptr);

    if (page == pageEngine)
        paintInsetBoxes (g);
}

void paintStillFrame (juce::Graphics& g, int page)
{
    // Without this check an unknown page would still get the background, and would replace the
    // frame that is kept.
    if (modulesForPage (page).isEmpty())
        return;

    const auto paintFrame = [page] (juce::Graphics& s)
    {
        // The page number is all that goes into the picture's key below, so nothing painted here
        // may depend on parameters, the clock or anything else that changes.
        paintBackgroundAndPanels (s, page);

        if (page == pageEngine)
            paintInsetBoxes (s);
    };

    // The window's picture and every visual's picture below hold the frame: painted once into its own
    // picture, each of them copies its part. One page's frame is kept at a time; every editor shares it.
    // It covers the page with opaque paint: on whole device pixels it is kept in the format of what it is
    // drawn into, copied as is.
    static StillLayer opaqueFrame { StillLayer::Opacity::opaqueAsTarget }, frame;
    const auto device = StillLayer::deviceTransformOf (g);
    const auto onPixels = [] (float v) { return std::abs (v - std::round (v)) < 0.001f; };
    const auto corners = device ? pageArea.transformedBy (*device) : juce::Rectangle<float>();
    // All four edges must land on whole pixels, since an edge pixel covered in part is not opaque.
    // A scale of 1.5 gives 1770 x 1080 and qualifies; 1.33 gives a width of 1569.4 and does not.
    const auto whole =
        device && onPixels (corners.getX()) && onPixels (corners.getY()) && onPixels (corners.getRight()) && onPixels (corners.getBottom());

    // Shared by the visuals, which may be drawn on several threads at once.
    const std::lock_guard<std::recursive_mutex> sharedByVisuals (StillLayer::pictureMaking());
    (whole ? opaqueFrame : frame).draw (g, pageArea, StillKey().add (page).get(), paintFrame);
}

// An index out of range, or a page without visuals, draws nothing. Layers and Drift visuals may
// run here on several threads at once, each with its own inputs, so this path must not write to
// shared state without a lock.
void paintLiveVisual (juce::Graphics& g, int page, size_t index, const PaintInputs& in, VisualStills* stills)
{
    if (page == pageEngine)
    {
        paintEngineVisual (g, index, in, stills);
    }
    else if (page == pageLayers)
    {
        const auto modules = modulesForPage (pageLayers);

        if (index < (size_t) modules.size)
        {
            const auto& module = modules.first[index];
            drawXLayerField (g, in, module.bounds(), module.title, module.panelColour(), stills);
        }
    }
    else if (page == pageDrift)
    {
        paintDriftVisual (g, index, in, stills);
    }
}

std::vector<juce::Rectangle<float>> liveAreas (int page)
{
    // A little room around each area for edge antialiasing.
    constexpr float margin = 2.0f;
    auto areas = paintedAreas (page);

    // Comes on top of the 2 units paintedAreas has already added: a chip at x 93, 146 wide, gives
    // a painted area from 91 to 241 and a live area from 89 to 243.
    for (auto& area : areas)
        area = area.expanded (margin);

    return areas;
}

// PagePictures draws visuals in parallel only when these areas share no pixel, so an area given
// too small could let two threads write the same one. The order of the entries is the visual
// index.
std::vector<juce::Rectangle<float>> paintedAreas (int page)
{
    std::vector<juce::Rectangle<float>> areas;

    for (const auto& module : modulesForPage (page))
    {
        const juce::String title (module.title);

        if (page == pageEngine && title.startsWith ("OSCILLATOR"))
            areas.push_back (oscillatorPreviewPanel (module.bounds()));
        else if (page == pageEngine && title == "MIX & PWM")
            for (const auto& chip : layout::pwmChips (module.bounds()).chips)
                areas.push_back (chip);
        else if (page == pageLayers)
            areas.push_back (layerFieldGeometry (module.bounds()).visual.expanded (-2.0f)); // drawn clipped to the well
        else if (page == pageDrift)
            areas.push_back (visualScreenBounds (module.bounds()));
    }

    // For the Layers page this undoes the 2 units taken off above, so its area ends exactly at the
    // well that clips the drawing.
    for (auto& area : areas)
        area = area.expanded (2.0f);

    return areas;
}

void paintGenericPage (juce::Graphics& g, int page, const PaintInputs& in)
{
    if (modulesForPage (page).isEmpty())
        return;

    // Each step paints over the one before, so the order is fixed.
    paintBackground (g);
    paintPanels (g, page);
    paintVisuals (g, page, in);
}
} // namespace halvane::editor::xpage
