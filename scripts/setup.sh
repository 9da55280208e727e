#!/usr/bin/env bash
# Installs the packages and builds the plug-in (Release).
#   scripts/setup.sh            build only
#   scripts/setup.sh --install  also copy the bundle into ~/.vst3 for a DAW
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" scripts/install-packages.sh

copy=OFF
[ "${1:-}" = "--install" ] && copy=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHALVANE_COPY_TO_USER_VST3="$copy"
cmake --build build --target HalvaneStrellX_VST3 -j"$(nproc)"

echo "Built: build/HalvaneStrellX_artefacts/Release/VST3/Halvane Strell X.vst3"
