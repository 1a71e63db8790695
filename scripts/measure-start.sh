#!/usr/bin/env bash
# Start -> first frame shown, the game's against the smallest SDL window's (SDL's software
# renderer into the window's framebuffer, one clear and present), both measured from
# before main, in turn, on an Xvfb display of its own. Prints one line a run and the medians.
#
#   scripts/measure-start.sh [BUILD_DIR] [RUNS] [WxH]      (defaults: build, 7, 540x960)
#   taskset -c 0,1 scripts/measure-start.sh build 7 1080x1920
#
# The game runs from the main menu with a fresh save; its sprite cache and GL answer are
# whatever $XDG_CACHE_HOME holds (run it twice for a warm start). Needs xvfb and g++.
set -euo pipefail
build=${1:-build}
runs=${2:-7}
size=${3:-540x960}
game=$build/src/puzzlebox
[ -x "$game" ] || { echo "no game at $game (build it first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "needs Xvfb (apt-get install xvfb)" >&2; exit 2; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/min.cpp" <<'CPP'
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
static const Uint64 start = SDL_GetPerformanceCounter();
int main(int, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("min", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::atoi(argv[1]), std::atoi(argv[2]), 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::printf("%.0f\n", (SDL_GetPerformanceCounter() - start) * 1000.0 /
                              SDL_GetPerformanceFrequency());
    SDL_Quit();
}
CPP
# shellcheck disable=SC2046 # sdl2-config gives words
g++ -O2 "$work/min.cpp" -o "$work/min" $(sdl2-config --cflags --libs)

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x2048x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

mins=() games=()
for run in $(seq "$runs"); do
    m=$("$work/min" "${size%x*}" "${size#*x}")
    data=$work/data$run
    "$game" --data-dir "$data" --log "$work/log$run" --seconds 0.5 --size "$size" \
        >/dev/null 2>&1 || true
    g=$(sed -n 's/.*First frame shown \([0-9]*\) ms after start.*/\1/p' "$work/log$run" | head -1)
    echo "run $run: minimal window ${m} ms, game ${g:-?} ms"
    mins+=("$m") games+=("${g:-0}")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m=$(median "${mins[@]}") g=$(median "${games[@]}")
echo "medians: minimal window $m ms, game $g ms ($(awk -v a="$g" -v b="$m" 'BEGIN { printf "%.2f", a / b }')x)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"
