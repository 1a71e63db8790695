# The build configurations the scripts share; sourced, not run.
# shellcheck shell=bash

# GCC with the tests and benchmarks, unoptimised with line tables only: the build a change is
# tested in first, so it is the quickest to build (half the compile time of -O2 -g). The
# optimiser is the Release build's, and benchmarks are measured in a build of their own.
gcc_options=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1")
# Clang 16 with AddressSanitizer and UBSan, the tests and the libFuzzer targets; -O1 so that
# the fuzz targets get somewhere in their time.
asan_options=(-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
              -DPUZZLEBOX_SANITIZE=ON -DPUZZLEBOX_FUZZ=ON -DPUZZLEBOX_BENCH=OFF)
# GCC Release, as a player builds it, with the tests.
release_options=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DPUZZLEBOX_BENCH=OFF)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
