// Costs of the equaliser: the analogue-matched fits that run on the audio thread while a control
// moves, and the per-sample filtering.

#include "engine/dsp/AnalogEQ.h"
#include "engine/dsp/FilterFit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <time.h>
#include <vector>

namespace
{

using dsp::fit::Coeffs;
using dsp::fit::Spec;

void fillCut (Spec* specs, double freqHz, double q, int n)
{
    const auto qs = dsp::AnalogEQ::cutSectionQs (q, n);
    for (int k = 0; k < n; ++k)
        specs[k] = {dsp::fit::lowPass, freqHz, qs[(size_t)k], 0.0};
}

// design() from scratch: a bell at 0.375 fs, a high shelf and a low-pass corner near Nyquist.
void BM_DesignCold (benchmark::State& state)
{
    const Spec specs[] = {{2, 18000.0, 2.0, 9.0}, {4, 16000.0, 0.71, -12.0}, {0, 20000.0, 0.7071, 0.0}};
    const Spec spec = specs[state.range (0)];
    for (auto _ : state)
        benchmark::DoNotOptimize (dsp::fit::design (spec, 48000.0, nullptr));
}
BENCHMARK (BM_DesignCold)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// design() warm-started from the design one knob step (1 %) away, as while a control moves.
void BM_DesignWarm (benchmark::State& state)
{
    const Spec specs[] = {{2, 18000.0, 2.0, 9.0}, {4, 16000.0, 0.71, -12.0}, {0, 20000.0, 0.7071, 0.0}};
    Spec spec = specs[state.range (0)];
    Spec previous = spec;
    previous.freqHz *= 0.99;
    const Coeffs warm = dsp::fit::design (previous, 48000.0, nullptr).coeffs;
    for (auto _ : state)
        benchmark::DoNotOptimize (dsp::fit::design (spec, 48000.0, &warm));
}
BENCHMARK (BM_DesignWarm)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// designCascade() of a high cut at 20 kHz, q 0.707, 44.1 kHz, 1 to 4 sections, cold.
void BM_DesignCascade (benchmark::State& state)
{
    const int n = (int)state.range (0);
    Spec specs[4];
    fillCut (specs, 20000.0, 0.707, n);
    Coeffs out[4];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (dsp::fit::designCascade (specs, n, 44100.0, nullptr, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_DesignCascade)->DenseRange (1, 4)->Unit (benchmark::kMicrosecond);

// The worst case: high cut at 30 kHz (above Nyquist), q 10, 4 sections, 44.1 kHz; cold, and
// warm-started from the design at 29.7 kHz.
void BM_DesignCascadeWorst (benchmark::State& state)
{
    Spec specs[4];
    fillCut (specs, 30000.0, 10.0, 4);
    Coeffs warm[4];
    Spec near[4];
    fillCut (near, 29700.0, 10.0, 4);
    dsp::fit::designCascade (near, 4, 44100.0, nullptr, warm);
    const bool useWarm = state.range (0) != 0;
    Coeffs out[4];
    double error = 0.0;
    for (auto _ : state)
    {
        error = dsp::fit::designCascade (specs, 4, 44100.0, useWarm ? warm : nullptr, out);
        benchmark::ClobberMemory();
    }
    state.counters["errorDb"] = error;
}
BENCHMARK (BM_DesignCascadeWorst)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

/** Every band active: low cut and high cut with four sections, the others one, all fitted or
    cookbook designs at 48 kHz. */
std::unique_ptr<dsp::AnalogEQ> makeFullEq()
{
    auto eq = std::make_unique<dsp::AnalogEQ>();
    const double fs = 48000.0;
    eq->prepare (fs);
    const auto qs = dsp::AnalogEQ::cutSectionQs (0.707, 4);
    Spec hc[4];
    fillCut (hc, 18000.0, 0.707, 4);
    Coeffs hcOut[4];
    dsp::fit::designCascade (hc, 4, fs, nullptr, hcOut);
    eq->bands[dsp::AnalogEQ::lowCut].numStages = 4;
    eq->bands[dsp::AnalogEQ::highCut].numStages = 4;
    for (int k = 0; k < 4; ++k)
    {
        eq->bands[dsp::AnalogEQ::lowCut].setStage (
            k, dsp::fit::cookbook ({dsp::fit::highPass, 40.0, qs[(size_t)k], 0.0}, fs));
        eq->bands[dsp::AnalogEQ::highCut].setStage (k, hcOut[k]);
    }
    eq->bands[dsp::AnalogEQ::lowBand].setStage (
        0, dsp::fit::cookbook ({dsp::fit::lowShelf, 100.0, 0.5, 4.0}, fs));
    bool fitted = false;
    eq->bands[dsp::AnalogEQ::mid1].setStage (
        0, eq->designBell (800.0, -3.0, 1.0, dsp::MidBandType::nEq, dsp::BiquadCoeffs{}, fitted));
    eq->bands[dsp::AnalogEQ::mid2].setStage (
        0, eq->designBell (6000.0, 5.0, 1.5, dsp::MidBandType::brit, dsp::BiquadCoeffs{}, fitted));
    eq->bands[dsp::AnalogEQ::highBand].setStage (
        0, dsp::fit::design ({dsp::fit::highShelf, 12000.0, 0.5, 3.0}, fs, nullptr).coeffs);
    return eq;
}

// applyChain over one 512-sample block, every band active (14 sections); items = samples.
void BM_ApplyChain (benchmark::State& state)
{
    auto eq = makeFullEq();
    std::vector<float> block (512);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    for (auto& x : block)
        x = u (rng);
    std::vector<float> work = block;
    for (auto _ : state)
    {
        std::copy (block.begin(), block.end(), work.begin());
        eq->applyChain (work.data(), (int)work.size(), 0, true);
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * (int64_t)block.size());
}
BENCHMARK (BM_ApplyChain);

// Baseline: the same 14 sections as a plain transposed-direct-form-II cascade with float state.
void BM_PlainFloatCascade (benchmark::State& state)
{
    auto eq = makeFullEq();
    struct S
    {
        float b0, b1, b2, a1, a2, s1 = 0.0f, s2 = 0.0f;
    };
    std::vector<S> stages;
    for (int b : {0, 2, 3, 4, 5, 1})
        for (int k = 0; k < eq->bands[(size_t)b].numStages; ++k)
        {
            const auto& c = eq->bands[(size_t)b].stages[0][(size_t)k].coeffs;
            stages.push_back ({(float)c.b0, (float)c.b1, (float)c.b2, (float)c.a1, (float)c.a2});
        }
    std::vector<float> block (512), work (512);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    for (auto& x : block)
        x = u (rng);
    for (auto _ : state)
    {
        std::copy (block.begin(), block.end(), work.begin());
        for (auto& st : stages)
        {
            float s1 = st.s1, s2 = st.s2;
            for (auto& x : work)
            {
                const float y = st.b0 * x + s1;
                s1 = st.b1 * x - st.a1 * y + s2;
                s2 = st.b2 * x - st.a2 * y;
                x = y;
            }
            st.s1 = s1;
            st.s2 = s2;
        }
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * (int64_t)block.size());
}
BENCHMARK (BM_PlainFloatCascade);

constexpr int sweepSteps =
    375; // one control sweep over one second: one redesign per 128-sample block at 48 kHz
constexpr double blockPeriodUs = 128.0 / 48000.0 * 1e6;

/** CPU time of the calling thread in us: what preemption by other processes does not inflate. */
double threadCpuUs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e6 * (double)t.tv_sec + 1e-3 * (double)t.tv_nsec;
}

/** One full sweep of the high-cut frequency from 1 kHz to 30 kHz through the equaliser's
    high-cut design: cookbook sections below 0.1 rate, a warm-started cascade fit above. */
double sweepHighCut (double rate, int n, double q, double& worstStepUs, double& worstCpuUs, int& fits)
{
    using clock = std::chrono::steady_clock;
    auto eq = std::make_unique<dsp::AnalogEQ>();
    eq->rate = rate;
    dsp::EqBandSettings settings;
    settings.q = q;
    settings.slope = n - 1;
    worstStepUs = 0.0;
    worstCpuUs = 0.0;
    fits = 0;
    double checksum = 0.0;
    for (int i = 0; i < sweepSteps; ++i)
    {
        const auto t0 = clock::now();
        const double cpu0 = threadCpuUs();
        settings.freqHz = 1000.0 * std::pow (30.0, (double)i / (sweepSteps - 1));
        fits += settings.freqHz >= dsp::AnalogEQ::fitFromRate * rate ? 1 : 0;
        eq->designHighCut (settings);
        checksum += eq->bands[dsp::AnalogEQ::highCut].stages[0][0].coeffs.b0;
        worstCpuUs = std::max (worstCpuUs, threadCpuUs() - cpu0);
        worstStepUs =
            std::max (worstStepUs, std::chrono::duration<double, std::micro> (clock::now() - t0).count());
    }
    return checksum;
}

/** One full sweep of a mid band from 200 Hz to 6 kHz through designBell, as the mapping calls it. */
double sweepMid (double rate, double& worstStepUs, double& worstCpuUs, int& fits)
{
    using clock = std::chrono::steady_clock;
    auto eq = std::make_unique<dsp::AnalogEQ>();
    eq->rate = rate;
    dsp::BiquadCoeffs current;
    bool fitted = false;
    worstStepUs = 0.0;
    worstCpuUs = 0.0;
    fits = 0;
    double checksum = 0.0;
    for (int i = 0; i < sweepSteps; ++i)
    {
        const auto t0 = clock::now();
        const double cpu0 = threadCpuUs();
        const double f = 200.0 * std::pow (30.0, (double)i / (sweepSteps - 1));
        fits += f >= 0.1 * rate ? 1 : 0;
        current = eq->designBell (f, 12.0, 2.0, dsp::MidBandType::nEq, current, fitted);
        checksum += current.b0;
        worstCpuUs = std::max (worstCpuUs, threadCpuUs() - cpu0);
        worstStepUs =
            std::max (worstStepUs, std::chrono::duration<double, std::micro> (clock::now() - t0).count());
    }
    return checksum;
}

// Sweeps at 48 kHz times 1, 2, 4 and 8. Time per iteration is one whole sweep of 375 steps;
// worstStepUs is the dearest single redesign in wall-clock time, worstStepCpuUs in the thread's CPU
// time, to hold against the 2667 us of a 128-sample block.
void BM_SweepHighCut (benchmark::State& state)
{
    const double rate = 48000.0 * (double)state.range (0);
    const int n = (int)state.range (1);
    const double q = state.range (2) == 0 ? 0.707 : 10.0;
    double worst = 0.0, worstOverall = 0.0, worstCpu = 0.0, worstCpuOverall = 0.0;
    int fits = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (sweepHighCut (rate, n, q, worst, worstCpu, fits));
        worstOverall = std::max (worstOverall, worst);
        worstCpuOverall = std::max (worstCpuOverall, worstCpu);
    }
    state.counters["fits"] = fits;
    state.counters["worstStepUs"] = worstOverall;
    state.counters["worstStepCpuUs"] = worstCpuOverall;
    state.counters["blockPeriodUs"] = blockPeriodUs;
}
BENCHMARK (BM_SweepHighCut)
    ->ArgsProduct ({{1, 2, 4, 8}, {2, 4}, {0, 1}})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (3);

void BM_SweepMid (benchmark::State& state)
{
    const double rate = 48000.0 * (double)state.range (0);
    double worst = 0.0, worstOverall = 0.0, worstCpu = 0.0, worstCpuOverall = 0.0;
    int fits = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (sweepMid (rate, worst, worstCpu, fits));
        worstOverall = std::max (worstOverall, worst);
        worstCpuOverall = std::max (worstCpuOverall, worstCpu);
    }
    state.counters["fits"] = fits;
    state.counters["worstStepUs"] = worstOverall;
    state.counters["worstStepCpuUs"] = worstCpuOverall;
    state.counters["blockPeriodUs"] = blockPeriodUs;
}
BENCHMARK (BM_SweepMid)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace
