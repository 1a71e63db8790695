#!/usr/bin/env bash
# Installs, from Debian's packages, what the web build needs and this machine lacks:
# Emscripten, fonttools (font subsets), and a deb-src entry for the mirror the system
# already uses, so that the libraries' sources come from Debian too. With --browser also
# Chromium, for the browser test. Safe to run again.
set -euo pipefail

packages=(emscripten python3-fonttools dpkg-dev librsvg2-bin)
[ "${1:-}" = "--browser" ] && packages+=(chromium)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
need_root() {
    [ ${#as_root[@]} -eq 0 ] || command -v sudo >/dev/null ||
        { echo "Need root or sudo to install: $*" >&2; exit 1; }
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# A deb-src twin of every deb822 "deb" entry the system has (same mirror, suites and
# keys), unless source entries are there already.
src_list=/etc/apt/sources.list.d/puzzlebox-deb-src.sources
updated=0
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    need_root deb-src
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$src_list" ] && continue
        # Only the system's own Debian entries, not third-party repositories.
        grep -q 'URIs: *https\?://[^ ]*debian' "$f" || continue
        awk 'BEGIN { RS=""; ORS="\n\n" }
             /(^|\n)Types: *deb(\n|$)/ && /URIs: *https?:\/\/[^ \n]*debian/ {
                 sub(/Types: *deb/, "Types: deb-src"); print }' "$f" >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
    fi
    if [ -s "$tmp" ]; then
        "${as_root[@]}" install -m 644 "$tmp" "$src_list"
    fi
    if [ -s "$tmp.list" ]; then
        "${as_root[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/puzzlebox-deb-src.list
    fi
    rm -f "$tmp" "$tmp.list"
    "${as_root[@]}" apt-get update -qq
    updated=1
fi

[ ${#missing[@]} -eq 0 ] && exit 0
need_root "${missing[*]}"
echo "Installing: ${missing[*]}"
[ $updated -eq 1 ] || "${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
