#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. With --sanitize the
# suite is built and run a second time under AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

run_suite() {
    local dir=$1; shift
    "$root/scripts/build.sh" "$dir" "$@"
    ctest --test-dir "$root/$dir" --output-on-failure -j "$(nproc)" --timeout 600
}

run_suite build
if [ "${1:-}" = "--sanitize" ]; then
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite build-sanitize -DPUZZLEBOX_SANITIZE=ON -DPUZZLEBOX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
fi
