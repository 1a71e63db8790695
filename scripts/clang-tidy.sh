#!/usr/bin/env bash
# clang-tidy.sh [FILE...]: runs clang-tidy 16 with the project's .clang-tidy over the game,
# the tools and the tests (or the files given) and fails on any finding. It configures a
# compile database of its own in build-tidy (clang 16, nothing is built). Not part of CI:
# a full run takes longer than CI's budget allows; run it before sending a change.
# JOBS sets the parallelism (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" clang-tidy-16
cmake -S "$root" -B "$root/build-tidy" -DCMAKE_CXX_COMPILER=clang++-16 -DPUZZLEBOX_BENCH=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if [ $# -gt 0 ]; then
    files=("$@")
else
    files=("$root/(src|tools|tests)/")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy-16 -clang-tidy-binary clang-tidy-16 -p "$root/build-tidy" -j "${JOBS:-$(nproc)}" \
    -quiet "${files[@]}" >"$log" 2>&1 || true
# Findings in the project's own files; system headers are filtered by .clang-tidy.
if grep -E "^$root/.*: (warning|error):" "$log"; then
    echo "clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: clean"
