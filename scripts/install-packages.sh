#!/usr/bin/env bash
# Installs what the build and every test need on Debian 12. Run as root (or through sudo).
set -euo pipefail

packages=(
    juce-modules-source cmake g++ pkg-config make
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth clang libclang-rt-14-dev
    # The Windows cross build and its smoke test under Wine.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev mingw-w64-tools libz-mingw-w64-dev wine64
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"
fi
