#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UBSan in build-sanitize/ and runs the ones that
# drive the audio path: the effects chain (blocks longer than announced included), the modulation
# matrix, the processor shell and the real-time checks.
#   scripts/run-sanitized-tests.sh              the audio-path tests
#   scripts/run-sanitized-tests.sh --all        every unit test, then the editor tests (without a display:
#                                               the windowed ones skip), then the plug-in's window opened
#                                               through the VST3 host test under Xvfb, with leak checking
# Each test program runs split into JOBS shards at once (default: the cores, at most 4).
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

# A test program run as $jobs shards at once (GoogleTest's own sharding), each shard's output printed
# whole once all have ended; fails when any shard failed.
run_sharded() { # run_sharded <program> [argument...]
    local program=$1 shard status=0
    shift
    local pids=()
    for ((shard = 0; shard < jobs; shard++)); do
        GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard "$program" "$@" >"$program.shard-$shard.log" 2>&1 &
        pids+=($!)
    done
    for ((shard = 0; shard < jobs; shard++)); do
        wait "${pids[$shard]}" || status=1
    done
    for ((shard = 0; shard < jobs; shard++)); do
        cat "$program.shard-$shard.log"
    done
    return "$status"
}

# From the build folder, as under CTest.
cd build-sanitize/tests
run_sharded ./halvane_unit_tests --gtest_filter="$filter"

if [ "${1:-}" = "--all" ]; then
    cmake --build .. --target halvane_editor_tests -j"$jobs"
    # Without a display: JUCE 7.0.5's own GIF decoder, which builds the X11 dragging-hand cursor,
    # trips UBSan (an index below its buffer) as soon as a window shows that cursor.
    (unset DISPLAY; run_sharded ./halvane_editor_tests)
    cd ../..

    # The whole bundle built with the sanitizers, its window opened, resized and closed ten times by the
    # VST3 host test while audio runs, and created, shown and closed as DAWs do around a sound set from
    # the host side; leaks are checked at exit. Reports go to files: the host test captures stderr while
    # it runs.
    if command -v xvfb-run >/dev/null; then
        cmake --build build-sanitize --target halvane_host_tests -j"$jobs"
        reports="$PWD/build-sanitize/editor-host-reports"
        rm -rf "$reports"
        mkdir -p "$reports"

        if ! HALVANE_VST3_BUNDLE="$PWD/build-sanitize/HalvaneStrellX_artefacts/Debug/VST3/Halvane Strell X.vst3" \
             ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:log_path=$reports/asan" \
             UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/host/sanitizer-suppressions.txt:log_path=$reports/ubsan" \
             xvfb-run -a -s "-screen 0 1920x1080x24" \
                 build-sanitize/tests/halvane_host_tests_artefacts/Debug/halvane_host_tests \
                 --gtest_filter='EditorHostTest.*:HostViews/EditorKeepsTheSound.*' >"$reports/output.txt" 2>&1; then
            cat "$reports"/*
            exit 1
        fi

        cat "$reports/output.txt"

        # JUCE's own count of its objects, printed when the plug-in unloads.
        if grep -q "Leaked objects detected" "$reports/output.txt"; then
            echo "the plug-in leaked JUCE objects" >&2
            exit 1
        fi
    fi
fi
