#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang in build-fuzz/ and runs each for a bounded time.
# Prints one line per target (runs, seconds, crashes); the fuzzer's own output goes to
# build-fuzz/logs/<target>.log. Exits non-zero when a target finds a crash or a broken invariant
# (the input is kept under build-fuzz/artifacts/). HALVANE_FUZZ_SECONDS sets the time per target
# (default 45), HALVANE_FUZZ_JOBS the build jobs (default 2).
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

for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    log="$build/logs/$name.log"
    mkdir -p "$corpus" "$artifacts"

    echo "fuzzing $name for ${seconds} s (output: $log)"
    t0=$SECONDS
    rc=0
    # The processor creates and reads the user preset folder: a home of its own keeps the user's out.
    HOME="$PWD/$build/home" "$build/tests/fuzz/halvane_fuzz_$name" \
        -max_total_time="$seconds" \
        -timeout=20 \
        -rss_limit_mb=4096 \
        -max_len=65536 \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts" \
        -dict="tests/fuzz/$name.dict" \
        "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || rc=$?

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
done

echo "fuzz: $passed passed, $failed failed"
(( failed == 0 ))
