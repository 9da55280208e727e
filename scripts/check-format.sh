#!/usr/bin/env bash
# Checks that the project's own C++ sources follow .clang-format; CTest runs it with the unit tests.
#   scripts/check-format.sh          report every file that would change, fail if any would
#   scripts/check-format.sh --fix    reformat them in place
# Exits 77, which CTest shows as a skip, when clang-format 14 is not installed: other versions lay code
# out differently.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
    if [ -n "$candidate" ] && command -v "$candidate" > /dev/null 2>&1 \
        && "$candidate" --version | grep -q 'version 14\.'; then
        formatter="$candidate"
        break
    fi
done

if [ -z "$formatter" ]; then
    echo "format check skipped: clang-format 14 is not installed"
    exit 77
fi

# Every C++ file of the plug-in and its tests.
folders=(source tests)
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    echo "reformatted ${#files[@]} files"
    exit 0
fi

# One line per file that would change, not one per difference.
failed="$("$formatter" --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)"

if [ -n "$failed" ]; then
    echo "$failed" | sed 's/^/does not follow .clang-format: /'
    echo "scripts/check-format.sh --fix reformats them"
    exit 1
fi

echo "${#files[@]} files follow .clang-format"
