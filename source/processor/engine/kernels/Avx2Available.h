#pragma once

// Whether the CPU and the system run AVX2, read once when the program loads. Declared on its own so that a
// file built for AVX2 can ask without including inline code built for the baseline.
namespace halvane::kernels
{
bool avx2LanesAvailable() noexcept;
} // namespace halvane::kernels
