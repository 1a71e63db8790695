#!/usr/bin/env bash
# solve-level.sh BUILD_DIR LEVEL: what CI runs for every bundled level. Solves the level with
# "ordtool solve" (which fails on no solution or on a dead end the level does not mark as
# intended), then plays the replay it wrote with the game headless from a fresh save and
# checks that the save holds the level as completed.
set -euo pipefail
build=$1
level=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/ordtool" solve "$build/content" "$level" --budget "${SOLVE_BUDGET:-60}" \
    --jobs "${SOLVE_JOBS:-2}" --write-replay "$work/solution.replay" --json "$work/report.json"
if [ -x "$build/src/puzzlebox" ]; then
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/src/puzzlebox" --headless \
        --content "$build/content" --data-dir "$work/data" --level "$level" \
        --replay "$work/solution.replay" --log "$work/log.txt" >/dev/null
    if ! "$build/tools/ordtool" dump "$work/data/save.bin" --as player |
        grep -q "\"$level\""; then
        echo "solve-level: the solution replay does not complete $level" >&2
        cat "$work/solution.replay" >&2
        exit 1
    fi
    echo "solve-level: the solution replay completes $level"
fi
