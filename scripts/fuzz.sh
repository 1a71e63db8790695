#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS]: runs one fuzz target (records_fuzz, player_store_fuzz,
# templates_fuzz, ordtool_fuzz, replay_fuzz) for SECONDS (default 600) on its seed corpus,
# in the sanitizer build. New inputs go to build-asan/tests/fuzz/found/TARGET; a failing
# input is written to the working directory as crash-*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh TARGET [SECONDS]}
seconds=${2:-600}
# shellcheck source=builds.sh
source "$root/scripts/builds.sh"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-asan" "${asan_options[@]}" >/dev/null
cmake --build "$root/build-asan" -j "${JOBS:-$(nproc)}" --target "$target"
found="$root/build-asan/tests/fuzz/found/$target"
mkdir -p "$found"
dict=()
[ -f "$root/tests/fuzz/$target.dict" ] && dict=(-dict="$root/tests/fuzz/$target.dict")
exec "$root/build-asan/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" "$found" "$root/tests/fuzz/corpus/$target"
