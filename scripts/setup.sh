#!/usr/bin/env bash
# Installs the packages the build needs (and only those) and builds the plug-in (Release).
#   scripts/setup.sh            build only; the bundle stays in build/
#   scripts/setup.sh --install  also copy the bundle into ~/.vst3 for a DAW
# Root (or sudo) is needed only while packages are missing: see scripts/install-packages.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

copy=OFF
case "${1:-}" in
    "")        ;;
    --install) copy=ON ;;
    *)         echo "usage: $0 [--install]" >&2; exit 2 ;;
esac

scripts/install-packages.sh build

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHALVANE_COPY_TO_USER_VST3="$copy"
cmake --build build --target HalvaneStrellX_VST3 -j"$(nproc)"

bundle="Halvane Strell X.vst3"
echo
echo "Built:  build/HalvaneStrellX_artefacts/Release/VST3/$bundle"
echo "Symbols: build/HalvaneStrellX.debug"
[ "$copy" = ON ] && echo "Installed: $HOME/.vst3/$bundle"
exit 0
