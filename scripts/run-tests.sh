#!/usr/bin/env bash
# Builds and runs every test:
#   1. the unit, editor and VST3 host tests (CTest under Xvfb; Debug, a JUCE assertion fails its test),
#   2. the unit tests again under AddressSanitizer and UBSan,
#   3. the fuzz targets over host state and preset documents, for a bounded time,
#   4. the Windows x64 cross build, loaded and played under Wine.
# scripts/run-tests.sh --quick runs only the first stage.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
started=$SECONDS
declare -a summary=()

stage() {
    local name="$1"; shift
    local t0=$SECONDS
    echo
    echo "==== $name"
    "$@"
    summary+=("$(printf '%-28s passed in %4d s' "$name" $((SECONDS - t0)))")
}

unit_and_host_tests() {
    cmake -S . -B build-tests \
        -DCMAKE_BUILD_TYPE=Debug \
        -DHALVANE_BUILD_TESTS=ON \
        -DHALVANE_LOG_ASSERTIONS=ON \
        -DHALVANE_WERROR=ON
    cmake --build build-tests -j"$jobs"
    # The editor tests open windows: give them a virtual display when there is one to be had.
    local display=()
    if command -v xvfb-run >/dev/null; then
        display=(xvfb-run -a -s "-screen 0 1920x1080x24")
    fi
    "${display[@]}" ctest --test-dir build-tests --output-on-failure -j"$jobs"
}

stage "unit and host tests" unit_and_host_tests

if [ "${1:-}" != "--quick" ]; then
    stage "sanitized unit tests" scripts/run-sanitized-tests.sh --all
    stage "fuzzing" env HALVANE_FUZZ_JOBS="$jobs" scripts/run-fuzzers.sh
    stage "Windows build" scripts/build-windows.sh build-win
    stage "Windows smoke test (Wine)" scripts/windows-smoke-test.sh build-win
fi

echo
echo "==== all tests passed in $((SECONDS - started)) s"
printf '  %s\n' "${summary[@]}"
