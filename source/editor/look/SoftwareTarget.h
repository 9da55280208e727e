#pragma once

// Direct access to the pixels a JUCE software renderer draws into, for the few places that write them
// with JUCE's own arithmetic rather than through a fill.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace halvane::editor::softwaretarget
{
// The current state of a software renderer (its transform, the image it draws into, its clip) and the
// clip's rectangles when the clip is a list of them. JUCE keeps the states in a protected member; a
// pointer to that member, formed through a derived class, reads them.
struct Access : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleListRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

    static const State* stateOf (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

        if (renderer == nullptr)
            return nullptr;

        auto& states = renderer->*(&Access::stack);
        return states.operator->();
    }

    static const juce::RectangleList<int>* clipRectangles (const State& state)
    {
        if (auto* region = dynamic_cast<const RectangleListRegion*> (state.clip.get()))
            return &region->clip;

        return nullptr;
    }
};

// PixelARGB::blend over a row, written on plain words so that the compiler can blend several pixels at once
// as JUCE's own image copy does: the same arithmetic, the same pixels.
inline void blendRowOver (std::uint32_t* __restrict dest, const std::uint32_t* __restrict src, int width) noexcept
{
    const auto mask = [] (std::uint32_t x) { return (x >> 8) & 0x00ff00ffu; };
    const auto clamp = [&mask] (std::uint32_t x) { return (x | (0x01000100u - mask (x))) & 0x00ff00ffu; };

    for (int i = 0; i < width; ++i)
    {
        const auto s = src[i];
        const auto d = dest[i];
        auto rb = s & 0x00ff00ffu;
        auto ag = (s >> 8) & 0x00ff00ffu;
        const auto alpha = 0x100u - (ag >> 16);
        rb += mask ((d & 0x00ff00ffu) * alpha);
        ag += mask (((d >> 8) & 0x00ff00ffu) * alpha);
        dest[i] = clamp (rb) | (clamp (ag) << 8);
    }
}
} // namespace halvane::editor::softwaretarget
