// Regression check of the solver's per-sample results: every circuit of
// SolverRegressionScenario.h must reproduce the output voltages kept in
// tests/data/circuit/solver_regression.txt (printed by the solver itself, so this guards against
// change, it does not prove correctness) to within floating-point rounding, with about the same
// number of Newton iterations.

#include "tests/circuit/SolverRegressionScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Largest output difference, in volts, that rounding alone may cause. Newton stops once its step
// is below 1e-7 V, so a rounding change can move a stopping decision by one iteration and a sample
// by up to the size of that last step; in practice the step is quadratically small there and the
// differences stay near 1e-8 V at 25 V peaks. A change of the results beyond rounding (a wrong
// entry, a dropped update) moves samples by millivolts or more.
constexpr double voltTolerance = 5e-8;
// Relative bound of the calibrated output scale, measured with a 1 mV tone: the same stopping
// decisions act on a signal 1e4 times smaller.
constexpr double scaleTolerance = 1e-6;
// Newton iterations of a run may move by a few stopping decisions only; a solve that returned a
// wrong step (even one that source stepping later repairs) costs far more iterations.
constexpr double iterationTolerance = 0.02; // relative

std::vector<solver_regression::Run> readReference()
{
    const char* dir = std::getenv ("CORVANE_TEST_DATA");
    std::ifstream in (std::string (dir != nullptr ? dir : "tests/data") + "/circuit/solver_regression.txt");
    std::vector<solver_regression::Run> runs;
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream header (line);
        solver_regression::Run run;
        size_t count = 0;
        unsigned long long iterations = 0;
        if (!(header >> run.circuit >> run.gainDb >> run.outScale >> iterations >> count))
            break;
        run.newtonIterations = iterations;
        run.volts.resize (count);
        for (auto& v : run.volts)
            in >> v;
        std::getline (in, line); // rest of the last value's line
        runs.push_back (std::move (run));
    }
    return runs;
}
} // namespace

TEST (SolverRegression, OutputsMatchReference)
{
    const auto reference = readReference();
    ASSERT_EQ (reference.size(), 8u) << "reference file missing or incomplete";

    const auto runs = solver_regression::runAll();
    ASSERT_EQ (runs.size(), reference.size());

    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto& got = runs[r];
        const auto& want = reference[r];
        SCOPED_TRACE (want.circuit + " at " + std::to_string (want.gainDb) + " dB");
        ASSERT_EQ (got.circuit, want.circuit);
        ASSERT_EQ (got.gainDb, want.gainDb);
        ASSERT_EQ (got.volts.size(), (size_t)solver_regression::samplesPerRun);
        ASSERT_EQ (want.volts.size(), got.volts.size());
        EXPECT_NEAR (got.outScale, want.outScale, scaleTolerance * std::abs (want.outScale));
        EXPECT_NEAR ((double)got.newtonIterations, (double)want.newtonIterations,
                     iterationTolerance * (double)want.newtonIterations);

        double worst = 0.0;
        size_t worstAt = 0;
        double peak = 0.0;
        for (size_t j = 0; j < got.volts.size(); ++j)
        {
            const double d = std::abs (got.volts[j] - want.volts[j]);
            if (!(d <= worst)) // also catches NaN
            {
                worst = d;
                worstAt = j;
            }
            peak = std::max (peak, std::abs (want.volts[j]));
        }
        EXPECT_LE (worst, voltTolerance) << "sample " << worstAt;
        // The runs must exercise the circuit: a silent output would make the comparison vacuous.
        EXPECT_GT (peak, 0.01);
    }
}

TEST (SolverRegression, FixedOrderHoldsThroughTheClippingStage)
{
    // At +34 dB both op-amps of FSF clip: their transconductors saturate and the slopes they write
    // vanish. The fixed pivot order pivots on none of them, so its pivot test still passes there
    // (an order pivoting on a transconductor's slope is rejected in nearly every sample).
    const auto run =
        solver_regression::runCircuit (solver_regression::calibratedCircuit<FsfCircuit>(), "fsf", 34);
    EXPECT_LT ((double)run.fallbacks, 0.01 * solver_regression::samplesPerRun);
}
