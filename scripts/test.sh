#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the three builds CI runs:
#   build-test     GCC: the tests
#   build-asan     clang 16 with AddressSanitizer and UBSan: the tests, and each fuzz target
#                  run for FUZZ_SECONDS (default 60) on its seed corpus, all five at once
#   build-release  GCC Release: the tests
# --quick runs only the first, --sanitize only the second. JOBS sets the build and test
# parallelism (default: every core). CTest fails when a build holds no tests.
set -euo pipefail
case "${1:-}" in
    "" | --quick | --sanitize) ;;
    *) echo "usage: $0 [--quick | --sanitize]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=builds.sh
source "$root/scripts/builds.sh"
"$root/scripts/install-deps.sh"

run_suite() {
    local dir=$1; shift
    echo "== $dir"
    "$root/scripts/build.sh" "$dir" "$@"
    ctest --test-dir "$root/$dir" --output-on-failure --no-tests=error -j "${JOBS:-$(nproc)}" \
        --timeout 600 -LE fuzz
    # The fuzz tests run for a fixed time each, one core apiece: all at once, whatever JOBS
    # is, so that none waits for a free slot.
    local fuzz
    fuzz=$(ctest --test-dir "$root/$dir" -N -L fuzz | sed -n 's/^Total Tests: //p')
    if [ "${fuzz:-0}" -gt 0 ]; then
        ctest --test-dir "$root/$dir" --output-on-failure -j "$fuzz" --timeout 600 -L fuzz
    fi
}

if [ "${1:-}" = "--sanitize" ]; then
    run_suite build-asan "${asan_options[@]}" "-DPUZZLEBOX_FUZZ_SECONDS=${FUZZ_SECONDS:-60}"
    exit 0
fi
run_suite build-test "${gcc_options[@]}"
[ "${1:-}" = "--quick" ] && exit 0
run_suite build-asan "${asan_options[@]}" "-DPUZZLEBOX_FUZZ_SECONDS=${FUZZ_SECONDS:-60}"
run_suite build-release "${release_options[@]}"
