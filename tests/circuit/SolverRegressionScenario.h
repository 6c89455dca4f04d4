#pragma once

// Fixed run of every preamp circuit whose output samples are kept in
// tests/data/circuit/solver_regression.txt as a regression reference: the file holds what the
// solver printed for these runs, not an independent oracle, and guards the factorisation and the
// assembly against any change beyond floating-point rounding.

#include "circuit/ATypeCircuit.h"
#include "circuit/BritCircuit.h"
#include "circuit/CircuitPreparation.h"
#include "circuit/FsfCircuit.h"
#include "circuit/NTypeCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace solver_regression
{
constexpr double circuitRate = 96000.0;
constexpr int samplesPerRun = 2000;
constexpr int gainsDb[] = {0, 34};

/** One recorded run: circuit name, preamp gain, the calibrated output scale, the Newton
    iterations it took and the output voltage of every sample. */
struct Run
{
    std::string circuit;
    int gainDb = 0;
    double outScale = 0.0;
    std::uint64_t newtonIterations = 0; ///< Newton iterations of the run
    std::uint64_t fallbacks = 0;        ///< iterations whose fixed pivot order was rejected (not kept)
    std::uint64_t alternateSolves = 0;  ///< of those, solved by the alternate order (not kept)
    std::vector<double> volts;
};

template <typename Circuit>
Circuit calibratedCircuit()
{
    Circuit c;
    prepareCircuit (c);
    return c;
}

/** From a restart at 96 kHz, a 0 dBFS 1 kHz sine through the stage law: drive =
    min (maxDrive, max (1, gain)), the rest of the gain applied at the input. Records the circuit's
    output voltage (before its output scale) after each sample. */
template <typename Circuit>
Run runCircuit (const Circuit& calibrated, const std::string& name, int gainDb)
{
    Circuit circuit = calibrated;
    circuit.restoreDc (circuitRate);

    const double gain = std::pow (10.0, (double)gainDb / 20.0);
    const double g1 = std::max (1.0, gain);
    const double drive = std::min (Circuit::maxDrive, g1);
    const double inputFactor = (g1 / drive) * std::min (gain, 1.0);
    circuit.setDrive (drive);

    Run run{name, gainDb, circuit.outScale, 0, 0, 0, {}};
    const auto& solver = circuit.solver;
    const std::uint64_t newtonBefore = solver.counters().newtonIterations,
                        fallbacksBefore = solver.counters().sparseFallbacks,
                        alternateBefore = solver.counters().alternateSolves;
    run.volts.reserve (samplesPerRun);
    const double w = 6283.18530717958 / circuitRate;
    for (int j = 0; j < samplesPerRun; ++j)
    {
        circuit.processSample (inputFactor * std::sin (w * (double)j));
        run.volts.push_back (circuit.output());
    }
    run.newtonIterations = solver.counters().newtonIterations - newtonBefore;
    run.fallbacks = solver.counters().sparseFallbacks - fallbacksBefore;
    run.alternateSolves = solver.counters().alternateSolves - alternateBefore;
    return run;
}

template <typename Circuit>
void appendRuns (std::vector<Run>& runs, const std::string& name)
{
    const Circuit calibrated = calibratedCircuit<Circuit>();
    for (const int gainDb : gainsDb)
        runs.push_back (runCircuit (calibrated, name, gainDb));
}

/** Every run, in the order of the reference file. */
inline std::vector<Run> runAll()
{
    std::vector<Run> runs;
    appendRuns<NTypeCircuit> (runs, "ntype");
    appendRuns<BritCircuit> (runs, "brit");
    appendRuns<FsfCircuit> (runs, "fsf");
    appendRuns<ATypeCircuit> (runs, "atype");
    return runs;
}
} // namespace solver_regression
