#pragma once

// Pages whose knobs come from a table: one row per knob, the knobs built in place in table order, so a
// page holds them by value and loops over them for bindings, rings and dimming.

#include "editor/controls/PageKnob.h"

#include <array>
#include <utility>

namespace halvane::editor
{
struct KnobSpec
{
    const char* label;
    const char* parameterId;
    ValueStyle style;
    juce::uint32 rgb; // 0xRRGGBB, opaque
};

inline juce::Colour knobColour (const KnobSpec& spec) { return juce::Colour ((juce::uint32) (0xff000000u | spec.rgb)); }

namespace knobtable
{
template <size_t N, size_t... I>
std::array<PageKnob, N> makeKnobs (const std::array<KnobSpec, N>& table, std::index_sequence<I...>)
{
    return { { PageKnob (table[I].label, knobColour (table[I]), table[I].style)... } };
}
} // namespace knobtable

// The knobs of a table, built in place (PageKnob is neither copied nor moved).
template <size_t N>
std::array<PageKnob, N> makeKnobs (const std::array<KnobSpec, N>& table)
{
    return knobtable::makeKnobs (table, std::make_index_sequence<N>());
}

// Each knob's modulation ring from the processor, for the page's tick. Processor is a template
// parameter so this header does not pull in the processor's.
template <typename Processor, size_t N>
void updateModulationRings (std::array<PageKnob, N>& knobs, const std::array<KnobSpec, N>& table, const Processor& processor)
{
    for (size_t i = 0; i < N; ++i)
        knobs[i].setModulationAmount (processor.getModulationLedAmountForParameter (table[i].parameterId));
}
} // namespace halvane::editor
