#pragma once

// Helpers shared by the processor's source files. Not part of the plug-in's interface.

#include <cmath>

namespace halvane
{
// Position 0..1 of a rate on a logarithmic scale from `min` to `max`.
inline float logRangeToNormalised (float value, float min, float max) noexcept
{
    const auto top = max > min + 0.0001f ? max : min + 0.0001f;
    const auto w = value < min ? min : (value > top ? top : value);
    const auto r = std::log (w / min) / std::log (top / min);

    if (! std::isfinite (r) || r < 0.0f || ! std::isfinite (value))
        return 0.0f;

    return r > 1.0f ? 1.0f : r;
}
} // namespace halvane
