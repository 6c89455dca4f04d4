// Per-sample cost of the circuit solver on small circuits at 96 kHz: time per step() over blocks of
// 512 samples of a 1 kHz sine (a square wave for the stiff RC), with the Newton iterations,
// retries, sub-step retries and held samples per sample as counters.

#include "circuit/CircuitSolver.h"
#include "tests/circuit/SmallSignalNpn.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 96000.0;
constexpr int blockSize = 512;

struct TestCircuit
{
    CircuitSolver solver;
    int input = 0;
};

// Series 2.2 kOhm into 10 nF with two antiparallel diodes to ground.
TestCircuit makeDiodeClipper()
{
    TestCircuit t;
    auto& s = t.solver;
    t.input = s.addFixedNode (0.0);
    const int out = s.addNode();
    s.addR (t.input, out, 2200.0, false);
    s.addC (out, 0, 10e-9);
    s.addDiode (out, 0, 2.52e-9, 1.752);
    s.addDiode (0, out, 2.52e-9, 1.752);
    return t;
}

// Common-emitter stage: divider bias from 12 V, 4.7 kOhm collector, 100 Ohm emitter,
// 1 uF coupling in and out, 100 kOhm load; transistor with junction capacitances and transit time.
TestCircuit makeTransistorStage()
{
    TestCircuit t;
    auto& s = t.solver;
    const int vcc = s.addFixedNode (12.0);
    t.input = s.addFixedNode (0.0);
    const int b = s.addNode(), c = s.addNode(), e = s.addNode(), o = s.addNode();
    s.addC (t.input, b, 1e-6);
    s.addR (vcc, b, 47e3, false);
    s.addR (b, 0, 10e3, false);
    s.addR (vcc, c, 4700.0, false);
    s.addR (e, 0, 100.0, false);
    s.addNpn (c, b, e, smallSignalNpn);
    s.addC (c, o, 1e-6);
    s.addR (o, 0, 100e3, false);
    return t;
}

// 1 kOhm into 1 nF (RC = 1 us, a tenth of the sample period): a square wave of a few hundred volts
// moves the output further in one sample than Newton and source stepping reach, so every edge
// goes to sub-steps.
TestCircuit makeStiffRc()
{
    TestCircuit t;
    auto& s = t.solver;
    t.input = s.addFixedNode (0.0);
    const int out = s.addNode();
    s.addR (t.input, out, 1000.0, false);
    s.addC (out, 0, 1e-9);
    return t;
}

double sine (double phase)
{
    return std::sin (2.0 * 3.14159265358979323846 * phase);
}
double square (double phase)
{
    return phase < 0.5 ? 1.0 : -1.0;
}

template <TestCircuit (*make)(), double (*wave) (double)>
void stepCircuit (benchmark::State& state)
{
    const double amplitude = (double)state.range (0) / 1000.0; // volts, from millivolts
    TestCircuit t = make();
    if (!t.solver.prepare (sampleRate))
    {
        state.SkipWithError ("prepare failed");
        return;
    }

    std::vector<double> block ((size_t)blockSize);
    const int period = (int)(sampleRate / 1000.0);
    long phase = 0;
    const auto iterationsBefore = t.solver.counters().newtonIterations;
    double sink = 0.0;

    for (auto _ : state)
    {
        for (int j = 0; j < blockSize; ++j)
            block[(size_t)j] = amplitude * wave ((double)(phase++ % period) / (double)period);
        for (int j = 0; j < blockSize; ++j)
        {
            t.solver.setInputVoltage (t.input, block[(size_t)j]);
            t.solver.step();
        }
        sink += t.solver.nodeValue (t.input + 1); // the first free node
        benchmark::DoNotOptimize (sink);
    }

    const double samples = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["time/step"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["newton/sample"] =
        (double)(t.solver.counters().newtonIterations - iterationsBefore) / samples;
    state.counters["retries/sample"] = (double)t.solver.counters().stepRetries / samples;
    state.counters["subStepRetries/sample"] = (double)t.solver.counters().subStepRetries / samples;
    state.counters["holds/sample"] = (double)t.solver.counters().stepFailures / samples;
    state.counters["unknowns"] = t.solver.numUnknowns();
}
} // namespace

// Argument: sine amplitude in millivolts.
BENCHMARK (stepCircuit<makeDiodeClipper, sine>)->Name ("DiodeClipper")->Arg (100)->Arg (1000)->Arg (10000);
BENCHMARK (stepCircuit<makeTransistorStage, sine>)
    ->Name ("TransistorStage")
    ->Arg (10)
    ->Arg (100)
    ->Arg (1000)
    ->Arg (10000);
BENCHMARK (stepCircuit<makeStiffRc, square>)->Name ("StiffRcSquare")->Arg (100000)->Arg (400000);
