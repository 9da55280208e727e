#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang in build-fuzz/ and runs each for a bounded time.
# Prints one line per run (runs, seconds, crashes); the fuzzer's own output goes to
# build-fuzz/logs/<run>.log. Exits non-zero when a run finds a crash, a broken invariant or an input
# that takes too long (the input is kept under build-fuzz/artifacts/). Each target runs on inputs of
# up to 64 KiB; the preset documents run once more on inputs of up to 4 MiB from the start, where a
# check that is not linear in the text's size would show as a slow input. HALVANE_FUZZ_SECONDS sets
# the time per run (default 45), HALVANE_FUZZ_JOBS the build jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${HALVANE_FUZZ_SECONDS:-45}"
jobs="${HALVANE_FUZZ_JOBS:-2}"
build=build-fuzz
targets=(HostState PresetDocument)

cmake -S . -B "$build" \
    -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    -DHALVANE_BUILD_FUZZERS=ON

cmake --build "$build" -j"$jobs" --target "${targets[@]/#/halvane_fuzz_}"

mkdir -p "$build/logs" "$build/home"
passed=0
failed=0

# run_fuzzer <run name> <target> <libFuzzer option>...
run_fuzzer() {
    local name=$1 target=$2
    shift 2
    local corpus="$build/corpus/$name"
    local artifacts="$build/artifacts/$name/"
    local log="$build/logs/$name.log"
    mkdir -p "$corpus" "$artifacts"

    echo "fuzzing $name for ${seconds} s (output: $log)"
    local t0=$SECONDS rc=0
    # The processor creates and reads the user preset folder: a home of its own keeps the user's out.
    HOME="$PWD/$build/home" "$build/tests/fuzz/halvane_fuzz_$target" \
        -max_total_time="$seconds" \
        -rss_limit_mb=4096 \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts" \
        -dict="tests/fuzz/$target.dict" \
        "$@" \
        "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 || rc=$?

    local runs inputs crashes line
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)$/\1/p' "$log" | tail -n1)
    # Every crash, hang, leak or out-of-memory input is written out as a test unit.
    inputs=$(sed -nE 's/.*Test unit written to (.*)$/\1/p' "$log")
    crashes=$(grep -c . <<<"$inputs" || true)
    line="$name: ${runs:-?} runs in $((SECONDS - t0)) s, $crashes crash$([ "$crashes" -eq 1 ] || echo es)"

    if (( rc == 0 && crashes == 0 )); then
        echo "PASS $line"
        passed=$((passed + 1))
    else
        (( crashes > 0 )) && line+="; input kept as $(tr '\n' ' ' <<<"$inputs")"
        echo "FAIL $line; exit code $rc, see $log"
        failed=$((failed + 1))
    fi
}

for name in "${targets[@]}"; do
    run_fuzzer "$name" "$name" -timeout=20 -max_len=65536
done

# Large inputs from the first run on. An input that takes more than a few seconds is a failure: a linear
# check reads 4 MiB in milliseconds, even under the sanitizers. Its seed, made here rather than kept, is a
# long run of name bytes before a run of '=': the shape that made an earlier, quadratic check take minutes,
# which this run found again from that seed by growing the name run.
large="$build/corpus/PresetDocumentLargeInputs"
mkdir -p "$large"
{
    printf '<HALVANE_STRELL_PRESET '
    head -c 262144 /dev/zero | tr '\0' n
    head -c 1024 /dev/zero | tr '\0' =
    printf '/>'
} >"$large/name-run-then-equals"
run_fuzzer PresetDocumentLargeInputs PresetDocument -timeout=5 -max_len=4194304 -len_control=0

echo "fuzz: $passed passed, $failed failed"
(( failed == 0 ))
