// Costs of the whole processor: processBlock at 48 kHz stereo in 512-sample blocks for every
// oversampling factor, oversampling filter and preamp grade with every equaliser band active,
// and the worst block while a fitted band's control sweeps (its fit runs inside processBlock).
//
// Only processBlock is timed (manual time, steady_clock around the call); copying the input
// into the buffer is not. One benchmark iteration is one block. processBlock sets flush-to-zero
// itself (juce::ScopedNoDenormals).

#include "bench/BlockSpread.h"
#include "bench/GaussianNoise.h"
#include "bench/PinkNoise.h"
#include "circuit/CircuitSolver.h"
#include "engine/CorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChannels = 2;

/** Real time of one 512-sample block at 48 kHz: 10.667 ms. */
constexpr double kBlockPeriodUs = 1.0e6 * kBlock / kRate;
/** Real time of one 128-sample block at 48 kHz: 2.667 ms. */
constexpr double kSmallPeriodUs = 1.0e6 * 128 / kRate;

/** Blocks run untimed before measuring: 2.1 s, past the 40 ms gain smoothing and the 20 ms ramps. */
constexpr int kWarmupBlocks = 200;
/** Timed blocks per configuration: 21.3 s of audio. */
constexpr int kTimedBlocks = 2000;

/**
    A stereo test signal of 4 s that loops without a seam: a 1 kHz sine at -12 dBFS (48 samples per
    period, 4000 whole periods) plus uniform noise at about -60 dBFS RMS, independent per channel;
    or, from whiteNoise(), uniform white noise alone.
*/
class TestSignal
{
public:
    TestSignal()
        : TestSignal (std::pow (10.0f, -12.0f / 20.0f), 1.0e-3f * std::sqrt (3.0f))
    {
    }

    /** Uniform white noise on [-peak, peak] (RMS peak / sqrt 3), independent per channel. */
    static TestSignal whiteNoise (float peak) { return TestSignal (0.0f, peak); }

    /** A sine of amplitude amp plus uniform noise on [-noiseAmp, noiseAmp] (RMS noiseAmp / sqrt 3). */
    TestSignal (float amp, float noiseAmp)
    {
        std::mt19937 rng (20261216);
        std::uniform_real_distribution<float> noise (-noiseAmp, noiseAmp);
        for (int ch = 0; ch < kChannels; ++ch)
        {
            samples[(size_t)ch].resize ((size_t)length);
            for (int i = 0; i < length; ++i)
                samples[(size_t)ch][(size_t)i] =
                    amp * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / kRate)
                    + noise (rng);
        }
    }

    /** Pink noise at the given RMS in dBFS (pinkNoise()), independent per channel. */
    static TestSignal pinkNoise (double rmsDbfs)
    {
        TestSignal signal (0.0f, 0.0f);
        GaussianNoise source (0x2545f4914f6cdd1dull);
        for (auto& channel : signal.samples)
            channel = ::pinkNoise (source, (size_t)length, rmsDbfs);
        return signal;
    }

    /** Copies the next block (as long as the buffer, a divisor of 192000) into the buffer,
        continuing where the previous block ended. */
    void next (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int n = buffer.getNumSamples();
        jassert (length % n == 0);
        for (int ch = 0; ch < kChannels; ++ch)
            buffer.copyFrom (ch, 0, samples[(size_t)ch].data() + position, n);
        position = (position + n) % length;
    }

private:
    static constexpr int length = 375 * kBlock; // 192000 samples, a multiple of the 48-sample period
    std::array<std::vector<float>, kChannels> samples;
    int position = 0;
};

/** A processor on the heap, its block buffer and input, with helpers to set parameters and to time a block.
 */
struct Rig
{
    std::unique_ptr<CorvaneProcessor> proc = std::make_unique<CorvaneProcessor>();
    juce::AudioBuffer<float> buffer{kChannels, kBlock};
    juce::MidiBuffer midi;
    TestSignal input;

    void set (const char* id, float plainValue)
    {
        auto* param = proc->apvts.getParameter (id);
        jassert (param != nullptr);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    /** Every band active with non-zero gains, the given oversampling and preamp; then prepared
        (prepareToPlay comes after the oversampling mode, as it sets the latency). */
    void configure (int oversampleMode, int fir, int preampKind)
    {
        set ("oversampleMode", (float)oversampleMode);
        set ("oversampleFilter", (float)fir);

        set ("lcFreq", 40.0f);
        set ("lcBypass", 0.0f);
        set ("hcFreq", 18000.0f);
        set ("hcBypass", 0.0f);
        set ("lowGain", 3.0f);
        set ("lowBypass", 0.0f);
        set ("mid1Freq", 800.0f);
        set ("mid1Gain", -4.0f);
        set ("mid1Bypass", 0.0f);
        set ("mid2Freq", 2500.0f);
        set ("mid2Gain", 5.0f);
        set ("mid2Bypass", 0.0f);
        set ("highGain", -2.0f);
        set ("highBypass", 0.0f);

        // preampKind: 0 off (bypassed), 1..4 static Brit/N-Type/FSF/A-Type, 5..8 reduced of the
        // same types, 9..12 the component-level circuits ("CIRCUIT HQ", at least 2x).
        set ("preampBypass", preampKind == 0 ? 1.0f : 0.0f);
        set ("preampType", preampKind == 0 ? 1.0f : (float)((preampKind - 1) % 4 + 1));
        set ("preampCircuit", preampKind >= 5 ? 1.0f : 0.0f);
        set ("preampHQ", preampKind >= 9 ? 1.0f : 0.0f);

        proc->setPlayConfigDetails (kChannels, kChannels, rate, buffer.getNumSamples());
        proc->prepareToPlay (rate, buffer.getNumSamples());
    }

    /** configure() at another device rate and block size. */
    void configure (double deviceRate, int blockSize, int oversampleMode, int fir, int preampKind)
    {
        rate = deviceRate;
        buffer.setSize (kChannels, blockSize);
        configure (oversampleMode, fir, preampKind);
    }

    /** The circuit grade at maximum drive (pad +10 dB, preampGain +24 dB) or at +12 dB (pad
        unity) on pink noise at the given RMS (dBFS). */
    void driveCircuits (bool maximum, int driveDb, int rmsDb)
    {
        set ("preampPad", maximum ? 2.0f : 1.0f);
        set ("preampGain", maximum ? (float)driveDb - 10.0f : (float)driveDb);
        input = TestSignal::pinkNoise (rmsDb);
    }

    /** Runs one block untimed. */
    void run()
    {
        input.next (buffer);
        proc->processBlock (buffer, midi);
    }

    /** Runs one block and returns the wall time processBlock took in seconds; lastCpuSeconds
        gets the CPU time this thread spent in it, which excludes time preempted by other work. */
    double timed()
    {
        input.next (buffer);
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        proc->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        lastCpuSeconds = threadCpuSeconds() - cpuStart;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[buffer.getNumSamples() - 1]);
        return std::chrono::duration<double> (end - start).count();
    }

    double lastCpuSeconds = 0.0;
    double rate = kRate; ///< device rate of configure()

    /** Runs kWarmupBlocks blocks untimed. */
    void warmUp()
    {
        for (int i = 0; i < kWarmupBlocks; ++i)
            run();
    }

    /** One timed block per benchmark iteration (manual time); sets the items processed (input
        sample frames), "rt_factor", block duration / processing time, and "worst_load", the
        slowest block's processing time / block duration (above 1 that block alone misses its
        deadline). Returns the total processing time in seconds. */
    double timeBlocks (benchmark::State& state)
    {
        double total = 0.0, slowest = 0.0;
        for (auto _ : state)
        {
            const double seconds = timed();
            total += seconds;
            slowest = std::max (slowest, seconds);
            state.SetIterationTime (seconds);
        }
        const double blocks = (double)state.iterations();
        state.SetItemsProcessed (state.iterations() * kBlock);
        state.counters["rt_factor"] = blocks * kBlock / kRate / total;
        state.counters["worst_load"] = slowest / (kBlock / kRate);
        return total;
    }

    static double threadCpuSeconds() noexcept
    {
        timespec t{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double)t.tv_sec + 1.0e-9 * (double)t.tv_nsec;
    }
};

const char* const typeNames[]{"Brit", "N-Type", "FSF", "A-Type"};

//==============================================================================================
// processBlock per 512-sample stereo block. Arguments: oversampleMode (0..3 = 1x..8x),
// oversampleFilter (0 IIR, 1 FIR), preamp (0 off, 1..4 static of each type, 5..8 reduced).
// Counters: ns per input sample (per stereo sample frame; per channel sample it is half) and the
// real-time factor, block duration / processing time; latency (samples), the effective
// oversampling factor and whether the reduced model ran confirm the configuration.
void BM_ProcessBlock (benchmark::State& state)
{
    const int mode = (int)state.range (0);
    const int fir = (int)state.range (1);
    const int preampKind = (int)state.range (2);

    Rig rig;
    rig.configure (mode, fir, preampKind);
    rig.warmUp();
    const double total = rig.timeBlocks (state);
    const double blocks = (double)state.iterations();
    state.counters["ns_per_sample"] = 1.0e9 * total / (blocks * kBlock);
    state.counters["latency"] = rig.proc->getLatencySamples();
    state.counters["factor"] = rig.proc->effectiveFactor.load();
    state.counters["reduced"] = rig.proc->reduced.active ? 1.0 : 0.0;

    juce::String label;
    label << (1 << mode) << "x " << (fir ? "FIR" : "IIR") << " ";
    if (preampKind == 0)
        label << "preamp off";
    else
        label << (preampKind >= 9   ? "circuit HQ "
                  : preampKind >= 5 ? "reduced "
                                    : "static ")
              << typeNames[(preampKind - 1) % 4];
    state.SetLabel (label.toStdString());
}
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({"os", "fir", "preamp"})
    ->ArgsProduct ({{0, 1, 2, 3}, {0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Iterations (kTimedBlocks)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// The component-level circuits at 48 kHz, 1x chosen (run at 2x, the circuits at 96 kHz), IIR.
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({"os", "fir", "preamp"})
    ->ArgsProduct ({{0}, {0}, {9, 10, 11, 12}})
    ->Iterations (kTimedBlocks / 4)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

/** One channel's counter of every circuit added up (only the chosen type's moves). */
std::uint64_t channelTotal (const Rig& rig, size_t ch, std::uint64_t CircuitSolver::Counters::* counter)
{
    const auto& p = rig.proc->preamp;
    return p.nTypeCircuits[ch].solver.counters().*counter + p.britCircuits[ch].solver.counters().*counter
           + p.fsfCircuits[ch].solver.counters().*counter + p.aTypeCircuits[ch].solver.counters().*counter;
}

/** The counters of every circuit added up, both channels. */
std::uint64_t circuitTotal (const Rig& rig, std::uint64_t CircuitSolver::Counters::* counter)
{
    return channelTotal (rig, 0, counter) + channelTotal (rig, 1, counter);
}

/** The solves one circuit channel made so far: Newton iterations, chord steps and op-amp model
    solves, each one factorisation or substitution of the full system. */
std::uint64_t channelSolves (const Rig& rig, size_t ch)
{
    using Counters = CircuitSolver::Counters;
    return channelTotal (rig, ch, &Counters::newtonIterations) + channelTotal (rig, ch, &Counters::chordSteps)
           + channelTotal (rig, ch, &Counters::modelSolves);
}

//==============================================================================================
// The component-level circuits driven hard, at 48 kHz, 1x chosen (run at 2x, the circuits at
// 96 kHz), IIR. Arguments: preamp (9..12 as above), preamp gain in dB and program: gain 12
// (preampGain +12 dB, pad unity) with white noise at -13 dBFS RMS, or 34 (preampGain +24 dB, pad
// +10 dB) with white noise peaking at 0 dBFS (-4.8 dBFS RMS) or, with sine 1, a 1 kHz sine at
// 0 dBFS; the noise is independent per channel. Counters as BM_ProcessBlock, and per circuit
// sample of the timed blocks (both channels): "newton" the Newton iterations (each with a new
// factorisation), "chord" the simplified steps with the factors of the iteration before, "retried"
// the share of samples whose first Newton attempt failed; "held" the samples held at the previous solution
// over the warm-up and the timed blocks together (a count, not a share).
void BM_CircuitDriven (benchmark::State& state)
{
    const int preampKind = (int)state.range (0);
    const int gainDb = (int)state.range (1);
    const bool sine = state.range (2) != 0;

    Rig rig;
    rig.configure (0, 0, preampKind);
    const bool hot = gainDb > 24;
    rig.set ("preampPad", hot ? 2.0f : 1.0f);
    rig.set ("preampGain", hot ? (float)gainDb - 10.0f : (float)gainDb);
    if (sine)
        rig.input = TestSignal (hot ? 1.0f : std::pow (10.0f, -13.0f / 20.0f), 0.0f);
    else
        rig.input = TestSignal::whiteNoise (hot ? 1.0f : std::sqrt (3.0f) * std::pow (10.0f, -13.0f / 20.0f));

    auto total = [&rig] (std::uint64_t CircuitSolver::Counters::* counter)
    { return circuitTotal (rig, counter); };
    using Counters = CircuitSolver::Counters;
    const std::uint64_t heldBefore = total (&Counters::stepFailures);
    rig.warmUp();
    const std::uint64_t newtonBefore = total (&Counters::newtonIterations);
    const std::uint64_t retriesBefore = total (&Counters::stepRetries);
    const std::uint64_t chordBefore = total (&Counters::chordSteps);

    const double seconds = rig.timeBlocks (state);
    const double blocks = (double)state.iterations();
    const double circuitSamples = blocks * kBlock * rig.proc->effectiveFactor.load() * kChannels;
    state.counters["ns_per_sample"] = 1.0e9 * seconds / (blocks * kBlock);
    state.counters["factor"] = rig.proc->effectiveFactor.load();
    state.counters["newton"] = (double)(total (&Counters::newtonIterations) - newtonBefore) / circuitSamples;
    state.counters["retried"] = (double)(total (&Counters::stepRetries) - retriesBefore) / circuitSamples;
    state.counters["chord"] = (double)(total (&Counters::chordSteps) - chordBefore) / circuitSamples;
    state.counters["held"] = (double)(total (&Counters::stepFailures) - heldBefore);
    state.SetLabel (std::string ("circuit HQ ") + typeNames[(preampKind - 1) % 4] + " +"
                    + std::to_string (gainDb) + (sine ? " dB, sine" : " dB, noise"));
}
BENCHMARK (BM_CircuitDriven)
    ->ArgNames ({"preamp", "gainDb", "sine"})
    ->ArgsProduct ({{9, 10, 11, 12}, {12}, {0}})
    ->Iterations (kTimedBlocks / 8)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// At +34 dB a block may cost many times its real time: fewer blocks.
BENCHMARK (BM_CircuitDriven)
    ->ArgNames ({"preamp", "gainDb", "sine"})
    ->ArgsProduct ({{9, 10, 11, 12}, {34}, {0, 1}})
    ->Iterations (kTimedBlocks / 40)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

/**
    How the circuit grade spreads a stereo block over threads: 0 as the processor chooses per
    block, 1 both channels on the audio thread in every block, 2 the second channel on the worker
    thread in every block. A build whose processor has no worker thread runs every block on the
    audio thread whatever the choice.
*/
template <typename Engine>
void chooseCircuitThreads (Engine& preamp, int choice)
{
    if constexpr (requires { preamp.minimumHandOffSteps; })
    {
        if (choice == 1)
            preamp.minimumHandOffSteps = std::numeric_limits<int>::max();
        else if (choice == 2)
            preamp.minimumHandOffSteps = 1;
    }
}

/** Blocks whose second channel ran on the worker thread so far (0 without a worker thread). */
template <typename Engine>
double handedOffBlocks (const Engine& preamp)
{
    if constexpr (requires { preamp.handedOffBlocks; })
        return (double)preamp.handedOffBlocks;
    else
        return 0.0;
}

/**
    Warms the rig up and times one block per benchmark iteration (manual time: the wall time of
    processBlock, the wait for a worker thread included). Counters: "mean_load" and "p99_load",
    the mean and 99th-percentile block cost as a fraction of the block's duration, "late" the
    blocks that cost more than their duration, "mean_us" the mean block cost in us; "solves_p99"
    the 99th percentile of a block's solves (Newton iterations, chord steps and op-amp model
    solves of the busier circuit channel) as a multiple of their mean, the spread of the solver's
    own work: where p99_load / mean_load is larger, the rest of the slow blocks is the machine's.
    Per circuit channel-sample of the timed blocks "newton" the Newton iterations, "chord" the
    simplified steps with the factors of the iteration before, "retried" the share of samples
    whose first Newton attempt failed; "paired" the share of Newton iterations solved together
    with the other channel's, "two_threads" the share of timed blocks whose second channel ran on
    the worker thread, and "held" the samples held at the previous solution over the warm-up and
    the timed blocks together (a count, not a share).

    The blocks run back to back, so a real-time worker thread busy with every block's second
    channel can work through more than 95 % of each second; where the system throttles real-time
    threads (Linux: sched_rt_runtime_us, 95 % of each second by default) it then stops the
    worker for the rest of the second (up to 50 ms): at most one slow block, often late, per
    second of the run, which the same work paced in real time does not meet.
*/
void timeCircuitBlocks (benchmark::State& state, Rig& rig)
{
    using Counters = CircuitSolver::Counters;
    const std::uint64_t heldBefore = circuitTotal (rig, &Counters::stepFailures);
    rig.warmUp();
    const std::uint64_t newtonBefore = circuitTotal (rig, &Counters::newtonIterations);
    const std::uint64_t pairedBefore = circuitTotal (rig, &Counters::pairedIterations);
    const std::uint64_t retriesBefore = circuitTotal (rig, &Counters::stepRetries);
    const std::uint64_t chordBefore = circuitTotal (rig, &Counters::chordSteps);
    const double handedOffBefore = handedOffBlocks (rig.proc->preamp);

    const int block = rig.buffer.getNumSamples();
    const double blockSeconds = block / rig.rate;
    std::vector<double> loads, solves;
    loads.reserve ((size_t)state.max_iterations);
    solves.reserve ((size_t)state.max_iterations);
    std::array<std::uint64_t, 2> solvesSoFar{channelSolves (rig, 0), channelSolves (rig, 1)};
    for (auto _ : state)
    {
        const double seconds = rig.timed();
        loads.push_back (seconds / blockSeconds);
        state.SetIterationTime (seconds);
        // The busier channel's solves: with two threads the block waits for it.
        const std::array<std::uint64_t, 2> now{channelSolves (rig, 0), channelSolves (rig, 1)};
        solves.push_back ((double)std::max (now[0] - solvesSoFar[0], now[1] - solvesSoFar[1]));
        solvesSoFar = now;
    }
    const double blocks = (double)loads.size();
    const auto late = std::count_if (loads.begin(), loads.end(), [] (double load) { return load > 1.0; });
    const BlockSpread load = blockSpread (loads), solve = blockSpread (solves);

    // Circuit channel-samples: the processing samples of both channels over the sub-rate.
    const double processingRate = rig.rate * rig.proc->effectiveFactor.load();
    const double subRate = std::max (1.0, std::round (processingRate / 96000.0));
    const double circuitSamples = blocks * block * rig.proc->effectiveFactor.load() * kChannels / subRate;
    const auto newton = circuitTotal (rig, &Counters::newtonIterations) - newtonBefore;
    state.SetItemsProcessed (state.iterations() * block);
    state.counters["mean_load"] = load.mean;
    state.counters["p99_load"] = load.p99;
    state.counters["late"] = (double)late;
    state.counters["solves_p99"] = solve.mean > 0.0 ? solve.p99 / solve.mean : 0.0;
    state.counters["mean_us"] = 1.0e6 * blockSeconds * load.mean;
    state.counters["factor"] = rig.proc->effectiveFactor.load();
    state.counters["newton"] = (double)newton / circuitSamples;
    state.counters["chord"] =
        (double)(circuitTotal (rig, &Counters::chordSteps) - chordBefore) / circuitSamples;
    state.counters["retried"] =
        (double)(circuitTotal (rig, &Counters::stepRetries) - retriesBefore) / circuitSamples;
    state.counters["paired"] =
        newton > 0 ? (double)(circuitTotal (rig, &Counters::pairedIterations) - pairedBefore) / (double)newton
                   : 0.0;
    state.counters["two_threads"] = (handedOffBlocks (rig.proc->preamp) - handedOffBefore) / blocks;
    state.counters["held"] = (double)(circuitTotal (rig, &Counters::stepFailures) - heldBefore);
}

std::string circuitLabel (int preampKind, bool maximum, int rmsDb)
{
    return std::string ("circuit HQ ") + typeNames[(preampKind - 1) % 4]
           + (maximum ? " maximum drive" : " +12 dB") + ", pink " + std::to_string (rmsDb) + " dBFS";
}

//==============================================================================================
// The component-level circuits on program-like material: pink noise (independent per channel) at
// 48 kHz, 1x chosen (run at 2x, the circuits at 96 kHz), IIR, in 512-sample blocks. Arguments:
// preamp (9..12 as above), drive 34 (pad +10 dB, preampGain +24 dB: the maximum) or 12 (pad
// unity, +12 dB), and the program's RMS in dBFS. 937 timed blocks, 10 s of audio. Counters as
// timeCircuitBlocks().
void BM_CircuitProgram (benchmark::State& state)
{
    const int preampKind = (int)state.range (0);
    const int driveDb = (int)state.range (1);
    const int rmsDb = (int)state.range (2);

    Rig rig;
    rig.configure (0, 0, preampKind);
    rig.driveCircuits (driveDb > 24, driveDb, rmsDb);
    timeCircuitBlocks (state, rig);
    state.SetLabel (circuitLabel (preampKind, driveDb > 24, rmsDb));
}
BENCHMARK (BM_CircuitProgram)
    ->ArgNames ({"preamp", "drive", "rms"})
    ->ArgsProduct ({{9, 10, 11, 12}, {34}, {-14, -20}})
    ->Iterations (937)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CircuitProgram)
    ->ArgNames ({"preamp", "drive", "rms"})
    ->ArgsProduct ({{9, 10, 11, 12}, {12}, {-14}})
    ->Iterations (937)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

//==============================================================================================
// The circuit grade at the other processing rates, at maximum drive on pink noise at -14 dBFS RMS
// (the same samples at every rate: pink from 10 Hz up at 48 kHz, from 20 or 40 Hz up at 96 or
// 192 kHz), in 512-sample blocks, IIR: at 48 kHz with 4x (circuits at 96 kHz behind the
// sub-rate filters, sub-rate 2) and 8x (sub-rate 4) chosen, and at 96 and 192 kHz with 1x chosen
// (run at 2x: sub-rates 2 and 4). Arguments: preamp (9..12), device rate in Hz, oversampleMode.
// 938 timed blocks per case (10, 5 and 2.5 s of audio). Counters as timeCircuitBlocks().
void BM_CircuitRates (benchmark::State& state)
{
    const int preampKind = (int)state.range (0);
    const double rate = (double)state.range (1);
    const int mode = (int)state.range (2);

    Rig rig;
    rig.configure (rate, kBlock, mode, 0, preampKind);
    rig.driveCircuits (true, 34, -14);
    timeCircuitBlocks (state, rig);
    state.SetLabel (circuitLabel (preampKind, true, -14) + " at " + std::to_string ((int)rate / 1000)
                    + " kHz " + std::to_string (CorvaneProcessor::userFactors[(size_t)mode]) + "x");
}
BENCHMARK (BM_CircuitRates)
    ->ArgNames ({"preamp", "rate", "os"})
    ->Apply (
        [] (benchmark::internal::Benchmark* b)
        {
            for (int preampKind = 9; preampKind <= 12; ++preampKind)
                for (auto [rate, mode] : {std::pair{48000, 2}, {48000, 3}, {96000, 0}, {192000, 0}})
                    b->Args ({preampKind, rate, mode});
        })
    ->Iterations (938)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

//==============================================================================================
// The circuit grade in small host blocks at 48 kHz, 1x chosen (run at 2x, the circuits at 96 kHz),
// IIR, on pink noise at -14 dBFS RMS. Arguments: preamp (9..12), block size, drive (34 maximum,
// 12 +12 dB) and threads (chooseCircuitThreads: 0 as the processor chooses, 1 the audio thread
// alone, 2 the worker in every block). 2000 timed blocks per case. Counters as
// timeCircuitBlocks(); "mean_us" compares block sizes and thread choices directly.
void BM_CircuitBlockSize (benchmark::State& state)
{
    const int preampKind = (int)state.range (0);
    const int block = (int)state.range (1);
    const int driveDb = (int)state.range (2);
    const int threads = (int)state.range (3);

    Rig rig;
    rig.configure (kRate, block, 0, 0, preampKind);
    rig.driveCircuits (driveDb > 24, driveDb, -14);
    chooseCircuitThreads (rig.proc->preamp, threads);
    timeCircuitBlocks (state, rig);
    state.SetLabel (circuitLabel (preampKind, driveDb > 24, -14) + ", " + std::to_string (block)
                    + "-sample blocks, threads "
                    + (threads == 0   ? "as chosen"
                       : threads == 1 ? "one"
                                      : "two"));
}
// The small-block case as the processor runs it.
BENCHMARK (BM_CircuitBlockSize)
    ->ArgNames ({"preamp", "block", "drive", "threads"})
    ->ArgsProduct ({{9, 10, 11, 12}, {16}, {34, 12}, {0}})
    ->Iterations (2000)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// Where the hand-off starts to pay: one thread against two across block sizes (the threshold of
// the per-block choice, dsp::PreampEngine::handOffSteps), and what it gains in full blocks.
BENCHMARK (BM_CircuitBlockSize)
    ->ArgNames ({"preamp", "block", "drive", "threads"})
    ->ArgsProduct ({{9, 12}, {8, 16, 24, 32, 48, 64, 512}, {34, 12}, {1, 2}})
    ->Iterations (2000)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

//==============================================================================================
// The equaliser path alone, set up as the peer equalisers of the side-by-side figures: low cut
// 30 Hz with one second-order section (12 dB/oct) and Q 0.707, low shelf 100 Hz +3 dB, mid 1 bell
// 800 Hz -4 dB Q 1, mid 2 bell 3 kHz +5 dB Q 1.5, high shelf 8 kHz +2 dB, high cut 18 kHz with one
// section and Q 0.707; the preamp bypassed, 1x IIR, 48 kHz stereo in 512-sample blocks. The bell
// and shelf types are the parameters' defaults. Counters as BM_ProcessBlock; ns per stereo frame.
void BM_EqualiserPath (benchmark::State& state)
{
    Rig rig;
    rig.set ("oversampleMode", 0.0f);
    rig.set ("oversampleFilter", 0.0f);
    rig.set ("preampBypass", 1.0f);
    const std::pair<const char*, float> settings[]{
        {"lcFreq", 30.0f},   {"lcSlope", 0.0f},    {"lcQ", 0.707f},      {"lcBypass", 0.0f},
        {"lowFreq", 100.0f}, {"lowGain", 3.0f},    {"lowBypass", 0.0f},  {"mid1Freq", 800.0f},
        {"mid1Gain", -4.0f}, {"mid1Q", 1.0f},      {"mid1Bypass", 0.0f}, {"mid2Freq", 3000.0f},
        {"mid2Gain", 5.0f},  {"mid2Q", 1.5f},      {"mid2Bypass", 0.0f}, {"highFreq", 8000.0f},
        {"highGain", 2.0f},  {"highBypass", 0.0f}, {"hcFreq", 18000.0f}, {"hcSlope", 0.0f},
        {"hcQ", 0.707f},     {"hcBypass", 0.0f}};
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    rig.proc->setPlayConfigDetails (kChannels, kChannels, kRate, kBlock);
    rig.proc->prepareToPlay (kRate, kBlock);
    rig.warmUp();
    const double total = rig.timeBlocks (state);
    const double blocks = (double)state.iterations();
    state.counters["ns_per_frame"] = 1.0e9 * total / (blocks * kBlock);
    int sections = 0;
    for (size_t b = 0; b < dsp::AnalogEQ::numBands; ++b)
        sections += rig.proc->eq.bypass[b] ? 0 : rig.proc->eq.bands[b].numStages;
    state.counters["sections"] = sections;
}
BENCHMARK (BM_EqualiserPath)->Iterations (kTimedBlocks)->UseManualTime()->Unit (benchmark::kMicrosecond);

//==============================================================================================
// prepareToPlay of a new processor at a device rate. The eight circuits are built, prepared and
// calibrated once per process (the circuit benchmark times that) and copied into each processor;
// a warm-up preparation before the timed ones makes sure that has happened.
void BM_PrepareToPlay (benchmark::State& state)
{
    const double rate = (double)state.range (0);
    {
        // Reported once: the first preparation in the process also makes the circuits.
        static bool first = true;
        CorvaneProcessor warmUp;
        const auto start = std::chrono::steady_clock::now();
        warmUp.prepareToPlay (rate, kBlock);
        if (first)
            state.counters["first_in_process_ms"] =
                std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        first = false;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        auto proc = std::make_unique<CorvaneProcessor>();
        proc->setPlayConfigDetails (kChannels, kChannels, rate, kBlock);
        state.ResumeTiming();
        proc->prepareToPlay (rate, kBlock);
        state.PauseTiming();
        proc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PrepareToPlay)
    ->ArgName ("rate")
    ->Arg (44100)
    ->Arg (48000)
    ->Arg (96000)
    ->Iterations (5)
    ->Unit (benchmark::kMillisecond);

//==============================================================================================
// The worst and mean block while a fitted band's control moves one step per block, at 1x 48 kHz
// IIR with every band active and the preamp static Brit: each block changes the control, so
// each block's processBlock runs one fit. One iteration is one sweep of 375 blocks (4 s); before
// each sweep the control returns to its start and 20 blocks run untimed.
// Counters: max, 99th percentile and mean block time in us, the max as a fraction of the
// 512-sample (10.67 ms) and 128-sample (2.67 ms) block periods, the max of the thread's CPU time
// per block (what preemption by other processes does not inflate) and the control value of that
// block, max and mean of 375 blocks with
// the control still (no fit) before the sweeps, and designs per block (1: every block fitted).
struct Sweep
{
    const char* id;
    float from, to;
    /** The equaliser's flag that says the band's last design is a fit (not the cookbook fallback). */
    bool dsp::AnalogEQ::* fittedFlag;
};

void runSweep (benchmark::State& state, const Sweep& sweep, const std::function<void (Rig&)>& setUp)
{
    constexpr int steps = 375;
    Rig rig;
    rig.configure (0, 0, 1);
    setUp (rig);
    rig.set (sweep.id, sweep.from);
    rig.warmUp();

    // The same blocks with the control still (no fit), for comparison.
    double stillWorst = 0.0, stillTotal = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        const double seconds = rig.timed();
        stillWorst = std::max (stillWorst, seconds);
        stillTotal += seconds;
    }

    std::vector<double> times;
    times.reserve ((size_t)state.max_iterations * steps);
    std::uint64_t designs = 0, fittedBlocks = 0;
    double worstCpu = 0.0;
    float worstCpuAt = 0.0f;
    for (auto _ : state)
    {
        rig.set (sweep.id, sweep.from);
        for (int i = 0; i < 20; ++i)
            rig.run();

        const auto designsBefore = rig.proc->getDesignCount();
        double sweepTime = 0.0;
        for (int i = 1; i <= steps; ++i)
        {
            // Logarithmic steps, as the control's log range moves under a steady hand.
            const float value = sweep.from * std::pow (sweep.to / sweep.from, (float)i / (float)steps);
            rig.set (sweep.id, value);
            const double seconds = rig.timed();
            times.push_back (seconds);
            if (rig.lastCpuSeconds > worstCpu)
            {
                worstCpu = rig.lastCpuSeconds;
                worstCpuAt = value;
            }
            if (rig.proc->eq.*sweep.fittedFlag)
                ++fittedBlocks;
            sweepTime += seconds;
        }
        designs += rig.proc->getDesignCount() - designsBefore;
        state.SetIterationTime (sweepTime);
    }

    const BlockSpread time = blockSpread (times);
    const double worst = times.back();
    const double blocks = (double)times.size();

    state.SetItemsProcessed ((int64_t)times.size() * kBlock);
    state.counters["max_us"] = 1.0e6 * worst;
    state.counters["p99_us"] = 1.0e6 * time.p99;
    state.counters["mean_us"] = 1.0e6 * time.mean;
    state.counters["max_of_512"] = 1.0e6 * worst / kBlockPeriodUs;
    state.counters["max_of_128"] = 1.0e6 * worst / kSmallPeriodUs;
    state.counters["still_max_us"] = 1.0e6 * stillWorst;
    state.counters["still_mean_us"] = 1.0e6 * stillTotal / steps;
    state.counters["max_cpu_us"] = 1.0e6 * worstCpu;
    state.counters["max_cpu_at_hz"] = worstCpuAt;
    state.counters["designs_per_block"] = (double)designs / blocks;
    state.counters["fitted_share"] = (double)fittedBlocks / blocks;
}

// High cut 5 kHz -> 30 kHz, four sections (-24 dB/oct), q 0.707: a four-section cascade fit per block.
void BM_SweepHighCut (benchmark::State& state)
{
    runSweep (state, {"hcFreq", 5000.0f, 30000.0f, &dsp::AnalogEQ::hcFitted},
              [] (Rig& rig)
              {
                  rig.set ("hcSlope", 3.0f);
                  rig.set ("hcQ", 0.707f);
              });
}
BENCHMARK (BM_SweepHighCut)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

// Mid 1 bell 4.8 kHz -> 6 kHz at +12 dB: one bell fit per block.
void BM_SweepMid1 (benchmark::State& state)
{
    runSweep (state, {"mid1Freq", 4800.0f, 6000.0f, &dsp::AnalogEQ::mid1Fitted},
              [] (Rig& rig) { rig.set ("mid1Gain", 12.0f); });
}
BENCHMARK (BM_SweepMid1)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

//==============================================================================================
// Automation in small host blocks: blocks of `block` samples at 48 kHz, every band active, the
// preamp static Brit, and a fitted band's frequency moving every block (a host that splits its
// blocks at automation points). The equaliser designs at most once per 64 input samples.
// Arguments: block size; band 0 the mid 1 bell at +12 dB (4.8 to 6 kHz), 1 the high cut with four
// sections (9 to 20 kHz). One iteration is 0.5 s of audio. Counters: the real-time factor (audio
// time / processing time), the worst block's CPU time in us and the designs per block.
void BM_AutomationSmallBlocks (benchmark::State& state)
{
    const int block = (int)state.range (0);
    const bool highCut = state.range (1) != 0;
    const int blocks = (int)(0.5 * kRate) / block;

    Rig rig;
    rig.configure (0, 0, 1);
    if (highCut)
    {
        rig.set ("hcSlope", 3.0f);
        rig.set ("hcQ", 0.707f);
    }
    else
    {
        rig.set ("mid1Gain", 12.0f);
    }
    rig.proc->setPlayConfigDetails (kChannels, kChannels, kRate, block);
    rig.proc->prepareToPlay (kRate, block);

    juce::AudioBuffer<float> buffer (kChannels, block);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    const char* id = highCut ? "hcFreq" : "mid1Freq";
    const float from = highCut ? 9000.0f : 4800.0f, to = highCut ? 20000.0f : 6000.0f;

    double total = 0.0, worstCpu = 0.0;
    std::uint64_t designs = 0;
    for (auto _ : state)
    {
        const auto designsBefore = rig.proc->getDesignCount();
        double seconds = 0.0;
        for (int i = 0; i < blocks; ++i)
        {
            rig.set (id, from * std::pow (to / from, (float)i / (float)blocks));
            for (int ch = 0; ch < kChannels; ++ch)
                for (int k = 0; k < block; ++k)
                    buffer.setSample (ch, k, noise (rng));
            const double cpuStart = Rig::threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            rig.proc->processBlock (buffer, rig.midi);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            worstCpu = std::max (worstCpu, Rig::threadCpuSeconds() - cpuStart);
        }
        designs += rig.proc->getDesignCount() - designsBefore;
        total += seconds;
        state.SetIterationTime (seconds);
    }
    const double processed = (double)state.iterations() * blocks * block;
    state.SetItemsProcessed ((int64_t)processed);
    state.counters["rt_factor"] = processed / kRate / total;
    state.counters["max_cpu_us"] = 1.0e6 * worstCpu;
    state.counters["designs_per_block"] = (double)designs / ((double)state.iterations() * blocks);
    state.SetLabel (highCut ? "high cut, four sections" : "mid 1 bell");
}
BENCHMARK (BM_AutomationSmallBlocks)
    ->ArgNames ({"block", "hc"})
    ->ArgsProduct ({{16, 64}, {0, 1}})
    ->Iterations (4)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

} // namespace

// The parameter tree and the processor expect a message manager for their whole lifetime.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
