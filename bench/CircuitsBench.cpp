// Per-sample cost of the four preamp circuits at the 96 kHz circuit rate: a 1 kHz sine at -20 and
// 0 dBFS, preamp gain 0 dB and +34 dB, stepped through the same path as the circuit stage (drive
// clamped to the circuit's maxDrive, the excess gain applied at the input). Counters per sample:
// Newton iterations, first-solve retries, sub-step retries, sub-steps, held samples, pivot
// fallbacks and, of those, the iterations solved by the alternate pivot order and the alternate
// orders built; "rtf" is the real-time factor of two such circuits (48 kHz stereo run at 2x).
// The pairs also run on white noise with the preamp driven (+12 dB, +34 dB), and one channel alone
// on pink noise at maximum drive.

#include "bench/BlockSpread.h"
#include "bench/GaussianNoise.h"
#include "bench/PinkNoise.h"
#include "circuit/ATypeCircuit.h"
#include "circuit/BritCircuit.h"
#include "circuit/CircuitCommon.h"
#include "circuit/CircuitPreparation.h"
#include "circuit/FsfCircuit.h"
#include "circuit/NTypeCircuit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double circuitRate = preampCircuitRate;
constexpr int blockSize = 512;

template <typename Circuit>
const Circuit& calibrated()
{
    static const Circuit circuit = []
    {
        Circuit c;
        prepareCircuit (c);
        return c;
    }();
    return circuit;
}

// Stage law: drive = min (maxDrive, max (1, gain)); the rest of the gain at the input.
struct StageDrive
{
    double drive, inputFactor;
};

template <typename Circuit>
StageDrive stageDrive (double gain)
{
    const double g1 = std::max (1.0, gain);
    const double drive = std::min (Circuit::maxDrive, g1);
    return {drive, (g1 / drive) * std::min (gain, 1.0)};
}

// Left and right twins at the stage's drive for a linear preamp gain, stepped as a pair; input (j)
// gives the two inputs of frame j (inputFactor applied). settle() runs the first 50 ms so that the
// figures describe the steady state; time() runs blockSize frames per benchmark iteration.
template <typename Circuit>
struct Twins
{
    Circuit left = calibrated<Circuit>(), right = calibrated<Circuit>();
    double inputFactor;
    long j = 0;
    double sink = 0.0;

    explicit Twins (double gain)
    {
        const auto stage = stageDrive<Circuit> (gain);
        inputFactor = stage.inputFactor;
        for (Circuit* c : {&left, &right})
        {
            c->restoreDc (circuitRate);
            c->setDrive (stage.drive);
        }
    }

    template <typename Input>
    void frame (const Input& input)
    {
        const auto [inL, inR] = input (j);
        double outL = 0.0, outR = 0.0;
        processSamplePair (left, right, inL, inR, outL, outR);
        sink += outL + outR;
        ++j;
    }

    template <typename Input>
    void settle (const Input& input)
    {
        while (j < 4800)
            frame (input);
    }

    template <typename Input>
    void time (benchmark::State& state, const Input& input)
    {
        for (auto _ : state)
        {
            for (int i = 0; i < blockSize; ++i)
                frame (input);
            benchmark::DoNotOptimize (sink);
        }
    }
};

template <typename Circuit>
void circuitSine (benchmark::State& state)
{
    const double level = std::pow (10.0, (double)state.range (0) / 20.0);
    const double gain = std::pow (10.0, (double)state.range (1) / 20.0);

    Circuit circuit = calibrated<Circuit>();
    circuit.restoreDc (circuitRate);

    const auto [drive, inputFactor] = stageDrive<Circuit> (gain);
    circuit.setDrive (drive);

    const double w = 6283.18530717958 / circuitRate;
    long j = 0;

    // Settle for 50 ms so that the figures describe the steady state.
    for (; j < 4800; ++j)
        circuit.processSample (inputFactor * level * std::sin (w * (double)j));

    const auto& s = circuit.solver;
    const auto newton0 = s.counters().newtonIterations, retries0 = s.counters().stepRetries,
               subRetries0 = s.counters().subStepRetries, subSteps0 = s.counters().subSteps,
               holds0 = s.counters().stepFailures, fallbacks0 = s.counters().sparseFallbacks,
               alternate0 = s.counters().alternateSolves, builds0 = s.counters().alternateBuilds;
    double sink = 0.0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++j)
            sink += circuit.processSample (inputFactor * level * std::sin (w * (double)(j % 96000)));

        benchmark::DoNotOptimize (sink);
    }

    const double samples = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["newton"] = (double)(s.counters().newtonIterations - newton0) / samples;
    state.counters["retries"] = (double)(s.counters().stepRetries - retries0) / samples;
    state.counters["subRetries"] = (double)(s.counters().subStepRetries - subRetries0) / samples;
    state.counters["subSteps"] = (double)(s.counters().subSteps - subSteps0) / samples;
    state.counters["holds"] = (double)(s.counters().stepFailures - holds0) / samples;
    state.counters["fallbacks"] = (double)(s.counters().sparseFallbacks - fallbacks0) / samples;
    state.counters["altSolves"] = (double)(s.counters().alternateSolves - alternate0) / samples;
    state.counters["altBuilds"] = (double)(s.counters().alternateBuilds - builds0) / samples;
    state.counters["rtf"] = benchmark::Counter (samples / (2.0 * circuitRate), benchmark::Counter::kIsRate);
}

// The same at the stage's stereo path: left and right twins stepped as a pair, the right input a
// quarter period behind (a stereo signal whose channels differ). Time per 512 stereo frames;
// "newton" per channel sample, "paired" the share of iterations solved as a pair.
template <typename Circuit>
void circuitSinePair (benchmark::State& state)
{
    const double level = std::pow (10.0, (double)state.range (0) / 20.0);
    const double gain = std::pow (10.0, (double)state.range (1) / 20.0);

    Twins<Circuit> twins (gain);
    const auto& left = twins.left;
    const auto& right = twins.right;
    const double w = 6283.18530717958 / circuitRate;
    const double quarter = 0.25 * circuitRate / 1000.0;
    const double amplitude = twins.inputFactor * level;
    const auto input = [&] (long j)
    {
        const double t = (double)(j % 96000);
        return std::pair (amplitude * std::sin (w * t), amplitude * std::sin (w * (t - quarter)));
    };
    twins.settle (input);

    const auto newton0 = left.solver.counters().newtonIterations + right.solver.counters().newtonIterations;
    const auto paired0 = left.solver.counters().pairedIterations + right.solver.counters().pairedIterations;
    twins.time (state, input);

    const double frames = (double)state.iterations() * blockSize;
    const auto newton =
        left.solver.counters().newtonIterations + right.solver.counters().newtonIterations - newton0;
    const auto paired =
        left.solver.counters().pairedIterations + right.solver.counters().pairedIterations - paired0;
    state.SetItemsProcessed ((int64_t)frames);
    state.counters["newton"] = (double)newton / (2.0 * frames);
    state.counters["paired"] = newton > 0 ? (double)paired / (double)newton : 0.0;
    state.counters["rtf"] = benchmark::Counter (frames / circuitRate, benchmark::Counter::kIsRate);
}

// The stereo path driven by white noise: twins stepped as a pair at 96 kHz, each fed its own
// uniform noise drawn at 48 kHz and interpolated linearly to the circuit rate (the upsampled
// program of a 48 kHz stream, roughly). Arguments: preamp gain in dB, 12 with the noise at
// -13 dBFS RMS or 34 with the noise peaking at 0 dBFS. Counters as circuitSinePair; "rtf" is the
// real-time factor of the pair at 96 kHz.
template <typename Circuit>
void circuitNoisePair (benchmark::State& state)
{
    const int gainDb = (int)state.range (0);
    const double gain = std::pow (10.0, (double)gainDb / 20.0);
    const double peak = gainDb > 24 ? 1.0 : std::sqrt (3.0) * std::pow (10.0, -13.0 / 20.0);

    Twins<Circuit> twins (gain);
    const auto& left = twins.left;
    const auto& right = twins.right;
    const double inputFactor = twins.inputFactor;

    // 2 s of noise at 48 kHz per channel, looped.
    constexpr int noiseLength = 96000;
    std::vector<double> noise[2];
    std::mt19937 rng (20261216);
    std::uniform_real_distribution<double> uniform (-peak, peak);
    for (auto& n : noise)
    {
        n.resize (noiseLength);
        for (auto& v : n)
            v = inputFactor * uniform (rng);
    }
    auto at = [&] (int ch, long j)
    {
        const auto& n = noise[ch];
        const long k = (j / 2) % noiseLength;
        return (j % 2) == 0 ? n[(size_t)k] : 0.5 * (n[(size_t)k] + n[(size_t)((k + 1) % noiseLength)]);
    };

    const auto input = [&] (long j) { return std::pair (at (0, j), at (1, j)); };
    twins.settle (input);

    const auto newton0 = left.solver.counters().newtonIterations + right.solver.counters().newtonIterations;
    const auto retries0 = left.solver.counters().stepRetries + right.solver.counters().stepRetries;
    const auto holds0 = left.solver.counters().stepFailures + right.solver.counters().stepFailures;
    twins.time (state, input);

    const double frames = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t)frames);
    state.counters["newton"] =
        (double)(left.solver.counters().newtonIterations + right.solver.counters().newtonIterations - newton0)
        / (2.0 * frames);
    state.counters["retries"] =
        (double)(left.solver.counters().stepRetries + right.solver.counters().stepRetries - retries0)
        / (2.0 * frames);
    state.counters["holds"] =
        (double)(left.solver.counters().stepFailures + right.solver.counters().stepFailures - holds0)
        / (2.0 * frames);
    state.counters["rtf"] = benchmark::Counter (frames / circuitRate, benchmark::Counter::kIsRate);
}

// One channel of the circuit stage at 48 kHz run at 2x, stepped alone (as a core of its own steps
// it): pink noise (pinkNoise()) at 48 kHz, upsampled to the 96 kHz circuit rate by zero stuffing
// and a half-band low-pass (a 63-tap Blackman-windowed sinc, roughly the stage's 2x oversampling),
// through the stage law at a preamp gain of +34 dB (pad +10 dB and gain +24 dB: maximum drive) or
// +12 dB. A 4 s loop; 48 blocks of warm-up, then 937 timed blocks (10 s), each of the 1024 circuit
// samples of one 512-sample block at 48 kHz. Arguments: preamp gain in dB and the program's RMS in
// dBFS. Counters: "mean_load" and "p99_load", the mean and 99th-percentile block cost as a
// fraction of the block's duration (10.67 ms), "late" the blocks that cost more than that; per
// circuit sample "newton" the Newton iterations, "chord" the simplified steps, "model" the op-amp
// model's starts and steps and "modelSolves" its solves, "retried" the share of samples whose
// first attempt failed; "held" the samples held (a count).
template <typename Circuit>
void circuitProgramSolo (benchmark::State& state)
{
    const int gainDb = (int)state.range (0);
    const double rmsDb = (double)state.range (1);
    constexpr int blockSamples = 2 * blockSize;
    constexpr std::size_t loopLength = 375 * blockSize; // 4 s at 48 kHz

    GaussianNoise source (0x2545f4914f6cdd1dull);
    const std::vector<float> program = pinkNoise (source, loopLength, rmsDb);
    constexpr int taps = 63, centre = taps / 2;
    double halfBand[taps];
    for (int k = 0; k < taps; ++k)
    {
        const double t = (double)(k - centre), pi = 3.14159265358979323846;
        const double sinc = k == centre ? 0.5 : std::sin (0.5 * pi * t) / (pi * t);
        const double window =
            0.42 - 0.5 * std::cos (2.0 * pi * k / (taps - 1)) + 0.08 * std::cos (4.0 * pi * k / (taps - 1));
        halfBand[k] = 2.0 * sinc * window; // the zero stuffing's gain of 1/2 made up
    }
    const auto gain = stageDrive<Circuit> (std::pow (10.0, gainDb / 20.0));
    std::vector<double> input (2 * loopLength);
    for (std::size_t j = 0; j < input.size(); ++j)
    {
        // Only the even taps meet a stuffed sample (j - k even); the loop wraps around.
        double sum = 0.0;
        for (int k = (int)(j % 2); k < taps; k += 2)
            sum += halfBand[k] * program[((j + 2 * loopLength - (std::size_t)k) / 2) % loopLength];
        input[j] = gain.inputFactor * sum;
    }

    Circuit circuit = calibrated<Circuit>();
    circuit.restoreDc (circuitRate);
    circuit.setDrive (gain.drive);
    std::size_t j = 0;
    double sink = 0.0;
    const auto block = [&]
    {
        for (int i = 0; i < blockSamples; ++i, j = (j + 1) % input.size())
            sink += circuit.processSample (input[j]);
    };
    for (int b = 0; b < 48; ++b)
        block();

    const auto& s = circuit.solver;
    const auto before = s.counters();
    std::vector<double> loads;
    loads.reserve ((std::size_t)state.max_iterations);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        const double seconds =
            std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        loads.push_back (seconds * 48000.0 / blockSize);
        state.SetIterationTime (seconds);
        benchmark::DoNotOptimize (sink);
    }
    const auto after = s.counters();

    const double blocks = (double)loads.size(), samples = blocks * blockSamples;
    const auto late = std::count_if (loads.begin(), loads.end(), [] (double load) { return load > 1.0; });
    const BlockSpread load = blockSpread (loads);
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["mean_load"] = load.mean;
    state.counters["p99_load"] = load.p99;
    state.counters["late"] = (double)late;
    state.counters["newton"] = (double)(after.newtonIterations - before.newtonIterations) / samples;
    state.counters["chord"] = (double)(after.chordSteps - before.chordSteps) / samples;
    state.counters["model"] =
        (double)(after.modelStarts - before.modelStarts + after.modelSteps - before.modelSteps) / samples;
    state.counters["modelSolves"] = (double)(after.modelSolves - before.modelSolves) / samples;
    state.counters["retried"] = (double)(after.stepRetries - before.stepRetries) / samples;
    state.counters["held"] = (double)(after.stepFailures - before.stepFailures);
}

// Preparation cost of one circuit: build, operating point and calibration (for FSF the twelve
// positions), as the processor's preparation runs it for each left circuit.
template <typename Circuit>
void circuitPrepare (benchmark::State& state)
{
    for (auto _ : state)
    {
        Circuit circuit;
        circuit.build();
        const bool ok = prepareWithKernels (circuit);
        if (state.range (0) != 0)
        {
            circuit.calibrate();
        }
        benchmark::DoNotOptimize (ok);
    }
    state.SetItemsProcessed (state.iterations());
}

// Arguments: level in dBFS, preamp gain in dB.
void levels (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({"dBFS", "gainDb"});
    for (int gainDb : {0, 34})
        for (int dbfs : {-20, 0})
            b->Args ({dbfs, gainDb});
    b->Unit (benchmark::kMicrosecond);
}

// Arguments: preamp gain in dB (34 maximum drive, 12) and the pink noise's RMS in dBFS.
void program (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({"gainDb", "rms"});
    b->Args ({34, -14})->Args ({34, -20})->Args ({12, -14});
    b->Iterations (937)->UseManualTime()->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_TEMPLATE (circuitSine, NTypeCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSine, BritCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSine, FsfCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSine, ATypeCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSinePair, NTypeCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSinePair, BritCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSinePair, FsfCircuit)->Apply (levels);
BENCHMARK_TEMPLATE (circuitSinePair, ATypeCircuit)->Apply (levels);

BENCHMARK_TEMPLATE (circuitNoisePair, NTypeCircuit)
    ->ArgName ("gainDb")
    ->Arg (12)
    ->Arg (34)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (circuitNoisePair, BritCircuit)
    ->ArgName ("gainDb")
    ->Arg (12)
    ->Arg (34)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (circuitNoisePair, FsfCircuit)
    ->ArgName ("gainDb")
    ->Arg (12)
    ->Arg (34)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (circuitNoisePair, ATypeCircuit)
    ->ArgName ("gainDb")
    ->Arg (12)
    ->Arg (34)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_TEMPLATE (circuitProgramSolo, NTypeCircuit)->Apply (program);
BENCHMARK_TEMPLATE (circuitProgramSolo, BritCircuit)->Apply (program);
BENCHMARK_TEMPLATE (circuitProgramSolo, FsfCircuit)->Apply (program);
BENCHMARK_TEMPLATE (circuitProgramSolo, ATypeCircuit)->Apply (program);

// Argument: 0 = build and prepare only, 1 = also calibrate.
BENCHMARK_TEMPLATE (circuitPrepare, NTypeCircuit)
    ->ArgName ("calibrate")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (circuitPrepare, BritCircuit)
    ->ArgName ("calibrate")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (circuitPrepare, FsfCircuit)
    ->ArgName ("calibrate")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (circuitPrepare, ATypeCircuit)
    ->ArgName ("calibrate")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
