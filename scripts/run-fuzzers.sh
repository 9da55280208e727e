#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang in build-fuzz/ and runs each for a bounded time.
# Exits non-zero when a target finds a crash or a broken invariant (the input is kept under
# build-fuzz/artifacts/). HALVANE_FUZZ_SECONDS sets the time per target (default 45),
# HALVANE_FUZZ_JOBS the build jobs (default 2).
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

status=0

for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"

    echo "== fuzzing $name for ${seconds} s"
    "$build/tests/fuzz/halvane_fuzz_$name" \
        -max_total_time="$seconds" \
        -timeout=20 \
        -rss_limit_mb=4096 \
        -max_len=65536 \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts" \
        -dict="tests/fuzz/$name.dict" \
        "$corpus" "tests/fuzz/corpus/$name" || status=1
done

exit $status
