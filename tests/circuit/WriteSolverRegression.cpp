// Writes the solver regression reference (see SolverRegressionScenario.h) to the file given as the
// only argument. Run it only when a change of the solver's results is intended. Prints, per run,
// the largest Newton correction of a sample's own equations at its accepted solution.

#include "tests/circuit/SolverRegressionScenario.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
        return 1;

    std::fprintf (out, "# Regression reference: output voltages printed by the circuit solver itself\n"
                       "# for SolverRegressionScenario.h. Per run: <circuit> <gainDb> <outScale>\n"
                       "# <newtonIterations> <samples>, then one voltage per line.\n");
    // The new solutions are checked against their own equations before they are written: the
    // largest Newton correction at any accepted sample of each run is printed.
    for (const auto& run : solver_regression::runAll (true))
    {
        std::printf ("%s %d dB: largest correction %.3g V, %.3g A; %llu samples sub-stepped, %llu held\n",
                     run.circuit.c_str(), run.gainDb, run.worstCorrection.volts, run.worstCorrection.amperes,
                     (unsigned long long)run.subStepped, (unsigned long long)run.held);
        std::fprintf (out, "%s %d %.17g %llu %zu\n", run.circuit.c_str(), run.gainDb, run.outScale,
                      (unsigned long long)run.newtonIterations, run.volts.size());
        for (const double v : run.volts)
            std::fprintf (out, "%.17g\n", v);
    }
    return std::fclose (out) == 0 ? 0 : 1;
}
