#!/usr/bin/env bash
# Renders the README's picture of the main page into docs/main-page.png: builds the editor test program
# in build-tests/ (Debug, like the test stage) and runs its one picture test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B build-tests \
    -DCMAKE_BUILD_TYPE=Debug \
    -DHALVANE_BUILD_TESTS=ON \
    -DHALVANE_LOG_ASSERTIONS=ON \
    -DHALVANE_WERROR=ON
cmake --build build-tests --target halvane_editor_tests -j"$jobs"

HALVANE_README_PICTURE="$PWD/docs/main-page.png" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    build-tests/tests/halvane_editor_tests --gtest_filter='ReadmePicture.*'

echo "docs/main-page.png written"
