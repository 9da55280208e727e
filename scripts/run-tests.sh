#!/usr/bin/env bash
# Builds and runs every test, in five stages:
#   1. unit and host tests: the unit, editor and VST3 host tests (CTest; Debug, a JUCE assertion
#      fails its test; on a virtual X display when xvfb-run exists),
#   2. sanitized tests: the unit and editor tests again under AddressSanitizer and UBSan,
#   3. fuzzing: the fuzz targets over host state and preset documents, for a bounded time,
#   4. Windows build: the Windows x64 cross build,
#   5. Windows smoke test: that build loaded and played under Wine.
# scripts/run-tests.sh --quick runs only the first stage. JOBS=N sets the parallel jobs (default: cores).
#
# First installs the missing packages of the build's and the tests' sets (and the Windows set for a
# full run) through scripts/install-packages.sh. Every stage runs even when an earlier one failed,
# except the smoke test, which needs the Windows build. The summary at the end lists, per stage,
# the tests passed, failed and skipped, with the reason for each skip; the exit status is non-zero
# when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
    "")      ;;
    --quick) quick=1 ;;
    *)       echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

package_sets=(build tests)
(( quick )) || package_sets+=(windows)
scripts/install-packages.sh "${package_sets[@]}" || exit 1

jobs="${JOBS:-$(nproc)}"
started=$SECONDS

#-------------------------------------------------------------------------------------------------
# A stage function prints what it does and sets these; its exit status says whether it passed.
passed=0 failed=0 skipped=0
notes=()

summary=()
stages_failed=0
declare -A stage_status=()

run_stage() { # run_stage <name> <function>
    local name=$1 function=$2 t0=$SECONDS status mark=PASS line
    passed=0 failed=0 skipped=0
    notes=()
    echo
    echo "==== $name"
    "$function"
    status=$?
    stage_status[$name]=$status
    if (( status != 0 )); then
        mark=FAIL
        stages_failed=$((stages_failed + 1))
    fi
    line=$(printf '%s  %-22s %5d passed, %d failed, %d skipped  (%d s)' \
                  "$mark" "$name" "$passed" "$failed" "$skipped" $((SECONDS - t0)))
    (( status != 0 && failed == 0 )) && line+="; did not finish (exit code $status)"
    summary+=("$line")
    local note
    for note in ${notes[@]+"${notes[@]}"}; do
        summary+=("        $note")
    done
}

skip_stage() { # skip_stage <name> <reason>
    summary+=("$(printf 'SKIP  %-22s %s' "$1" "$2")")
}

# "Suite.Test: reason" for every skipped test in GoogleTest output (one process or many, as in
# CTest's log), each once.
gtest_skip_reasons() {
    awk '
        /^\[ RUN      \] / { test = $4; reason = "" }
        /: Skipped$/       { if ((getline line) > 0) reason = line }
        /^\[  SKIPPED \] [^ ]+ \(/ {
            if (!($4 in seen)) { seen[$4] = 1; print $4 ": " (reason == "" ? "no reason given" : reason) }
            reason = ""
        }' "$@"
}

# One of GoogleTest's totals ("[  PASSED  ] 293 tests.") summed over every program in a log.
gtest_total() { # gtest_total PASSED|SKIPPED|FAILED <log>
    sed -nE "s/^\[  $1 +\] ([0-9]+) tests?(\.|, listed below:)$/\1/p" "$2" | awk '{ n += $1 } END { print n + 0 }'
}

add_skip_notes() { # add_skip_notes <gtest output file>...
    local line
    while IFS= read -r line; do
        notes+=("skipped $line")
    done < <(gtest_skip_reasons "$@")
}

#-------------------------------------------------------------------------------------------------
unit_and_host_tests() {
    cmake -S . -B build-tests \
        -DCMAKE_BUILD_TYPE=Debug \
        -DHALVANE_BUILD_TESTS=ON \
        -DHALVANE_LOG_ASSERTIONS=ON \
        -DHALVANE_WERROR=ON || return
    cmake --build build-tests -j"$jobs" || return

    # The editor tests open windows: give them a virtual display when there is one to be had.
    local display=()
    command -v xvfb-run >/dev/null && display=(xvfb-run -a -s "-screen 0 1920x1080x24")

    local log=build-tests/ctest-output.log status
    ${display[@]+"${display[@]}"} ctest --test-dir build-tests --output-on-failure -j"$jobs" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}

    passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec' "$log")
    skipped=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped ' "$log")
    failed=$(( $(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log") - passed - skipped ))
    add_skip_notes build-tests/Testing/Temporary/LastTest.log
    return "$status"
}

sanitized_tests() {
    local log=build-sanitize/tests-output.log status
    mkdir -p build-sanitize
    scripts/run-sanitized-tests.sh --all 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}

    passed=$(gtest_total PASSED "$log")
    skipped=$(gtest_total SKIPPED "$log")
    failed=$(gtest_total FAILED "$log")
    add_skip_notes "$log"
    return "$status"
}

fuzzing() {
    local log=build-fuzz/fuzz-output.log status line
    mkdir -p build-fuzz
    HALVANE_FUZZ_JOBS="$jobs" scripts/run-fuzzers.sh 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}

    while IFS= read -r line; do
        case "$line" in
            PASS\ *) passed=$((passed + 1)) ;;
            FAIL\ *) failed=$((failed + 1)) ;;
        esac
        notes+=("$line")
    done < <(grep -E '^(PASS|FAIL) [A-Za-z]+: ' "$log")
    return "$status"
}

windows_build() {
    if scripts/build-windows.sh build-win; then
        passed=1
    else
        failed=1
        return 1
    fi
}

windows_smoke_test() {
    local log=build-win/smoke-test-output.log status counts
    scripts/windows-smoke-test.sh build-win 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}

    counts=$(sed -nE 's/^smoke: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$log" | tail -n1)
    [[ -n "$counts" ]] && read -r passed failed <<<"$counts"

    # "SKIP <what>: <reason>" from the loader (its lines end in CR LF under Wine).
    local line
    while IFS= read -r line; do
        skipped=$((skipped + 1))
        notes+=("skipped ${line#SKIP }")
    done < <(tr -d '\r' <"$log" | grep '^SKIP ')
    return "$status"
}

#-------------------------------------------------------------------------------------------------
run_stage "unit and host tests" unit_and_host_tests

if (( quick )); then
    for name in "sanitized tests" "fuzzing" "Windows build" "Windows smoke test"; do
        skip_stage "$name" "not run with --quick"
    done
else
    run_stage "sanitized tests" sanitized_tests
    run_stage "fuzzing" fuzzing
    run_stage "Windows build" windows_build
    if (( stage_status["Windows build"] == 0 )); then
        run_stage "Windows smoke test" windows_smoke_test
    else
        skip_stage "Windows smoke test" "the Windows build failed"
    fi
fi

echo
if (( stages_failed == 0 )); then
    echo "==== all stages passed in $((SECONDS - started)) s"
else
    echo "==== $stages_failed stage(s) FAILED, $((SECONDS - started)) s"
fi
printf '  %s\n' "${summary[@]}"
(( stages_failed == 0 ))
