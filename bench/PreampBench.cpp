// Cost of the static and reduced preamp models per channel sample, and of preparing the reduced
// model's coefficient tables. Flush-to-zero and denormals-are-zero are set as the block path sets
// them (MXCSR |= 0x8040).

#include "engine/dsp/PreampEngine.h"
#include "engine/dsp/RailTable.h"
#include "engine/dsp/ReducedCircuitModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double deviceRate = 48000.0;
constexpr int hostBlock = 512;

void setFlushToZero()
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
}

// Two channels of a 1 kHz sine at -6 dBFS (left) and a 1.3 kHz one at -10 dBFS (right).
std::vector<std::vector<float>> testSignal (int n, double rate)
{
    std::vector<std::vector<float>> x (2, std::vector<float> ((size_t)n));
    for (int i = 0; i < n; ++i)
    {
        x[0][(size_t)i] = (float)(0.5 * std::sin (2.0 * std::numbers::pi * 1000.0 * i / rate));
        x[1][(size_t)i] = (float)(0.316 * std::sin (2.0 * std::numbers::pi * 1300.0 * i / rate));
    }
    return x;
}

// items_per_second counts channel samples: ns per sample = 1e9 / items_per_second.
void reportPerSample (benchmark::State& state, int channelSamplesPerIteration)
{
    state.SetItemsProcessed (state.iterations() * channelSamplesPerIteration);
}

// Arguments: type (0 Off ... 4 A-Type), grade (0 static, 1 circuit-grade fallback), factor (1 or 8).
void BM_Static (benchmark::State& state)
{
    setFlushToZero();
    const int type = (int)state.range (0);
    const bool fallback = state.range (1) != 0;
    const int factor = (int)state.range (2);
    const int n = hostBlock * factor;
    const double rate = deviceRate * factor;

    dsp::PreampEngine engine;
    engine.prepare (rate);
    engine.type = type;
    engine.hq = fallback;
    engine.runStaticChangeActions();

    const auto input = testSignal (n, rate);
    auto work = input;
    const std::vector<float> gains ((size_t)n, 2.0f); // +6 dB, steady

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy (input[(size_t)c].begin(), input[(size_t)c].end(), work[(size_t)c].begin());
        engine.processStaticStereo (work[0].data(), work[1].data(), gains.data(), n, fallback);
        benchmark::DoNotOptimize (work[0].data());
        benchmark::DoNotOptimize (work[1].data());
    }
    reportPerSample (state, 2 * n);
    state.SetLabel (std::string (fallback ? "circuit fallback" : "static") + " x" + std::to_string (factor));
}

// Arguments: type (1 Brit ... 4 A-Type), factor (1 or 8), clip anti-aliasing (only at 1x).
void BM_Reduced (benchmark::State& state)
{
    setFlushToZero();
    const int type = (int)state.range (0);
    const int factor = (int)state.range (1);
    const bool antiAlias = state.range (2) != 0;
    const int n = hostBlock * factor;
    const double rate = deviceRate * factor;

    dsp::ReducedCircuitModel model;
    model.buildTables (deviceRate);
    model.select (type, factor, antiAlias);
    model.rampGain = model.rampTarget = 2.0f;

    const auto input = testSignal (n, rate);
    auto work = input;
    float* channels[] = {work[0].data(), work[1].data()};

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy (input[(size_t)c].begin(), input[(size_t)c].end(), work[(size_t)c].begin());
        model.processFrame (channels, 2, n);
        benchmark::DoNotOptimize (work[0].data());
        benchmark::DoNotOptimize (work[1].data());
    }
    reportPerSample (state, 2 * n);
    state.SetLabel (std::string ("reduced x") + std::to_string (factor)
                    + (model.channels[0].clipAntiAlias ? " aa" : ""));
}

// One model's coefficient set at 48 kHz; argument: model index, anti-aliasing curves.
void BM_ReducedPrepare (benchmark::State& state)
{
    const int m = (int)state.range (0);
    const bool antiAlias = state.range (1) != 0;
    const auto spec = dsp::ReducedCircuitSpec::forModel (m);
    auto coeffs = std::make_unique<dsp::ReducedCircuitCoefficients>();
    for (auto _ : state)
    {
        coeffs->prepare (deviceRate, spec, antiAlias);
        benchmark::DoNotOptimize (coeffs.get());
    }
}

// All sixteen coefficient sets, as preparation builds them.
void BM_ReducedBuildTables (benchmark::State& state)
{
    dsp::ReducedCircuitModel model;
    for (auto _ : state)
    {
        model.buildTables (deviceRate);
        benchmark::DoNotOptimize (model.tables.get());
    }
}
} // namespace

BENCHMARK (BM_Static)
    ->ArgNames ({"type", "hq", "factor"})
    ->ArgsProduct ({{0, 1, 2, 3, 4}, {0, 1}, {1, 8}})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Reduced)
    ->ArgNames ({"type", "factor", "aa"})
    ->Args ({1, 1, 1})
    ->Args ({2, 1, 1})
    ->Args ({3, 1, 1})
    ->Args ({4, 1, 1})
    ->Args ({1, 1, 0})
    ->Args ({2, 1, 0})
    ->Args ({3, 1, 0})
    ->Args ({4, 1, 0})
    ->Args ({1, 8, 0})
    ->Args ({2, 8, 0})
    ->Args ({3, 8, 0})
    ->Args ({4, 8, 0})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ReducedPrepare)
    ->ArgNames ({"model", "aa"})
    ->ArgsProduct ({{0, 1, 2, 3}, {0, 1}})
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReducedBuildTables)->Unit (benchmark::kMillisecond);
