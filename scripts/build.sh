#!/usr/bin/env bash
# Configures and builds the project (Release) into the folder given as $1 (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
launcher=()
if command -v ccache >/dev/null; then
    # A compiler cache: the sanitizer build compiles the framework with the Release build's
    # command lines, so it takes those objects from the cache. Paths below the repository are
    # hashed relative to the build folder, so every build folder shares the entries.
    # One framework source stamps its build date into the library (__DATE__, __TIME__): the
    # cache may serve it from another build of the same day's sources all the same.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir"
