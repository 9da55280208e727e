#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UBSan in build-sanitize/ and runs the ones that
# drive the audio path: the effects chain (blocks longer than announced included), the modulation
# matrix, the processor shell and the real-time checks.
#   scripts/run-sanitized-tests.sh              the audio-path tests
#   scripts/run-sanitized-tests.sh --all        every unit test, then the editor tests (without a display:
#                                               the windowed ones skip)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4

filter='EffectsChain.*:EffectsKernels.*:ModulationMatrix.*:MatrixTargets.*:ModulationReadout.*:PresetSmoothing.*:ProcessorShell.*:OutputStage.*:RealtimeSafety.*:BlockSplitter.*'
[ "${1:-}" = "--all" ] && filter='*'

cmake -S . -B build-sanitize \
    -DCMAKE_BUILD_TYPE=Debug \
    -DHALVANE_BUILD_TESTS=ON \
    -DHALVANE_LOG_ASSERTIONS=ON \
    -DHALVANE_SANITIZE=ON
cmake --build build-sanitize --target halvane_unit_tests -j"$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# From the build folder, as under CTest.
cd build-sanitize/tests
./halvane_unit_tests --gtest_filter="$filter"

if [ "${1:-}" = "--all" ]; then
    cmake --build .. --target halvane_editor_tests -j"$jobs"
    # Without a display: JUCE 7.0.5's own GIF decoder, which builds the X11 dragging-hand cursor,
    # trips UBSan (an index below its buffer) as soon as a window shows that cursor.
    env -u DISPLAY ./halvane_editor_tests
fi
