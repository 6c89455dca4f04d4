#include "circuit/CircuitSolver.h"
#include "tests/circuit/CircuitSolverProbe.h"
#include "tests/circuit/SmallSignalNpn.h"

#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (CircuitSolverAllocation, StepAndRestoreDcUseOnlyStoragePreparedBefore)
{
    CircuitSolver s;
    const int in = s.addFixedNode (0.0), vcc = s.addFixedNode (12.0);
    const int b = s.addNode(), c = s.addNode(), e = s.addNode(), t = s.addNode(), o = s.addNode();
    s.addC (in, b, 1e-6);
    s.addR (vcc, b, 47e3, false);
    s.addR (b, 0, 10e3, false);
    s.addR (vcc, c, 4700.0, false);
    const int emitter = s.addR (e, 0, 100.0, true);
    s.addNpn (c, b, e, smallSignalNpn);
    s.addIdeal (c, vcc, t, 0, 0.5);
    s.addR (t, 0, 600.0, false);
    s.addL (t, o, 0.1, 0.01, 2e-3);
    s.addDiode (o, 0, 2.52e-9, 1.752);
    s.addDiode (0, o, 2.52e-9, 1.752);
    s.addR (o, 0, 10e3, false);
    ASSERT_TRUE (s.prepare (96000.0));

    testsupport::startCountingAllocations();
    s.restoreDc (44100.0);
    for (int j = 0; j < 2000; ++j)
    {
        CircuitSolverProbe::nodeVoltage (s)[(size_t)in] =
            20.0 * std::sin (0.05 * j); // hard drive: source stepping
        s.step();
    }
    CircuitSolverProbe::nodeVoltage (s)[(size_t)in] = 1e4; // sub-steps
    s.step();
    CircuitSolverProbe::resistors (s)[(size_t)emitter].g =
        std::numeric_limits<double>::quiet_NaN(); // held samples
    for (int j = 0; j < 205; ++j)                 // and a restart
        s.step();
    CircuitSolverProbe::resistors (s)[(size_t)emitter].g = 0.01;
    s.restoreDc (96000.0);
    s.step();
    const long allocations = testsupport::stopCountingAllocations();

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (s.counters().stepRetries, 0u);
    EXPECT_GT (s.counters().subStepRetries, 0u);
    EXPECT_GT (s.counters().stepFailures, 200u);
}
