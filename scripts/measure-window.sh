#!/usr/bin/env bash
# Measures the game in a window under Xvfb (software GL, so the game draws with SDL's
# software renderer): time from start to the first frame shown, the CPU an idle window
# takes, and peak memory. Runs the game RUNS times and prints one line a run and the
# minimum, median and maximum.
#
#   scripts/measure-window.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
#   GAME_ARGS="--renderer gpu" scripts/measure-window.sh   (the GL renderer instead)
#   EMPTY_CACHE=1 scripts/measure-window.sh   (every run starts with an empty sprite cache)
#   SAVE=DIR scripts/measure-window.sh   (every run starts from a copy of the save in DIR)
#   REPLAY=content/Replays/Game.replay scripts/measure-window.sh build 1
#       (each run plays the replay in the window instead, the whole game, and prints the
#       game's figures of its drawn frames - median, 99th percentile, longest, how many over
#       16.7 ms - its slow frames' parts, the level switches' times as the game logs them,
#       and the peak memory; REPLAY_SECONDS stops it early)
#   GAME_ARGS="--size 1080x1920" ...   (a phone's whole canvas)
#
# Each run starts the main menu with a fresh save, waits IDLE_FROM seconds (default 12: the
# opening moves are over, and the sound device has gone to rest after its 10 s of silence),
# samples the process's CPU time and its threads' wake-ups (context switches) for IDLE_FOR
# seconds while nothing is touched, and reads VmHWM (peak resident memory) as it ends. The
# first-frame time is the game's own log line, measured from before main. Needs xvfb.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
idle_from=${IDLE_FROM:-12}
idle_for=${IDLE_FOR:-5}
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

# A display of our own; Xvfb names it on fd 3 once it is ready.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x2048x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Every thread's voluntary and involuntary context switches: its wake-ups.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }

if [ -n "${REPLAY:-}" ]; then
    for run in $(seq "$runs"); do
        data=$work/data$run log=$work/log$run
        [ -n "${SAVE:-}" ] && cp -r "$SAVE" "$data"
        [ -n "${EMPTY_CACHE:-}" ] && export XDG_CACHE_HOME=$work/cache$run
        replay_args=(--replay "$REPLAY")
        [ -n "${REPLAY_SECONDS:-}" ] && replay_args+=(--seconds "$REPLAY_SECONDS")
        # shellcheck disable=SC2086 # GAME_ARGS is words
        "$game" --data-dir "$data" --log "$log" "${replay_args[@]}" ${GAME_ARGS:-} >/dev/null 2>&1 &
        pid=$!
        hwm=0
        while kill -0 "$pid" 2>/dev/null; do
            h=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
            [ -n "$h" ] && [ "$h" -gt "$hwm" ] && hwm=$h
            sleep 0.2
        done
        wait "$pid" || true
        loads=$(sed -n 's/.*\[shell\] Loaded .* in \([0-9.]*\) ms.*/\1/p' "$log" | sort -g |
            awk '{ v[NR] = $1 } END { if (NR) printf " %d switches: min %s, median %s, max %s ms.", NR, v[1], v[int((NR + 1) / 2)], v[NR] }')
        echo "run $run: $(sed -n 's/.*\[frames\] \(Drew .*\)/\1/p' "$log" | tail -1) Peak RSS $((hwm / 1024)) MB.$loads"
        sed -n 's/.*\[frames\] \(Slow frame .*\)/    \1/p' "$log"
    done
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"
    exit 0
fi

first=() idle=() peak=() wake=()
for run in $(seq "$runs"); do
    data=$work/data$run log=$work/log$run
    [ -n "${SAVE:-}" ] && cp -r "$SAVE" "$data"
    [ -n "${EMPTY_CACHE:-}" ] && export XDG_CACHE_HOME=$work/cache$run
    seconds=$(awk -v a="$idle_from" -v b="$idle_for" 'BEGIN { print a + b + 1 }')
    # shellcheck disable=SC2086 # GAME_ARGS is words
    "$game" --data-dir "$data" --log "$log" --seconds "$seconds" ${GAME_ARGS:-} >/dev/null 2>&1 &
    pid=$!
    sleep "$idle_from"
    c0=$(cpu_ticks "$pid") w0=$(wakeups "$pid")
    t0=$(date +%s.%N)
    sleep "$idle_for"
    c1=$(cpu_ticks "$pid") w1=$(wakeups "$pid")
    t1=$(date +%s.%N)
    hwm=0
    while kill -0 "$pid" 2>/dev/null; do
        h=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        [ -n "$h" ] && [ "$h" -gt "$hwm" ] && hwm=$h
        sleep 0.1
    done
    wait "$pid" || true
    ms=$(sed -n 's/.*First frame shown \([0-9]*\) ms after start.*/\1/p' "$log" | head -1)
    cpu=$(awk -v c="$((c1 - c0))" -v t="$ticks" -v a="$t0" -v b="$t1" \
        'BEGIN { printf "%.1f", 100 * c / t / (b - a) }')
    mb=$(awk -v k="$hwm" 'BEGIN { printf "%.0f", k / 1024 }')
    wps=$(awk -v w="$((w1 - w0))" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", w / (b - a) }')
    prefetch=$(sed -n 's/.*Prefetched sprites in \([0-9]*\) ms.*/, prefetch \1 ms/p' "$log" | head -1)
    echo "run $run: first frame ${ms:-?} ms, idle CPU ${cpu} % of a core, ${wps} wake-ups/s, peak RSS ${mb} MB$prefetch"
    first+=("${ms:-0}") idle+=("$cpu") peak+=("$mb") wake+=("$wps")
done

stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "min %s, median %s, max %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
echo "first frame (ms):     $(stats "${first[@]}")"
echo "idle CPU (% of core): $(stats "${idle[@]}")"
echo "idle wake-ups (/s):   $(stats "${wake[@]}")"
echo "peak RSS (MB):        $(stats "${peak[@]}")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"
