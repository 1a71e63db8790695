#!/usr/bin/env bash
# Installs what is missing, builds the game (into build/, without the tests, which build in
# build-test/) and starts it. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DPUZZLEBOX_TESTS=OFF -DPUZZLEBOX_BENCH=OFF
exec "$root/build/src/puzzlebox" "$@"
