#!/usr/bin/env bash
# Writes the generated reference pages: docs/components.md from the type registry. Run it
# after registering or changing a component type; a test fails while the page is stale.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target ordtool >/dev/null
"$build/tools/ordtool" types --markdown >"$root/docs/components.md"
echo "wrote docs/components.md"
