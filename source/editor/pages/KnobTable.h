#pragma once

// Pages whose knobs come from a table: one row per knob, the knobs built in place in table order, so a
// page holds them by value and loops over them for bindings, rings and dimming.

#include "editor/ParameterHelpers.h"
#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/PageKnob.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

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

// A knob's parameter id, from a table row or from an id a page built at run time.
inline const char* parameterIdOf (const KnobSpec& spec) noexcept { return spec.parameterId; }
inline const juce::String& parameterIdOf (const juce::String& parameterId) noexcept { return parameterId; }

// Binds each knob to its parameter (left unbound when the tree lacks the id) and has the guard watch its
// drags, so a page closed mid-drag still ends the host gesture.
template <size_t N, typename Id>
void bindKnobs (std::array<PageKnob, N>& knobs, const std::array<Id, N>& ids, juce::AudioProcessorValueTreeState& tree,
                std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>>& attachments, DragGestureGuard& guard)
{
    for (size_t i = 0; i < N; ++i)
    {
        auto& slider = knobs[i].getSlider();
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (attachments, tree, parameterIdOf (ids[i]),
                                                                                              slider);
        guard.watch (slider, tree.getParameter (parameterIdOf (ids[i])));
    }
}

struct EveryKnob
{
    constexpr bool operator() (size_t) const noexcept { return true; }
};

// A knob's modulation ring from the processor, for a tick: its matrix target is found by name on the
// first tick and kept on the knob, later ticks read the amount alone. Processor is a template parameter
// so this header does not pull in the processor's.
template <typename Processor, typename Id>
void updateModulationRing (PageKnob& knob, const Id& parameterId, const Processor& processor)
{
    if (knob.getModulationTarget() < 0)
        knob.setModulationTarget (Processor::getModulationTargetForParameter (parameterIdOf (parameterId)));

    knob.setModulationAmount (processor.getModulationLedAmountForTarget (knob.getModulationTarget()));
}

// Each knob's modulation ring, for the page's tick; hasRing picks the knobs that show one.
template <typename Processor, size_t N, typename Id, typename HasRing = EveryKnob>
void updateModulationRings (std::array<PageKnob, N>& knobs, const std::array<Id, N>& ids, const Processor& processor, HasRing hasRing = {})
{
    for (size_t i = 0; i < N; ++i)
        if (hasRing (i))
            updateModulationRing (knobs[i], ids[i], processor);
}
} // namespace halvane::editor
