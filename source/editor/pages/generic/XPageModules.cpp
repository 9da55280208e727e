/*
 * Holds the constant module tables of the four generic pages and hands them out as views or by
 * title. The views and pointers refer to static storage, so callers may keep them and never free
 * them. Table order matters beyond drawing order: the painter uses positions as visual indices on
 * the Layers and Drift pages, and looks Engine modules up by their exact titles.
 */
#include "editor/pages/generic/XPageModules.h"

namespace halvane::editor::xpage
{
namespace
{
// Brightened panels (the second oscillator, glide, gain, the OSC2 chip) are the first colour's
// Colour::brighter values, written out so the table stays constant.
constexpr Module engineModules[] = {
    { "OSCILLATOR 1", 22, 24, 561, 329, 0x5cb2ff }, { "OSCILLATOR 2", 597, 24, 561, 329, 0x6dbaff },
    { "MIX & PWM", 22, 367, 561, 329, 0x9acaff },   { "UNISON", 597, 367, 561, 159, 0xd8deec },
    { "GLIDE", 597, 536, 364, 160, 0xdbe1ed },      { "GAIN", 971, 536, 187, 160, 0xdde3ee },
};

constexpr Module layersModules[] = {
    { "NOISE CORE", 18, 18, 373, 336, 0xb0d6ff },      { "WIND NOISE", 403, 18, 373, 336, 0x9cc6ee },
    { "SUB LAYER", 788, 18, 374, 336, 0x8aaade },      { "SHIMMER LAYER", 18, 366, 566, 336, 0xcedeff },
    { "TEXTURE LAYER", 596, 366, 566, 336, 0xb8ccec },
};

constexpr Module auraModules[] = {
    { "AURA WAVETABLE", 18, 18, 566, 336, 0xd8a0ff },
    { "HARMONIC GLOW", 596, 18, 566, 336, 0xe0c6ff },
    { "AIR TEXTURE", 18, 366, 566, 336, 0xb2d2ff },
    { "SPARKLE", 596, 366, 566, 336, 0xffd47e },
};

// The painter's list of drift visuals follows this order, so moving a row here without moving its
// function there puts a visual in the wrong panel.
constexpr Module driftModules[] = {
    { "DRIFT CORE", 18, 18, 566, 336, 0xb274ff },
    { "OSC DRIFT", 596, 18, 566, 336, 0x9a90ff },
    { "VOICE DRIFT", 18, 366, 566, 336, 0xcab8ee },
    { "SPECTRAL DRIFT", 596, 366, 566, 336, 0xb0d6ff },
};

// Takes the count from the array's type, so adding a row to a table needs no other change here.
template <size_t n>
ModuleList listOf (const Module (&modules)[n]) noexcept
{
    return { modules, (int) n };
}
} // namespace

ModuleList modulesForPage (int page) noexcept
{
    switch (page)
    {
        case pageEngine: return listOf (engineModules);
        case pageLayers: return listOf (layersModules);
        case pageAura: return listOf (auraModules);
        case pageDrift: return listOf (driftModules);
        default: return {};
    }
}

const Module* findModule (int page, const juce::String& title) noexcept
{
    for (const auto& module : modulesForPage (page))
        if (title == module.title)
            return &module;

    return nullptr;
}
} // namespace halvane::editor::xpage
