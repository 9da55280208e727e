/*
 * Builds, lays out and runs a page of six effect modules in two rows of three, each with a toggle
 * and a run of knobs. Two tables drive it: one describes the knobs, the other gives each module
 * its consecutive range in the first, and layout, binding and restrictions all use the same
 * indices. resized stores the layout that painting and the window's still key read later. While
 * the page is visible a timer applies the performance mode to the controls and updates the
 * modulation rings. The panels are painted here only when the window does not keep them as a
 * picture.
 */
#include "editor/pages/FxPage.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/KnobTable.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageGeometry.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/ShownPageTimer.h"
#include "processor/PluginProcessor.h"

namespace halvane::editor
{
namespace
{
using geometry::takeLeft;
using geometry::takeRight;
using geometry::takeTop;

// The position in this table is the knob's index everywhere, in the modules' ranges, the layout
// and the parameter binding. Inserting or moving a row means correcting firstKnob and the counts
// below.
const std::array<KnobSpec, fxpage::numKnobs> knobTable { {
    { "Amount", "chorusAmount", ValueStyle::percent, 0xacbcdc },
    { "Rate", "chorusRate", ValueStyle::modulationRate, 0xea9f55 },
    { "Depth", "chorusDepth", ValueStyle::percent, 0xa4b4d6 },
    { "Mix", "chorusMix", ValueStyle::percent, 0xb2beda },
    { "Amount", "ensembleAmount", ValueStyle::percent, 0x883a52 },
    { "Rate", "ensembleRate", ValueStyle::modulationRate, 0x8a3e56 },
    { "Depth", "ensembleDepth", ValueStyle::percent, 0xacb6d0 },
    { "Spread", "ensembleSpread", ValueStyle::percent, 0xb2bcd6 },
    { "Mix", "ensembleMix", ValueStyle::percent, 0xaebad6 },
    { "Amount", "dimensionAmount", ValueStyle::percent, 0xacbcdc },
    { "Rate", "dimensionRate", ValueStyle::modulationRate, 0xacbcdc },
    { "Depth", "dimensionDepth", ValueStyle::percent, 0xacbcdc },
    { "Spread", "dimensionSpread", ValueStyle::percent, 0xb8c2da },
    { "Tone", "dimensionTone", ValueStyle::percent, 0xb2beda },
    { "Mix", "dimensionMix", ValueStyle::percent, 0xb8c2da },
    { "Type", "delayType", ValueStyle::delayType, 0xb2beda },
    { "Time", "delayTime", ValueStyle::delayTime, 0xb2beda },
    { "Feedback", "delayFeedback", ValueStyle::percent, 0xaebad6 },
    { "Mix", "delayMix", ValueStyle::percent, 0xb2bcd6 },
    { "Type", "reverbType", ValueStyle::reverbType, 0x9a4860 },
    { "Amount", "reverbAmount", ValueStyle::percent, 0x984860 },
    { "Size", "reverbSize", ValueStyle::percent, 0x92425a },
    { "Damp", "reverbDamp", ValueStyle::percent, 0x883a52 },
    { "Mix", "reverbMix", ValueStyle::percent, 0xaeb8d2 },
    { "Glass", "sparkleAmount", ValueStyle::percent, 0xe0e4f0 },
    { "Color", "sparkleColor", ValueStyle::percent, 0xe0e6f2 },
    { "Motion", "sparkleMotion", ValueStyle::percent, 0xaeb8d2 },
    { "S Mix", "sparkleMix", ValueStyle::percent, 0xedc37d },
    { "Glow", "glowAmount", ValueStyle::percent, 0xc2cae0 },
    { "Warmth", "glowWarmth", ValueStyle::percent, 0xccd4e8 },
    { "Bloom", "glowBloom", ValueStyle::percent, 0xc2cae0 },
    { "G Mix", "glowMix", ValueStyle::percent, 0xe4ab70 },
} };

struct ModuleSpec
{
    const char* title;
    const char* subtitle;
    juce::uint32 accent;
    const char* toggleText;
    const char* toggleId;
    // The module owns knobs firstKnob to firstKnob + knobCount - 1. The first firstRowCount of
    // them go in the upper row and the others in the lower, so it must stay below knobCount:
    // layoutKnobRow divides by each row's count.
    int firstKnob, knobCount, firstRowCount;
    int toggleWidth;
    int modeLimit; // usable while the performance mode is below this
};

// The ranges must follow each other without gaps, in ascending order: 0-3, 4-8, 9-14, 15-18, 19-23
// and 24-31. The last column makes chorus and reverb usable in modes 0 to 2 and the other four in
// modes 0 and 1; in mode 3 none is.
const std::array<ModuleSpec, fxpage::numModules> modules { {
    { "CHORUS", "CLASSIC MODULATION", 0xacbcdc, "CHORUS", "chorus", 0, 4, 2, 112, 3 },
    { "ENSEMBLE", "RICH MULTI-VOICE WIDTH", 0x883a52, "ENSEMBLE", "ensemble", 4, 5, 3, 112, 2 },
    { "DIMENSION", "MICRO-DELAY WIDTH ENGINE", 0xacbcdc, "DIMENSION", "dimension", 9, 6, 3, 112, 2 },
    { "DELAY", "ECHO AND FEEDBACK SPACE", 0xb2beda, "DELAY", "delayEnabled", 15, 4, 2, 112, 2 },
    { "REVERB", "ENSEMBLE SPACE DESIGN", 0x9a4860, "REVERB", "reverb", 19, 5, 3, 112, 3 },
    { "GLASS & GLOW", "SPECTRAL BRIGHTNESS ENGINE", 0xe0e4f0, "GLASS/GLOW", "sparkleGlowEnabled", 24, 8, 4, 132, 2 },
} };

// The restriction pass goes through the groups in this order: chorus; ensemble, dimension, delay and
// glass & glow; reverb.
constexpr int restrictionOrder[] = { 0, 1, 2, 3, 5, 4 };

// The table holds plain RGB, which juce::Colour would read as fully transparent, so the alpha byte
// is set here.
juce::Colour accentOf (const ModuleSpec& module) { return juce::Colour ((juce::uint32) (0xff000000u | module.accent)); }

// One row of knobs: equal columns 4 apart, the last taking what the division leaves.
void layoutKnobRow (fxpage::Layout& l, juce::Rectangle<int> row, int firstKnob, int count)
{
    // A row 202 px wide with 3 knobs gives (202 - 8) / 3 = 64 px each, and the last gets the
    // remaining 66. The lower limit keeps the width from going negative in a narrow row.
    const auto width = juce::jmax (0, (row.getWidth() - 4 * (count - 1)) / count);

    for (int k = 0; k < count; ++k)
    {
        const auto last = k == count - 1;
        l.knobs[firstKnob + k] = last ? row : takeLeft (row, width);

        if (! last)
            takeLeft (row, 4);
    }
}

void layoutModule (fxpage::Layout& l, int index)
{
    const auto& module = modules[(size_t) index];
    // The 34 px above leave room for the title row that drawModule puts 8 to 28 px below the
    // panel's top.
    auto content = l.modules[index].reduced (12, 34);

    auto toggleRow = takeTop (content, 26);
    l.toggles[index] = takeRight (toggleRow, module.toggleWidth);
    takeTop (content, 4);

    // The steps eat content from the top, so their order is the order on screen. In a module 300
    // px high 232 are left after the margins, 202 after the toggle row and its gap, and each knob
    // row gets 99.
    const auto firstRow = takeTop (content, (content.getHeight() - 4) / 2);
    takeTop (content, 4);

    layoutKnobRow (l, firstRow, module.firstKnob, module.firstRowCount);
    layoutKnobRow (l, content, module.firstKnob + module.firstRowCount, module.knobCount - module.firstRowCount);
}

// Body and outline are painted by different calls, paintWindowStill and drawModule; sharing one
// style makes them match.
const auto panelStyle = modulepanel::darkBodyStyle (0.26f, 1.0f, 0.08f, 10.5f);

} // namespace

//==============================================================================
namespace fxpage
{
const char* knobParameterId (int knob) noexcept { return knobTable[(size_t) knob].parameterId; }
const char* toggleParameterId (int module) noexcept { return modules[(size_t) module].toggleId; }

int moduleOfKnob (int knob) noexcept
{
    // Goes from the last module back to the first one that starts at or before the knob, which
    // needs the ascending order of the table. Knob 17 is below 24 and 19 but not below 15, so it
    // belongs to module 3. Anything before the second module falls through to 0.
    for (int m = numModules - 1; m > 0; --m)
        if (knob >= modules[(size_t) m].firstKnob)
            return m;

    return 0;
}

// The two exceptions, knobs 15 and 19, are the Type selectors of delay and reverb.
bool knobHasRing (int knob) noexcept { return knob != modules[3].firstKnob && knob != modules[4].firstKnob; }

bool moduleUsable (int module, int performanceMode) noexcept { return performanceMode < modules[(size_t) module].modeLimit; }

Layout computeLayout (juce::Rectangle<int> bounds)
{
    Layout l;
    auto area = bounds.reduced (18);
    // Half of what remains after the 10 px gap. Bounds of 1000 x 600 leave 964 x 564 inside the
    // margin and give two rows of 277 px.
    auto top = takeTop (area, (area.getHeight() - 10) / 2);
    takeTop (area, 10);

    // row is a copy, which takeLeft may consume; first is the index of the row's leftmost module.
    for (auto [row, first] : { std::pair { top, 0 }, std::pair { area, 3 } })
    {
        // Two gaps of 10 px come off before the division. A row of 964 px gives 314, 314 and, for
        // the last column, the remaining 316.
        const auto column = (row.getWidth() - 20) / 3;
        l.modules[first] = takeLeft (row, column);
        takeLeft (row, 10);
        l.modules[first + 1] = takeLeft (row, column);
        takeLeft (row, 10);
        l.modules[first + 2] = row;
    }

    // Must come after the loop above, since layoutModule starts from the module's finished
    // rectangle.
    for (int m = 0; m < numModules; ++m)
        layoutModule (l, m);

    return l;
}
} // namespace fxpage

//==============================================================================
FxPage::FxPage (HalvaneStrellAudioProcessor& processor) : processorRef (processor), knobs (makeKnobs (knobTable))
{
    setOpaque (false);

    for (size_t m = 0; m < toggles.size(); ++m)
        configureToggleButton (toggles[m], modules[m].toggleText);

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    for (auto& toggle : toggles)
        addAndMakeVisible (toggle);

    // Comes after the controls have been set up, so the attachments meet toggles that already
    // switch on a click.
    bindParameters();
    // Covers the state at construction; visibilityChanged makes the same call for later changes.
    runTimerWhileVisible (*this, *this, tickHz);
}

FxPage::~FxPage()
{
    // Comes first so that no tick can reach the controls while they are being taken apart.
    stopTimer();

    // A knob dragged while the window closes still ends its host gesture.
    gestureGuard.endOpenGesturesAndDetach();
    // An attachment refers to its control and to the parameter tree, so it has to go while both
    // exist, and only after the open gestures have been ended.
    buttonAttachments.clear();
    sliderAttachments.clear();

    // A component must not keep a pointer to a look-and-feel it shares with others, so each toggle
    // lets go of it before it is destroyed.
    for (auto& toggle : toggles)
        toggle.setLookAndFeel (nullptr);
}

void FxPage::configureToggleButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setComponentID ("effect-toggle");
    // Without this a click would leave the toggle state as it was, and the button attachment would
    // have no change to pass to the parameter.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.2f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.78f));
    button.setLookAndFeel (&halvaneButtonLookAndFeel());
}

void FxPage::bindParameters()
{
    auto& tree = processorRef.getParameterTree();

    bindKnobs (knobs, knobTable, tree, sliderAttachments, gestureGuard);

    for (size_t m = 0; m < toggles.size(); ++m)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (buttonAttachments, tree, modules[m].toggleId,
                                                                                              toggles[m]);
}

void FxPage::resized()
{
    // Stored as a member because paintWindowStill and getWindowStillKey read it later; the
    // controls and the panels around them thus come from the same computation.
    layout = fxpage::computeLayout (getLocalBounds());

    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k].setBounds (layout.knobs[k]);

    for (size_t m = 0; m < toggles.size(); ++m)
        toggles[m].setBounds (layout.toggles[m]);
}

void FxPage::visibilityChanged() { runTimerWhileVisible (*this, *this, tickHz); }

void FxPage::timerCallback()
{
    // A tick that finds the page off screen does nothing, so a mode changed meanwhile is applied
    // on the first tick that finds it on screen again.
    if (! isOnScreen (*this))
        return;

    updatePerformanceModeRestrictions();

    updateModulationRings (knobs, knobTable, processorRef, [] (size_t k) { return fxpage::knobHasRing ((int) k); });
}

void FxPage::updatePerformanceModeRestrictions()
{
    // Read afresh on each pass, so a mode changed anywhere, also by the host, arrives here without
    // a listener.
    const auto mode = readPerformanceMode (processorRef.getParameterTree());
    appliedPerformanceMode = mode;

    // Both calls repaint the control when they change it; an unchanged control is not repainted, so the
    // pass that runs on every tick costs nothing while the mode stays.
    const auto apply = [] (juce::Component& control, bool usable)
    {
        control.setEnabled (usable);
        control.setAlpha (usable ? 1.0f : 0.3f);
    };

    // In mode 2, for example, chorus and reverb stay usable while the other four are disabled and
    // dimmed to 30 percent. Only the controls change; the parameter values are left alone.
    for (const auto m : restrictionOrder)
    {
        const auto& module = modules[(size_t) m];
        const auto usable = fxpage::moduleUsable (m, mode);
        apply (toggles[(size_t) m], usable);

        for (int k = module.firstKnob; k < module.firstKnob + module.knobCount; ++k)
            apply (knobs[(size_t) k], usable);
    }
}

//==============================================================================
std::uint64_t FxPage::getWindowStillKey() const
{
    StillKey key;
    // Bounds and panel areas are enough, because titles and accents are constants. Anything
    // variable added to paintWindowStill has to be added here as well.
    key.add (getLocalBounds());

    for (const auto& area : layout.modules)
        key.add (area);

    return key.get();
}

void FxPage::paint (juce::Graphics& g)
{
    // When the window keeps the picture it already lies behind the controls, and painting it again
    // would double the translucent layers.
    if (! isKeptByWindow())
        paintWindowStill (g);
}

void FxPage::paintWindowStill (juce::Graphics& g) const
{
    // Collected first so that all bodies and their shadows are painted in one call. The headers
    // follow in a loop of their own, so no panel's shadow can fall on a neighbour's title.
    std::vector<panelfill::ShadowedPanel> bodies;

    for (size_t m = 0; m < modules.size(); ++m)
        if (! layout.modules[m].isEmpty())
            bodies.push_back (modulepanel::shadowedPanel (layout.modules[m], accentOf (modules[m]), panelStyle));

    panelfill::paintTintAndPanels (g, juce::Colours::black.withAlpha (0.08f), bodies);

    for (size_t m = 0; m < modules.size(); ++m)
        drawModule (g, layout.modules[m], modules[m].title, modules[m].subtitle, accentOf (modules[m]));
}

// The panel's outline and header, over its body (painted with the others, above).

void FxPage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                         juce::Colour accent) const
{
    // Also skips panels outside the region being repainted, which saves fitting and drawing their
    // text.
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! g.clipRegionIntersects (area))
        return;

    modulepanel::strokePanel (g, area, accent, panelStyle);

    // The row is up to 20 px high and shrinks with the panel: one 30 px high leaves 14, and one of
    // 16 px or less leaves 0.
    const juce::Rectangle<int> titleRow { area.getX() + 14, area.getY() + 8, juce::jmax (0, area.getWidth() - 28),
                                          juce::jlimit (0, 20, area.getHeight() - 16) };

    g.setFont (makeFont (12.6f));
    g.setColour (accent.brighter (0.12f).withAlpha (0.92f));
    g.drawFittedText (title, titleRow, juce::Justification::centredLeft, 1);

    g.setFont (makeFont (10.0f));
    g.setColour (juce::Colours::white.withAlpha (0.58f));
    // At most half of the row, so a long subtitle cannot take over the title's side: a panel 314
    // px wide has a row of 286 and gives the subtitle 143. The limit of 250 px applies only to
    // rows wider than 500.
    const auto subtitleWidth = juce::jmin (250, titleRow.getWidth() / 2);
    g.drawFittedText (subtitle, titleRow.withTrimmedLeft (titleRow.getWidth() - subtitleWidth), juce::Justification::centredRight, 1);
}
} // namespace halvane::editor
