#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the three builds CI runs:
#   build-test     GCC: the tests
#   build-asan     clang 16 with AddressSanitizer and UBSan: the tests, and each fuzz target
#                  run for FUZZ_SECONDS (default 60) on its seed corpus, all five at once
#   build-release  GCC Release: the tests
#   build-web      the web build (scripts/web.sh) played in a phone-sized headless Chromium
#                  by tests/web/level1.mjs, against build-test's headless screenshot
# --quick runs only the first, --sanitize only the second, --web only the last. JOBS sets
# the build and test parallelism (default: every core). CTest fails when a build holds no
# tests.
set -euo pipefail
case "${1:-}" in
    "" | --quick | --sanitize | --web) ;;
    *) echo "usage: $0 [--quick | --sanitize | --web]" >&2; exit 2 ;;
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

run_web() {
    echo "== build-web"
    "$root/scripts/web-deps.sh" --browser
    "$root/scripts/web.sh" >/dev/null
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
    # The desktop's picture of the same moment, for the comparison.
    cmake -S "$root" -B "$root/build-test" "${gcc_options[@]}" >/dev/null
    cmake --build "$root/build-test" -j "${JOBS:-$(nproc)}" --target puzzlebox >/dev/null
    local shot=$root/build-web/desktop-level1.png
    "$root/build-test/src/puzzlebox" --headless --level Level_1 --seconds 2.5 \
        --screenshot "$shot" >/dev/null 2>&1
    node "$root/tests/web/level1.mjs" "$root/build-web/site" "$shot"
}

if [ "${1:-}" = "--web" ]; then
    run_web
    exit 0
fi
if [ "${1:-}" = "--sanitize" ]; then
    run_suite build-asan "${asan_options[@]}" "-DPUZZLEBOX_FUZZ_SECONDS=${FUZZ_SECONDS:-60}"
    exit 0
fi
run_suite build-test "${gcc_options[@]}"
[ "${1:-}" = "--quick" ] && exit 0
run_suite build-asan "${asan_options[@]}" "-DPUZZLEBOX_FUZZ_SECONDS=${FUZZ_SECONDS:-60}"
run_suite build-release "${release_options[@]}"
run_web
