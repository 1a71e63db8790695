#!/usr/bin/env bash
# web.sh: builds the game for a phone's browser into build-web/site/ and prints that folder.
# web.sh serve [PORT]: builds if needed, then serves it on 127.0.0.1:PORT (default 8080).
#
# Installs what is missing (Emscripten, fonttools, the libraries' Debian sources), builds
# the libraries once into build-web/sysroot (again only when their sources or flags
# change), compiles the content with the desktop's own ordtool (build-web/host), and links
# the game with Emscripten. JOBS sets the build parallelism (default: every core): the
# libraries and the host build run side by side under one make's job slots, as most of a
# library's time is its configure checks, one at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PUZZLEBOX_WEB_BUILD:-$root/build-web}
jobs=${JOBS:-$(nproc)}

mode=build
port=8080
case "${1:-}" in
    "") ;;
    serve) mode=serve; port=${2:-8080} ;;
    # One library or the host build, run by the build's own makefile (below).
    --library | --host) mode=${1#--}; library=${2:-} ;;
    *) echo "usage: $0 [serve [PORT]]" >&2; exit 2 ;;
esac

if [ "$mode" = build ] || [ "$mode" = serve ]; then
    "$root/scripts/install-deps.sh"
    "$root/scripts/web-deps.sh"
fi

# The libraries: name, Debian source package, CMake folder inside the source (or
# "configure" for one built by its configure script), the libraries it needs, options. A
# library added to the game is one more line here. The first starts first: SDL, the
# longest (its configure checks, then the three libraries on it). SDL is built with the
# subsystems the game uses (the sensor stays: SDL_Init asks for it; tilt itself comes
# from the page).
sysroot=$out/sysroot
libraries=(
    "sdl2|libsdl2|.||-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF"
    "zstd|libzstd|build/cmake||-DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF"
    "freetype|freetype|.||-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
    "sdl2_ttf|libsdl2-ttf|.|sdl2 freetype|-DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_LIBRARY=$sysroot/lib/libfreetype.a -DFREETYPE_INCLUDE_DIRS=$sysroot/include/freetype2"
    "sdl2_image|libsdl2-image|.|sdl2|-DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_BACKEND_STB=OFF"
    "sdl2_mixer|libsdl2-mixer|.|sdl2|-DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB"
    # libunibreak's line for the day its Debian source is on the mirror (this one lists
    # 1.1-2.1 but answers 404 for its files; meanwhile the web build breaks lines by the
    # plain rules of line_breaks.cpp, which the desktop's tests hold to libunibreak's):
    # "unibreak|libunibreak|configure||--disable-shared --enable-static"
)
# As the Release build type has it; given there rather than as CMAKE_C_FLAGS, which every
# configure check would compile and link with too.
lib_flags="-O3 -DNDEBUG"

# Emscripten's own cache is read-only and frozen; a writable copy is kept under the build.
export EM_CACHE=$out/em-cache
export EM_FROZEN_CACHE=
if [ "$mode" = build ] || [ "$mode" = serve ]; then
    if [ ! -f "$EM_CACHE/.copied" ]; then
        rm -rf "$EM_CACHE"
        mkdir -p "$out"
        cp -a /usr/share/emscripten/cache "$EM_CACHE"
        touch "$EM_CACHE/.copied"
    fi
fi
emversion=$(emcc --version | sed -n 1p)
# Emscripten's JavaScript tools need Debian's node-acorn, which a Node.js from elsewhere
# (NodeSource's) does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The sources, as Debian ships them (patches applied).
fetch_source() {
    local package=$1 dir=$out/sources/$1
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir"
        mkdir -p "$dir/download"
        (cd "$dir/download" && apt-get source --download-only -qq "$package" >/dev/null)
        local dsc
        dsc=$(ls "$dir/download"/*.dsc | head -1)
        dpkg-source -x "$dsc" "$dir/tree" >/dev/null 2>"$dir/unpack.log" ||
            { cat "$dir/unpack.log" >&2; exit 1; }
        basename "$dsc" >"$dir/.unpacked"
    fi
}

entry_of() {
    local entry
    for entry in "${libraries[@]}"; do
        [ "${entry%%|*}" = "$1" ] && { printf '%s' "$entry"; return; }
    done
    echo "no library $1" >&2
    exit 1
}

# What a library is built from: its source version, its options, the compiler and what the
# libraries it needs were built from. Its stamp holds this; a change rebuilds it and those
# that need it.
key_of() {
    local name package subdir deps options dep key
    IFS='|' read -r name package subdir deps options <<<"$(entry_of "$1")"
    key="$emversion $(cat "$out/sources/$package/.unpacked") $subdir $options $lib_flags"
    for dep in $deps; do
        key="$key $(key_of "$dep" | sha256sum | cut -c1-16)"
    done
    printf '%s' "$key"
}

build_library() {
    local name package subdir deps options key stamp build
    IFS='|' read -r name package subdir deps options <<<"$(entry_of "$1")"
    key=$(key_of "$name")
    stamp=$sysroot/stamps/$name
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ] && return
    echo "== building $name for the web ($(cat "$out/sources/$package/.unpacked"))"
    build=$out/lib-build/$name
    rm -rf "$build"
    mkdir -p "$build"
    # No -j: make's job slots (MAKEFLAGS) are shared with the other builds.
    if [ "$subdir" = configure ]; then
        # shellcheck disable=SC2086
        (cd "$out/sources/$package/tree" && { [ -x configure ] || autoreconf -fi; } &&
            cd "$build" && CFLAGS="$lib_flags" emconfigure "$out/sources/$package/tree/configure" \
                --prefix="$sysroot" $options && emmake make && emmake make install) \
            >"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
    else
        # shellcheck disable=SC2086
        emcmake cmake -S "$out/sources/$package/tree/$subdir" -B "$build" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$lib_flags" \
            -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" \
            -DCMAKE_PREFIX_PATH="$sysroot" -DSDL2_DIR="$sysroot/lib/cmake/SDL2" \
            -DCMAKE_POLICY_DEFAULT_CMP0074=NEW $options >"$build.log" 2>&1 ||
            { tail -30 "$build.log" >&2; exit 1; }
        cmake --build "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
        cmake --install "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
    fi
    echo "$key" >"$stamp"
}

# The content is compiled by the desktop's ordtool (a host build without the front end):
# ordtool and the content alone (the desktop builds check the floors).
build_host() {
    if ! { cmake -S "$root" -B "$out/host" -DPUZZLEBOX_FRONTEND=OFF -DPUZZLEBOX_TESTS=OFF \
        -DPUZZLEBOX_BENCH=OFF -DCMAKE_BUILD_TYPE=Release &&
        cmake --build "$out/host" --target content; } >"$out/host.log" 2>&1; then
        tail -30 "$out/host.log" >&2
        exit 1
    fi
}

case "$mode" in
    library) build_library "$library"; exit 0 ;;
    host) build_host; exit 0 ;;
esac

mkdir -p "$sysroot/stamps" "$sysroot/include" "$out/lib-build"
# nlohmann-json: the header folder alone (its CMake package would put /usr/include first).
if [ ! -d "$sysroot/include/nlohmann" ] ||
    ! diff -rq /usr/include/nlohmann "$sysroot/include/nlohmann" >/dev/null; then
    rm -rf "$sysroot/include/nlohmann"
    cp -r /usr/include/nlohmann "$sysroot/include/nlohmann"
fi

# The libraries and the host build as one makefile's targets, each library after those it
# needs, all in JOBS slots: the builds' own makes take their slots from it.
makefile=$out/lib-build/libraries.mk
{
    # The host build beside the first library, the others as slots free up.
    printf 'all: %s host' "${libraries[0]%%|*}"
    for entry in "${libraries[@]:1}"; do printf ' %s' "${entry%%|*}"; done
    printf '\n.PHONY: all host\nhost:\n\t+@"%s" --host\n' "$root/scripts/web.sh"
    for entry in "${libraries[@]}"; do
        IFS='|' read -r name package subdir deps options <<<"$entry"
        fetch_source "$package"
        printf '.PHONY: %s\n%s: %s\n\t+@"%s" --library %s\n' "$name" "$name" "$deps" "$root/scripts/web.sh" "$name"
    done
} >"$makefile"
make -s -f "$makefile" -j "$jobs" all

# The game.
export PKG_CONFIG_LIBDIR=$sysroot/lib/pkgconfig
export PKG_CONFIG_PATH=
emcmake cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DSDL2_DIR="$sysroot/lib/cmake/SDL2" -DPUZZLEBOX_WEB_SYSROOT="$sysroot" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DPUZZLEBOX_WEB_CONTENT="$out/host/content" -DPUZZLEBOX_WEB_SITE="$out/site" \
    -DPUZZLEBOX_TESTS=OFF -DPUZZLEBOX_BENCH=OFF >/dev/null
cmake --build "$out/game" -j "$jobs" --target puzzlebox_site

echo "$out/site"
if [ "$mode" = serve ]; then
    # PUZZLEBOX_WEB_HOST=0.0.0.0 lets a phone on the same network in.
    exec python3 "$root/scripts/web_serve.py" "$out/site" "$port" --host "${PUZZLEBOX_WEB_HOST:-127.0.0.1}"
fi
