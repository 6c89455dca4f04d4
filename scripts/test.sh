#!/usr/bin/env bash
# Builds and runs every test: the Release build with the end-to-end tests, the unit tests once
# more under AddressSanitizer + UndefinedBehaviorSanitizer, and the lock-free tests under
# ThreadSanitizer. Prints CTest's summary of each run; exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

stage() { echo "=== $* (at ${SECONDS} s)"; }

run_ctest() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") || status=1
}

stage "Release build and tests"
scripts/build.sh build -DCORVANE_BUILD_BENCH=ON || exit 1
run_ctest build

stage "Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DCORVANE_ASAN=ON -DCORVANE_BUILD_BENCH=OFF || exit 1
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan -E '^e2e\.'

stage "Lock-free tests under ThreadSanitizer"
scripts/build.sh build-tsan -DCORVANE_TSAN=ON -DCORVANE_WITH_JUCE=OFF -DCORVANE_BUILD_BENCH=OFF || exit 1
TSAN_OPTIONS=halt_on_error=1 run_ctest build-tsan -R 'SampleRing|AnalyserConcurrency|MeterAccumulator|Publication'

stage "Done"
exit $status
