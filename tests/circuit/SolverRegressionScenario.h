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
#include "tests/circuit/CircuitSolverProbe.h"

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
    /** With checkSolutions: the largest Newton correction of any sample's own equations at its
        accepted solution (not kept). */
    CircuitSolverProbe::Correction worstCorrection;
    std::uint64_t subStepped = 0, held = 0; ///< samples solved as sub-steps, samples held (not kept)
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
Run runCircuit (const Circuit& calibrated, const std::string& name, int gainDb, bool checkSolutions = false)
{
    Circuit circuit = calibrated;
    circuit.restoreDc (circuitRate);

    const double gain = std::pow (10.0, (double)gainDb / 20.0);
    const double g1 = std::max (1.0, gain);
    const double drive = std::min (Circuit::maxDrive, g1);
    const double inputFactor = (g1 / drive) * std::min (gain, 1.0);
    circuit.setDrive (drive);

    Run run{name, gainDb, circuit.outScale, 0, 0, 0, {}, {}, 0, 0};
    const auto& solver = circuit.solver;
    const std::uint64_t newtonBefore = solver.counters().newtonIterations,
                        fallbacksBefore = solver.counters().sparseFallbacks,
                        alternateBefore = solver.counters().alternateSolves,
                        subStepBefore = solver.counters().subStepRetries,
                        heldBefore = solver.counters().stepFailures;
    run.volts.reserve (samplesPerRun);
    const double w = 6283.18530717958 / circuitRate;
    CircuitSolver checker = solver;
    for (int j = 0; j < samplesPerRun; ++j)
    {
        if (checkSolutions)
            CircuitSolverProbe::holdSampleState (checker, solver);
        circuit.processSample (inputFactor * std::sin (w * (double)j));
        run.volts.push_back (circuit.output());
        if (checkSolutions)
        {
            const auto c = CircuitSolverProbe::sampleCorrection (checker, solver);
            run.worstCorrection.volts = std::max (run.worstCorrection.volts, c.volts);
            run.worstCorrection.amperes = std::max (run.worstCorrection.amperes, c.amperes);
        }
    }
    run.newtonIterations = solver.counters().newtonIterations - newtonBefore;
    run.fallbacks = solver.counters().sparseFallbacks - fallbacksBefore;
    run.alternateSolves = solver.counters().alternateSolves - alternateBefore;
    run.subStepped = solver.counters().subStepRetries - subStepBefore;
    run.held = solver.counters().stepFailures - heldBefore;
    return run;
}

template <typename Circuit>
void appendRuns (std::vector<Run>& runs, const std::string& name, bool checkSolutions)
{
    const Circuit calibrated = calibratedCircuit<Circuit>();
    for (const int gainDb : gainsDb)
        runs.push_back (runCircuit (calibrated, name, gainDb, checkSolutions));
}

/** Every run, in the order of the reference file; with checkSolutions each run also measures
    worstCorrection (slower). */
inline std::vector<Run> runAll (bool checkSolutions = false)
{
    std::vector<Run> runs;
    appendRuns<NTypeCircuit> (runs, "ntype", checkSolutions);
    appendRuns<BritCircuit> (runs, "brit", checkSolutions);
    appendRuns<FsfCircuit> (runs, "fsf", checkSolutions);
    appendRuns<ATypeCircuit> (runs, "atype", checkSolutions);
    return runs;
}
} // namespace solver_regression
