// Writes the solver regression reference (see SolverRegressionScenario.h) to the file given as the
// only argument. Run it only when a change of the solver's results is intended.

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
    for (const auto& run : solver_regression::runAll())
    {
        std::fprintf (out, "%s %d %.17g %llu %zu\n", run.circuit.c_str(), run.gainDb, run.outScale,
                      (unsigned long long)run.newtonIterations, run.volts.size());
        for (const double v : run.volts)
            std::fprintf (out, "%.17g\n", v);
    }
    return std::fclose (out) == 0 ? 0 : 1;
}
