#!/usr/bin/env bash
# Builds the tests (Debug, JUCE assertions fail the test that hits them) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"

cmake -S . -B build-tests \
    -DCMAKE_BUILD_TYPE=Debug \
    -DHALVANE_BUILD_TESTS=ON \
    -DHALVANE_LOG_ASSERTIONS=ON \
    -DHALVANE_WERROR=ON
cmake --build build-tests -j"$jobs"

ctest --test-dir build-tests --output-on-failure -j"$jobs"
