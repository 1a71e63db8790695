#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the game and the tests need and this
# machine lacks, and any packages named on its command line (scripts/clang-tidy.sh names
# its own). Safe to run again: it asks apt only for missing packages.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang-format
    clang-16 libclang-rt-16-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    nlohmann-json3-dev libfontconfig-dev libzstd-dev libunibreak-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-dejavu-core fonts-droid-fallback fonts-nanum
    # The window tests and scripts/measure-window.sh: a display with Mesa's software GL.
    xvfb libgl1-mesa-dri xfonts-base
    # content/Music/generate.py encodes the music loops it makes as Ogg Vorbis.
    sox libsox-fmt-base
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
