#pragma once

// A float's or double's bits, every NaN as the one quiet NaN: lane forms are checked bit for bit against
// their scalar reference, where any NaN counts as the same result.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace halvane::test
{
template <typename T>
auto laneBits (T x)
{
    if (std::isnan (x))
        x = std::numeric_limits<T>::quiet_NaN();

    std::conditional_t<sizeof (T) == 4, std::uint32_t, std::uint64_t> b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}
} // namespace halvane::test
