#pragma once

// What the processor running the program can do, read once when the program loads. The audio kernels and
// the editor's drawing both choose their AVX2 forms by it. Declared on its own, free of other headers, so
// that a file built for AVX2 can ask without including inline code built for the baseline.
namespace halvane::cpu
{
// Whether the CPU and the system run AVX2 (the system saves the wide registers).
bool hasAvx2() noexcept;
} // namespace halvane::cpu
