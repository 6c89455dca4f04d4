#include "circuit/CircuitPreparation.h"
#include "circuit/CircuitSolver.h"
#include "circuit/FsfCircuit.h"
#include "circuit/NTypeCircuit.h"
#include "tests/circuit/CircuitSolverProbe.h"
#include "tests/circuit/SmallSignalNpn.h"

#include "tests/support/AllocationCounter.h"

#include <algorithm>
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

// The paired step of prepared preamp twins driven at +34 dB, through every path a sample can
// take: the generated solves, the junction limits, the damped and the chord steps, the op-amp
// model's start, source stepping and the sub-steps.
TEST (CircuitSolverAllocation, DrivenPreampTwinsStepWithoutAllocating)
{
    auto drive = [] (auto left, auto& counted, double gain)
    {
        auto right = left;
        const double driveSetting = std::min (decltype (left)::maxDrive, gain);
        for (auto* c : {&left, &right})
        {
            c->restoreDc (96000.0);
            c->setDrive (driveSetting);
        }
        const double w = 6283.18530717958 / 96000.0;
        const long allocations = testsupport::allocationsDuring (
            [&]
            {
                // Every 1000 samples the left input jumps to +100 and then -100 times full scale:
                // source stepping and sub-steps.
                for (int j = 0; j < 2000; ++j)
                {
                    const int phase = j % 1000;
                    const double in = phase == 998 ? 100.0 : phase == 999 ? -100.0 : std::sin (w * j);
                    double outLeft = 0.0, outRight = 0.0;
                    processSamplePair (left, right, gain / driveSetting * in,
                                       gain / driveSetting * std::sin (1.7 * w * j), outLeft, outRight);
                }
            });
        counted = left.solver.counters();
        return allocations;
    };

    const double gain = std::pow (10.0, 34.0 / 20.0);
    NTypeCircuit nType;
    FsfCircuit fsf;
    nType.build();
    fsf.build();
    ASSERT_TRUE (prepareWithKernels (nType));
    ASSERT_TRUE (prepareWithKernels (fsf));
    // The FSF once with the op-amp model at its transitions (as built) and at every start, once
    // with Newton alone (its recovery paths).
    FsfCircuit fsfModelled = fsf;
    fsfModelled.solver.setOpAmpModelStart (true);
    fsf.solver.setOpAmpStageSolving (false);
    for (const CircuitSolver* s : {&nType.solver, &fsf.solver, &fsfModelled.solver})
    {
        // The generated solves, residual and stamps are the paths the audio thread runs.
        ASSERT_NE (s->fixedPivotSchedule().kernel(), nullptr);
        ASSERT_NE (s->residualKernel(), nullptr);
        ASSERT_NE (s->stampKernel(), nullptr);
    }

    CircuitSolver::Counters nTypeCounts, fsfCounts, modelledCounts;
    EXPECT_EQ (drive (nType, nTypeCounts, gain), 0);
    EXPECT_EQ (drive (fsf, fsfCounts, gain), 0);
    EXPECT_EQ (drive (fsfModelled, modelledCounts, gain), 0);
    for (const auto& k : {nTypeCounts, fsfCounts, modelledCounts})
    {
        EXPECT_GT (k.pairedIterations, 0u);
        EXPECT_GT (k.chordSteps, 0u);
    }
    for (const auto& k : {nTypeCounts, fsfCounts})
    {
        EXPECT_GT (k.monotonicityHalvings, 0u);
        EXPECT_GT (k.stepRetries, 0u);
    }
    EXPECT_GT (modelledCounts.modelStarts, 0u);
    EXPECT_GT (modelledCounts.modelSteps, 0u);
    EXPECT_GT (nTypeCounts.subStepRetries + fsfCounts.subStepRetries, 0u);
}
