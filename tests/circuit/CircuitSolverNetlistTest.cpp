#include "circuit/CircuitSolver.h"
#include "circuit/DeviceStamps.h"
#include "tests/circuit/CircuitSolverProbe.h"

#include <cmath>
#include <gtest/gtest.h>

TEST (CircuitSolverNetlist, FreshSolverHasOnlyGroundFixedAtZero)
{
    CircuitSolver s;
    ASSERT_EQ (s.numNodes(), 1);
    EXPECT_TRUE (CircuitSolverProbe::nodeFixed (s)[0]);
    EXPECT_EQ (CircuitSolverProbe::nodeVoltage (s)[0], 0.0);
    EXPECT_EQ (s.sampleRate(), 48000.0);
    EXPECT_EQ (CircuitSolverProbe::halfStep (s), 1e-5);
    EXPECT_EQ (CircuitSolverProbe::gmin (s), 1e-12);
    EXPECT_FALSE (CircuitSolverProbe::dcMode (s));
    EXPECT_FALSE (CircuitSolverProbe::sparseReady (s));
    EXPECT_FALSE (CircuitSolverProbe::linearReady (s));
    EXPECT_EQ (s.addNode(), 1);
    EXPECT_EQ (s.addFixedNode (4.5), 2);
    EXPECT_TRUE (CircuitSolverProbe::nodeFixed (s)[2]);
    EXPECT_EQ (CircuitSolverProbe::nodeVoltage (s)[2], 4.5);
    EXPECT_FALSE (CircuitSolverProbe::nodeFixed (s)[1]);
}

TEST (CircuitSolverNetlist, AddRReturnsIndexAndStoresConductance)
{
    CircuitSolver s;
    const int n = s.addNode();
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (s.addR (n, 0, 1000.0 + i, false), i);
    EXPECT_EQ (s.addR (n, 0, 1800.0, true), 13);
    EXPECT_EQ (CircuitSolverProbe::resistors (s)[13].g, 1.0 / 1800.0);
    EXPECT_TRUE (CircuitSolverProbe::resistors (s)[13].variable);
    EXPECT_FALSE (CircuitSolverProbe::resistors (s)[12].variable);
}

TEST (CircuitSolverNetlist, TransistorAddsItsCapacitorsBaseEmitterFirst)
{
    CircuitSolver s;
    const int c = s.addNode(), b = s.addNode(), e = s.addNode();
    CircuitSolver::NpnModel bare;
    s.addNpn (c, b, e, bare);
    EXPECT_EQ (CircuitSolverProbe::bjts (s).size(), 1u);
    EXPECT_TRUE (CircuitSolverProbe::capacitors (s).empty());

    CircuitSolver::NpnModel withCaps;
    withCaps.cbe = 20e-12;
    withCaps.cbc = 3e-12;
    s.addNpn (c, b, e, withCaps);
    ASSERT_EQ (CircuitSolverProbe::capacitors (s).size(), 2u);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[0].a, b);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[0].b, e);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[0].c, 20e-12);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[1].a, b);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[1].b, c);
    EXPECT_EQ (CircuitSolverProbe::capacitors (s)[1].c, 3e-12);
    EXPECT_EQ (CircuitSolverProbe::bjts (s)[1].qPrev, 0.0);
    EXPECT_EQ (CircuitSolverProbe::bjts (s)[1].iqPrev, 0.0);
}

TEST (CircuitSolverNetlist, DerivedFieldsOfTheOtherElements)
{
    CircuitSolver s;
    const int a = s.addNode(), b = s.addNode();
    s.addClampLeak (a, 14.3, 1.3e-5);
    EXPECT_EQ (CircuitSolverProbe::clampLeaks (s)[0].vKnee, 14.3);
    EXPECT_EQ (CircuitSolverProbe::clampLeaks (s)[0].gScale, 1.3e-5 / 14.3);

    s.addBuffer (a, b, 0, 2.0, 12.0, 50.0);
    EXPECT_EQ (CircuitSolverProbe::buffers (s)[0].ref, 0);
    EXPECT_EQ (CircuitSolverProbe::buffers (s)[0].gOut, 1.0 / 50.0);

    s.addL (a, b, 1.0, 0.1, 0.01);
    EXPECT_EQ (CircuitSolverProbe::inductors (s)[0].fluxPrev, 0.0);
    EXPECT_EQ (CircuitSolverProbe::inductors (s)[0].vPrev, 0.0);
}

TEST (CircuitSolverNetlist, UnknownsAreFreeNodesThenInductorsThenTransformers)
{
    CircuitSolver s;
    const int fixedIn = s.addFixedNode (1.0);
    const int n1 = s.addNode(), n2 = s.addNode(), n3 = s.addNode();
    s.addIdeal (n1, 0, n2, 0, 2.0);
    s.addL (n2, n3, 1e-3, 0.0, 0.0);
    s.addL (n3, 0, 1e-3, 0.0, 0.0);
    CircuitSolverProbe::numberUnknowns (s);
    EXPECT_EQ (CircuitSolverProbe::nodeUnknown (s)[0], -1);
    EXPECT_EQ (CircuitSolverProbe::nodeUnknown (s)[(size_t)fixedIn], -1);
    EXPECT_EQ (CircuitSolverProbe::nodeUnknown (s)[(size_t)n1], 0);
    EXPECT_EQ (CircuitSolverProbe::nodeUnknown (s)[(size_t)n3], 2);
    EXPECT_EQ (CircuitSolverProbe::voltageUnknowns (s), 3);
    EXPECT_EQ (CircuitSolverProbe::inductors (s)[0].branch, 3);
    EXPECT_EQ (CircuitSolverProbe::inductors (s)[1].branch, 4);
    EXPECT_EQ (CircuitSolverProbe::idealTransformers (s)[0].branch, 5);
    EXPECT_EQ (s.numUnknowns(), 6);
}

TEST (CircuitSolverNetlist, MoveAssignmentKeepsTheWiringByIndex)
{
    CircuitSolver built;
    const int in = built.addFixedNode (2.0);
    const int mid = built.addNode();
    built.addR (in, mid, 1000.0, false);
    built.addR (mid, 0, 1000.0, false);

    CircuitSolver held;
    held.addNode();
    held = std::move (built);
    ASSERT_TRUE (held.prepare (96000.0));
    EXPECT_NEAR (held.nodeValue (mid), 1.0, 1e-9);
}

// Limited exponential: exp (u/Vt) below 0.95 V, its tangent from 0.95 V on (Vt = 0.02585 V).
TEST (CircuitSolverNetlist, LimitedExponential)
{
    const double vt = 0.02585;
    struct Case
    {
        double u, value, slope, relTol;
    };
    const Case cases[] = {
        {0.0, 1.0, 1.0 / vt, 1e-15},
        {0.6, std::exp (0.6 / vt), std::exp (0.6 / vt) / vt, 1e-15},
        {0.95, 9131291707688066.0, 3.5324145871133715e17, 0.0},
        {0.94, std::exp (0.94 / vt), std::exp (0.94 / vt) / vt, 1e-15},
        {1.2, 9131291707688066.0 * (1.0 + 0.25 / vt), 3.5324145871133715e17, 1e-15},
        {-2.0, std::exp (-2.0 / vt), std::exp (-2.0 / vt) / vt, 1e-15},
        {-19.3, std::exp (-19.3 / vt), std::exp (-19.3 / vt) / vt, 1e-15}, // -746.6: underflows to 0
        {-18.5, std::exp (-18.5 / vt), std::exp (-18.5 / vt) / vt, 1e-15}, // -715.7: a subnormal
    };
    const size_t count = std::size (cases);
    for (size_t i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE (c.u);
        EXPECT_NEAR (CircuitSolver::limexp (c.u), c.value, c.relTol * c.value);
        EXPECT_NEAR (CircuitSolver::limexpSlope (c.u), c.slope, c.relTol * c.slope);

        // The two-lane form, this case in either lane beside another one.
        const Case& other = cases[(i + 3) % count];
        CircuitSolver::LimExp first, second;
        CircuitSolver::limexpPair (c.u, other.u, first, second);
        EXPECT_NEAR (first.value, c.value, c.relTol * c.value);
        EXPECT_NEAR (first.slope, c.slope, c.relTol * c.slope);
        CircuitSolver::limexpPair (other.u, c.u, first, second);
        EXPECT_NEAR (second.value, c.value, c.relTol * c.value);
        EXPECT_NEAR (second.slope, c.slope, c.relTol * c.slope);
    }

    // A NaN junction voltage stays NaN in either lane.
    CircuitSolver::LimExp first, second;
    CircuitSolver::limexpPair (std::nan (""), 0.0, first, second);
    EXPECT_TRUE (std::isnan (first.value));
    EXPECT_EQ (second.value, 1.0);
}

// Junction limiting of a Newton iterate: SPICE's rule for a rising junction; a conducting
// junction that falls is evaluated where its exponential carries its tangent's current at the new
// voltage, within a floor; the inline form used by the stamps decides the same.
TEST (CircuitSolverNetlist, JunctionLimitingBothWays)
{
    const double vt = CircuitSolver::vt;
    const double crit = CircuitSolver::junctionCritical (1e-14); // about 0.730 V
    const double floorBelowCrit = crit - 2.0 * vt;
    struct Case
    {
        const char* what;
        double vOld, vNew, expected;
    };
    const Case cases[] = {
        {"rising past vCrit: logarithmic", 0.6, 1.0, 0.6 + vt * std::log (1.0 + 0.4 / vt)},
        {"rising by less than 2 vt", 0.75, 0.78, 0.78},
        {"rising below vCrit", 0.2, 0.7, 0.7},
        {"rising from a reverse voltage", -1.0, 1.0, vt * std::log (1.0 / vt)},
        {"falling by less than vt / 2", 0.85, 0.84, 0.84},
        {"falling: the current of the tangent", 0.85, 0.85 - 0.9 * vt, 0.85 + vt * std::log (0.1)},
        {"falling past the tangent's zero: the floor", 0.85, 0.85 - 1.5 * vt, floorBelowCrit},
        {"falling below the floor", 0.85, 0.5, 0.5},
        {"falling from below vCrit: floor under vOld", 0.65, 0.65 - 0.95 * vt, 0.65 - 2.0 * vt},
        {"falling from below vCrit: the current of the tangent", 0.65, 0.65 - 0.5 * vt - 1e-3,
         0.65 + vt * std::log (0.5 - 1e-3 / vt)},
        {"falling from a junction that carries no current", 0.5, 0.47, 0.47},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (CircuitSolver::limitJunction (c.vNew, c.vOld, crit), c.expected, 1e-15);
        EXPECT_EQ (device_stamps::limitJunction (c.vNew, c.vOld, crit),
                   CircuitSolver::limitJunction (c.vNew, c.vOld, crit));
    }
}

TEST (CircuitSolverNetlist, DegenerateSolversStepWithoutFaults)
{
    CircuitSolver unprepared;
    const int node = unprepared.addNode();
    unprepared.addR (node, 0, 100.0, false);
    unprepared.step();
    EXPECT_EQ (unprepared.counters().newtonIterations, 0u);

    CircuitSolver onlyFixed;
    const int in = onlyFixed.addFixedNode (1.0);
    onlyFixed.addR (in, 0, 100.0, false);
    ASSERT_TRUE (onlyFixed.prepare (96000.0));
    EXPECT_EQ (onlyFixed.numUnknowns(), 0);
    CircuitSolverProbe::nodeVoltage (onlyFixed)[(size_t)in] = 2.0;
    onlyFixed.step();
    EXPECT_EQ (CircuitSolverProbe::prevFixed (onlyFixed)[(size_t)in], 2.0);
}
