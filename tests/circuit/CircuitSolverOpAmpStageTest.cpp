// The solver's handling of op-amp stages in a sample's first attempt: the clamped stages settled on
// their own node equations and the piecewise-linear op-amp model, on an open-loop stage (a
// comparator) whose input is a fixed node, so that every other unknown is known exactly.

#include "circuit/CircuitSolver.h"
#include "circuit/OpAmpMacro.h"
#include "tests/circuit/CircuitSolverProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Macro set 1 from a fixed input (+) against ground (-), its output into 10 Ohm and 2 kOhm in
// series and into a driver: a buffer of gain 0.995 and rail 7.4 V behind 50 Ohm into 600 Ohm. (The
// 10 Ohm give the fixed pivot order a linear pivot for the output's column.) With clampedOutput,
// also a diode from the output to a fixed 100 V (reverse biased, it carries nothing).
struct Comparator
{
    CircuitSolver s;
    int in = 0, out = 0, internal = 0, driver = 0;
    OpAmpMacro macro = OpAmpMacro::set1();

    explicit Comparator (bool clampedOutput = false)
    {
        in = s.addFixedNode (0.0);
        out = s.addNode();
        internal = s.addNode();
        driver = s.addNode();
        macro.addTo (s, in, 0, out, internal);
        const int divider = s.addNode();
        s.addR (out, divider, 10.0, false);
        s.addR (divider, 0, 2000.0, false);
        s.addBuffer (out, driver, 0, 0.995, 7.4, 50.0);
        s.addR (driver, 0, 600.0, false);
        if (clampedOutput)
            s.addDiode (out, s.addFixedNode (100.0), 1e-14, 1.0);
        s.prepare (96000.0);
    }

    int unknown (int node) { return CircuitSolverProbe::nodeUnknown (s)[(size_t)node]; }
    double& x (int node) { return CircuitSolverProbe::x (s)[(size_t)unknown (node)]; }

    /** The residual of a node's equation at the present x, fully stamped. */
    double residual (int node)
    {
        CircuitSolverProbe::assembleCurrent (s);
        return CircuitSolverProbe::f (s)[(size_t)unknown (node)];
    }
};
} // namespace

// A stage within a tenth of its clamp's knee or beyond it moves its internal node to the root of
// that node's own equation, from either side, every other unknown held, and then its output to the
// root of the output's own equation where nothing but linear elements meet the stage's buffer
// there; a stage further inside is left alone.
TEST (CircuitSolverOpAmpStage, ClampedStageSettlesOnItsOwnNodeEquation)
{
    for (const bool clampedOutput : {false, true})
    {
        SCOPED_TRACE (clampedOutput ? "a diode at the output" : "linear elements at the output");
        Comparator c (clampedOutput);
        CircuitSolverProbe::nodeVoltage (c.s)[(size_t)c.in] = 0.5; // far beyond the stage's linear range
        for (int j = 0; j < 20; ++j)
            c.s.step();
        const double knee = c.macro.knee;
        ASSERT_GT (c.x (c.internal), 0.9 * knee);
        const double output = c.x (c.out) + 0.2;

        const struct
        {
            double start;
            bool settles;
        } cases[] = {{0.92 * knee, true},
                     {1.3 * knee, true},
                     {knee, true},
                     {0.85 * knee, false},
                     {-0.5 * knee, false}};
        for (const auto& k : cases)
        {
            SCOPED_TRACE (k.start);
            c.x (c.internal) = k.start;
            c.x (c.out) = output;
            CircuitSolverProbe::settleClampedStages (c.s);
            if (!k.settles)
            {
                EXPECT_EQ (c.x (c.internal), k.start);
                EXPECT_EQ (c.x (c.out), output);
                continue;
            }
            // The transconductor's current, iMax, and the output's, about 6 mA, against residuals
            // of rounding size.
            EXPECT_LT (std::abs (c.residual (c.internal)), 1e-9 * c.macro.iMax);
            EXPECT_NEAR (c.x (c.internal), knee, 0.05 * knee);
            if (clampedOutput)
                EXPECT_EQ (c.x (c.out), output);
            else
                EXPECT_LT (std::abs (c.residual (c.out)), 1e-15);
        }
    }
}

// From the stage saturated at its negative clamp, an input step to the other side: the linear
// model puts the internal node far beyond the positive knee, so the stage is clamped there and
// the model solved again; the internal node lands at the knee, the output at the buffer's law
// there, and the driver, whose input the linear model put far beyond its rail, near its law; the
// sample then converges from that start.
TEST (CircuitSolverOpAmpStage, ModelClampsAStageThatLandsBeyondItsKnee)
{
    Comparator c;
    CircuitSolverProbe::nodeVoltage (c.s)[(size_t)c.in] = -0.5;
    for (int j = 0; j < 20; ++j)
        c.s.step();
    ASSERT_LT (c.x (c.internal), -c.macro.knee);

    CircuitSolverProbe::nodeVoltage (c.s)[(size_t)c.in] = 0.5;
    const auto before = c.s.counters();
    ASSERT_TRUE (CircuitSolverProbe::stepOpAmpModel (c.s));
    EXPECT_EQ (c.s.counters().modelSolves - before.modelSolves, 2u);
    EXPECT_NEAR (c.x (c.internal), c.macro.knee, 1e-3);
    // The buffer's law at the knee: rail h (1 + h^8)^(-1/8) with h = knee / rail, less the drop
    // across Rout into the 2010 Ohm load (the 1 S holds the node within microvolts of the knee).
    const double h = c.macro.knee / c.macro.rail;
    const double source = c.macro.rail * h / std::pow (1.0 + std::pow (h, 8.0), 0.125);
    EXPECT_NEAR (c.x (c.out), source * 2010.0 / (2010.0 + c.macro.rOut), 1e-4);
    const double hDriver = 0.995 * c.x (c.out) / 7.4;
    EXPECT_NEAR (c.x (c.driver),
                 7.4 * hDriver / std::pow (1.0 + std::pow (hDriver, 8.0), 0.125) * 600.0 / 650.0, 0.05);

    c.s.step();
    EXPECT_EQ (c.s.counters().stepRetries, before.stepRetries);
    EXPECT_GT (c.x (c.internal), 0.9 * c.macro.knee);
}
