#!/usr/bin/env bash
# Builds and runs every test: a format and include style check of all sources, the Release build
# with the end-to-end tests, the same build and tests against JUCE 8 (Debian 13's source package,
# built once by scripts/build-juce8.sh; on four cores or more), one brief run of the benchmarks,
# the JUCE-free unit tests built for x86-64-v3 (fused multiply-add available), the unit tests on
# the portable code (the x86 SIMD paths off), the unit tests once more under AddressSanitizer +
# UndefinedBehaviorSanitizer (with the state fuzz corpus replayed), the lock-free tests under
# ThreadSanitizer, and, where clang's libFuzzer is installed, one minute of coverage-guided fuzzing
# of the state loader. Prints CTest's summary of each run; exits non-zero on any failure.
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

# Our C++ sources, every folder.
cxx_sources() { find app bench circuit editor engine fuzz mirrak numerics tests -name '*.cpp' -o -name '*.h'; }

stage "Format check (clang-format-19) of all sources"
if ! cxx_sources | xargs -r clang-format-19 --dry-run -Werror; then
    echo "clang-format-19: the files above do not follow .clang-format (clang-format-19 -i <file>)"
    status=1
fi

stage "Include style: project headers as \"path/from/the/repository/root.h\", others in <>"
# A quoted include must name a file from the repository root; an angle include must not name one
# of our folders.
bad_includes=$(
    cxx_sources | xargs -r grep -HnE '^\s*#\s*include\s*"' | while IFS= read -r hit; do
        header=$(sed -E 's/^[^:]*:[0-9]+:\s*#\s*include\s*"([^"]*)".*/\1/' <<<"$hit")
        [ -f "$header" ] || echo "$hit"
    done
    cxx_sources | xargs -r grep -HnE '^\s*#\s*include\s*<(app|bench|circuit|editor|engine|fuzz|mirrak|numerics|tests)/'
)
if [ -n "$bad_includes" ]; then
    echo "$bad_includes"
    echo "include style: write project headers as #include \"engine/CorvaneProcessor.h\" (path from the root)"
    status=1
fi

stage "Release build and tests"
scripts/build.sh build -DCORVANE_BUILD_BENCH=ON || exit 1
run_ctest build -E '^e2e\.'
# The end-to-end tests drive the real application through X and a JACK server, one at a time: a
# click or a frame can come late on a busy machine, so a failed one runs again, up to three times
# in all (every failed run's output stays in the log).
run_ctest build -R '^e2e\.' --repeat until-pass:3

if [ "$jobs" -lt 4 ]; then
    # The framework and everything of ours compile once more: on a small machine that alone would
    # take most of the time budget.
    stage "JUCE 8 build and tests skipped on $jobs cores"
else
    stage "Build and tests against JUCE 8.0.x (Debian 13's source package)"
    # Fetched, built and installed once into a cache outside the checkout; later runs reuse it.
    if juce8=$(scripts/build-juce8.sh | tail -n1) && [ -n "$juce8" ] &&
        scripts/build.sh build-juce8 -DJUCE_DIR="$juce8" -DCORVANE_BUILD_BENCH=OFF; then
        run_ctest build-juce8 -E '^e2e\.'
        run_ctest build-juce8 -R '^e2e\.' --repeat until-pass:3
    else
        echo "JUCE 8: the framework or the build against it failed"
        status=1
    fi
fi

stage "Benchmarks, one brief run each (they must build and run, figures not checked)"
run_bench() {
    "$@" --benchmark_min_time=0.001 >/dev/null || { echo "benchmark failed: $*"; status=1; }
}
run_bench build/bench/engine_bench
# The solo channels' program rows run 937 blocks each: the lightest of them stands for all.
run_bench build/bench/circuit_bench --benchmark_filter=-circuitProgramSolo
run_bench build/bench/circuit_bench --benchmark_filter='circuitProgramSolo<ATypeCircuit>/gainDb:12/'
# The processor's timed rows run 2000 blocks each: one row per grade and the preparation.
run_bench build/bench/processor_bench \
    --benchmark_filter='BM_ProcessBlock/os:1/fir:0/preamp:(0|1|5)/|BM_ProcessBlock/os:0/fir:0/preamp:9/|BM_PrepareToPlay/rate:48000|BM_EqualiserPath|BM_AutomationSmallBlocks/block:16/hc:0'

stage "JUCE-free unit tests built for x86-64-v3 (AVX2, fused multiply-add)"
# Results must not depend on the instruction set compiled for: with a multiply-add fused anywhere
# (every target compiles with -ffp-contract=off) the bit-exact tests fail, among them the generated
# circuit kernels against the interpreted solves, the SSE2 forms against the AVX2 ones and the
# stereo equaliser against the per-channel one.
if [ "$(uname -m)" != x86_64 ]; then
    echo "x86-64-v3 build skipped: not an x86-64 machine"
else
    scripts/build.sh build-x86-64-v3 -DCORVANE_WITH_JUCE=OFF -DCORVANE_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS=-march=x86-64-v3 || exit 1
    if echo 'int main() { __builtin_cpu_init(); return __builtin_cpu_supports ("x86-64-v3") ? 0 : 1; }' \
        | c++ -x c++ -o build-x86-64-v3/runs-x86-64-v3 - && build-x86-64-v3/runs-x86-64-v3; then
        run_ctest build-x86-64-v3
    else
        echo "x86-64-v3 tests not run: this processor lacks AVX2, FMA or another x86-64-v3 feature (built only)"
    fi
fi

stage "Unit tests on the portable code (CORVANE_X86_SIMD=OFF: no SSE2 intrinsics, no AVX2 kernels)"
# The code every other processor compiles, held by the same tests to the same bits. The libraries
# that use JUCE are built too where the machine has four cores or more (JUCE's own objects come
# from the Release build's cache; ours compile again).
if [ "$jobs" -ge 4 ]; then
    portable_juce=ON
else
    portable_juce=OFF
    echo "on $jobs cores: the JUCE-free libraries and their tests only"
fi
scripts/build.sh build-portable -DCORVANE_X86_SIMD=OFF -DCORVANE_WITH_JUCE=$portable_juce \
    -DCORVANE_BUILD_BENCH=OFF || exit 1
run_ctest build-portable -E '^e2e\.'

stage "Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DCORVANE_ASAN=ON -DCORVANE_BUILD_BENCH=OFF || exit 1
# The knob drawers' smoke table (every style at five radii, three values, both families) spends
# its time in the framework's rasteriser, which is not instrumented; it runs in the Release stage.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest build-asan -E '^e2e\.|^mirrak\.Tables/KnobDrawer\.'

stage "Lock-free tests under ThreadSanitizer"
# Only the two programs holding these tests are built.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TSAN=ON -DCORVANE_WITH_JUCE=OFF \
    -DCORVANE_BUILD_BENCH=OFF >/dev/null && cmake --build build-tsan --target mirrak_core_tests engine_core_tests || exit 1
# WorkerHandOff: the circuit grade's hand-off of a block's second channel to a worker thread, also
# across preparations at new rates, type and grade changes and the worker's end while it sleeps.
TSAN_OPTIONS=halt_on_error=1 run_ctest build-tsan -R 'SampleRing|AnalyserConcurrency|MeterAccumulator|Publication|WorkerHandOff'

if [ "$jobs" -lt 4 ]; then
    # The fuzz build compiles JUCE once more with clang: on a small machine that alone would take
    # most of the time budget. The committed corpus is replayed under the sanitizers above.
    stage "State loader fuzzing skipped on $jobs cores (corpus replayed in the sanitizer stage)"
elif echo 'extern "C" int LLVMFuzzerTestOneInput (const char*, long) { return 0; }' \
    | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1; then
    stage "State loader fuzzing with libFuzzer under AddressSanitizer + UndefinedBehaviorSanitizer (60 s)"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_ASAN=ON -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF \
        -DCORVANE_BUILD_BENCH=OFF >/dev/null && cmake --build build-fuzz --target state_fuzz || exit 1
    # New inputs go to a scratch folder; the committed seeds are read only. An input that runs for
    # 10 s counts as a hang (each takes milliseconds; the harness is built before the first one).
    rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-fuzz/fuzz/state_fuzz \
        -max_total_time=60 -timeout=10 -max_len=8192 -dict=fuzz/state.dict -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus/state 2>&1 | tail -n 20
    [ "${PIPESTATUS[0]}" -eq 0 ] && echo "state fuzzing: no finding" || { echo "state fuzzing: FAILED"; status=1; }
else
    stage "State loader fuzzing skipped: no clang with libFuzzer"
fi

stage "Done"
exit $status
