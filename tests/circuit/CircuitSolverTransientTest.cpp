#include "circuit/CircuitSolver.h"
#include "tests/circuit/CircuitSolverProbe.h"
#include "tests/circuit/SmallSignalNpn.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
struct RcCircuit
{
    CircuitSolver s;
    int in = 0, out = 0;

    RcCircuit (double ohms, double farads)
    {
        in = s.addFixedNode (0.0);
        out = s.addNode();
        s.addR (in, out, ohms, false);
        s.addC (out, 0, farads);
    }
};

// Trapezoidal rule for C dv/dt = (u - v)/R with alpha = dt/(2RC).
double trapezoidalRc (double v0, double u0, double u1, double alpha)
{
    return ((1.0 - alpha) * v0 + alpha * (u0 + u1)) / (1.0 + alpha);
}

// A divider from a fixed source: 1 kOhm to the output, 1 kOhm to ground.
struct Divider
{
    CircuitSolver s;
    int in = 0, out = 0, lower = 0;

    explicit Divider (double volts)
    {
        in = s.addFixedNode (volts);
        out = s.addNode();
        s.addR (in, out, 1000.0, false);
        lower = s.addR (out, 0, 1000.0, true);
    }
};
} // namespace

TEST (CircuitSolverTransient, RcResponseFollowsTheTrapezoidalRecurrence)
{
    struct Case
    {
        double ohms, farads, rate; // rate 96000: as prepared; otherwise through restoreDc
    };
    const Case cases[] = {{1000.0, 1e-6, 96000.0}, {10e3, 47e-9, 44100.0}, {100.0, 1e-3, 192000.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        RcCircuit rc (c.ohms, c.farads);
        ASSERT_TRUE (rc.s.prepare (96000.0));
        if (c.rate != 96000.0)
            rc.s.restoreDc (c.rate);

        const double alpha = 1.0 / (c.rate * 2.0 * c.ohms * c.farads);
        double v = 0.0, u0 = 0.0;
        for (int j = 1; j <= 400; ++j)
        {
            // A step to 1 V, then a sine from the 200th sample on.
            const double u1 = j < 200 ? 1.0 : std::cos (0.07 * (j - 200));
            CircuitSolverProbe::nodeVoltage (rc.s)[(size_t)rc.in] = u1;
            rc.s.step();
            v = trapezoidalRc (v, u0, u1, alpha);
            u0 = u1;
            ASSERT_NEAR (rc.s.nodeValue (rc.out), v, 1e-8) << "sample " << j;
        }
    }
}

TEST (CircuitSolverTransient, RlResponseFollowsTheTrapezoidalRecurrence)
{
    // Source -> R -> node -> L -> ground: L (i1 - i0) = dt/2 (v1 + v0), v = u - R i.
    const double ohms = 220.0, henries = 0.1, rate = 96000.0, dt = 1.0 / rate;
    CircuitSolver s;
    const int in = s.addFixedNode (0.0), node = s.addNode();
    s.addR (in, node, ohms, false);
    s.addL (node, 0, henries, 0.0, 0.0);
    ASSERT_TRUE (s.prepare (rate));
    const size_t branch = (size_t)CircuitSolverProbe::inductors (s)[0].branch;

    double i = 0.0, u0 = 0.0;
    for (int j = 1; j <= 300; ++j)
    {
        const double u1 = j < 100 ? 2.0 : -1.0;
        CircuitSolverProbe::nodeVoltage (s)[(size_t)in] = u1;
        s.step();
        i = (i * (henries - ohms * dt / 2.0) + dt / 2.0 * (u0 + u1)) / (henries + ohms * dt / 2.0);
        u0 = u1;
        ASSERT_NEAR (CircuitSolverProbe::x (s)[branch], i, 1e-10) << "sample " << j;
        ASSERT_NEAR (s.nodeValue (node), u1 - ohms * i, 1e-7) << "sample " << j;
    }
}

TEST (CircuitSolverTransient, NonFiniteNewtonStepIsNeverConverged)
{
    Divider d (1.0);
    ASSERT_TRUE (d.s.prepare (96000.0));
    CircuitSolverProbe::resistors (d.s)[(size_t)d.lower].g = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (CircuitSolverProbe::newton (d.s, 8, 1e-7, 5.0));
    CircuitSolverProbe::resistors (d.s)[(size_t)d.lower].g = std::numeric_limits<double>::infinity();
    EXPECT_FALSE (CircuitSolverProbe::newton (d.s, 8, 1e-7, 5.0));
}

TEST (CircuitSolverTransient, FailedSampleHoldsThePreviousSolution)
{
    Divider d (1.0);
    ASSERT_TRUE (d.s.prepare (96000.0));
    d.s.step();
    const std::vector<double> before = CircuitSolverProbe::x (d.s);
    CircuitSolverProbe::resistors (d.s)[(size_t)d.lower].g = std::numeric_limits<double>::quiet_NaN();
    d.s.step();
    EXPECT_EQ (CircuitSolverProbe::x (d.s), before);
    EXPECT_EQ (d.s.counters().stepRetries, 1u);
    EXPECT_EQ (d.s.counters().subStepRetries, 1u);
    EXPECT_EQ (d.s.counters().stepFailures, 1u);
    EXPECT_EQ (d.s.counters().failStreak, 1);

    // Recovery: a good sample ends the streak only when it needed the fallbacks; a plain success
    // leaves it.
    CircuitSolverProbe::resistors (d.s)[(size_t)d.lower].g = 1e-3;
    d.s.step();
    EXPECT_EQ (d.s.counters().failStreak, 1);
    EXPECT_NEAR (d.s.nodeValue (d.out), 0.5, 1e-9);
}

TEST (CircuitSolverTransient, SubStepsRescueASampleThatSourceSteppingCannot)
{
    // A 1000 V jump across a 1:1 divider: the node must move 500 V. Plain Newton moves at most
    // 8 x 5 V, each of the eight source stages 40 x 1 V (62.5 V needed); two sub-steps with eight
    // source stages each need 31.25 V per stage.
    Divider d (0.0);
    ASSERT_TRUE (d.s.prepare (96000.0));
    CircuitSolverProbe::nodeVoltage (d.s)[(size_t)d.in] = 1000.0;
    d.s.step();
    EXPECT_NEAR (d.s.nodeValue (d.out), 500.0, 1e-6);
    EXPECT_EQ (d.s.counters().stepRetries, 1u);
    EXPECT_EQ (d.s.counters().subStepRetries, 1u);
    EXPECT_EQ (d.s.counters().subSteps, 2u);
    EXPECT_EQ (d.s.counters().stepFailures, 0u);
    EXPECT_EQ (d.s.counters().failStreak, 0);
    EXPECT_EQ (CircuitSolverProbe::prevFixed (d.s)[(size_t)d.in], 1000.0);

    // Too far even for eight sub-steps: held.
    CircuitSolverProbe::nodeVoltage (d.s)[(size_t)d.in] = 1e6;
    d.s.step();
    EXPECT_NEAR (d.s.nodeValue (d.out), 500.0, 1e-6);
    EXPECT_EQ (d.s.counters().stepFailures, 1u);
}

TEST (CircuitSolverTransient, AForwardJunctionThatMustTurnDownTakesAFewIterations)
{
    // A diode fed through 10 Ohm from 5 V (0.42 A, 0.81 V) whose source drops to 0.62 V: the
    // junction must fall about 0.2 V while its own conductance (16 S) rules its node, where plain
    // Newton comes down by about vt per iteration (seven iterations, five for the drop to 0.3 V;
    // three each with the falling junction evaluated at its tangent's current).
    CircuitSolver s;
    const int in = s.addFixedNode (5.0);
    const int anode = s.addNode();
    s.addR (in, anode, 10.0, false);
    s.addDiode (anode, 0, 1e-14, 1.0);
    ASSERT_TRUE (s.prepare (96000.0));
    s.step();
    ASSERT_GT (s.nodeValue (anode), 0.8);

    for (const double volts : {0.62, 5.0, 0.3})
    {
        SCOPED_TRACE (volts);
        s.setInputVoltage (in, volts);
        const auto before = s.counters();
        s.step();
        const auto after = s.counters();
        EXPECT_EQ (after.stepRetries, before.stepRetries);
        EXPECT_LE (after.newtonIterations - before.newtonIterations, 4u);
        // The sample's own equation: the resistor's current is the diode's.
        const double v = s.nodeValue (anode);
        const double diode = 1e-14 * std::expm1 (v / CircuitSolver::vt);
        EXPECT_NEAR ((volts - v) / 10.0, diode, 1e-9 + 1e-7 * diode / CircuitSolver::vt);
    }
}

TEST (CircuitSolverTransient, SubStepsIntegrateAtAnEighthOfTheTimeStep)
{
    // RC with alpha = dt/(2RC) = 5.2 and a 400 V input jump: the output must move 362 V, beyond
    // source stepping, two and four sub-steps; eight sub-steps succeed. The sample then equals
    // eight trapezoidal steps of dt/8 with the input interpolated linearly.
    const double ohms = 1000.0, farads = 1e-9, rate = 96000.0, jump = 400.0;
    RcCircuit rc (ohms, farads);
    ASSERT_TRUE (rc.s.prepare (rate));
    const double alpha = 1.0 / (rate * 2.0 * ohms * farads);

    CircuitSolverProbe::nodeVoltage (rc.s)[(size_t)rc.in] = jump;
    rc.s.step();
    double v = 0.0;
    for (int s = 1; s <= 8; ++s)
        v = trapezoidalRc (v, jump * (s - 1) / 8.0, jump * s / 8.0, alpha / 8.0);
    EXPECT_NEAR (rc.s.nodeValue (rc.out), v, 1e-6);
    EXPECT_EQ (rc.s.counters().subStepRetries, 1u);
    EXPECT_EQ (rc.s.counters().stepFailures, 0u);

    // The histories are left at the end of the sample: the capacitor's voltage and its current,
    // which by Kirchhoff's law at the output equals (u - v)/R.
    EXPECT_NEAR (CircuitSolverProbe::capacitors (rc.s)[0].vPrev, v, 1e-6);
    EXPECT_NEAR (CircuitSolverProbe::capacitors (rc.s)[0].iPrev, (jump - v) / ohms, 1e-9);
    EXPECT_EQ (CircuitSolverProbe::capacitors (rc.s)[0].geq, 2.0 * farads * rate);
    EXPECT_EQ (rc.s.sampleRate(), rate);
}

TEST (CircuitSolverTransient, RestartFromTheOperatingPointAfterTwoHundredHeldSamples)
{
    Divider d (10.0);
    ASSERT_TRUE (d.s.prepare (96000.0));
    ASSERT_NEAR (CircuitSolverProbe::xDc (d.s)[0], 5.0, 1e-8); // gmin 1e-12 S lowers it by 2.5 nV
    CircuitSolverProbe::nodeVoltage (d.s)[(size_t)d.in] = 20.0;
    d.s.step();
    ASSERT_NEAR (d.s.nodeValue (d.out), 10.0, 1e-8);

    CircuitSolverProbe::nodeVoltage (d.s)[(size_t)d.in] = 1e7;
    for (int j = 1; j <= 200; ++j)
    {
        d.s.step();
        ASSERT_NEAR (d.s.nodeValue (d.out), 10.0, 1e-8) << "held sample " << j;
        ASSERT_EQ (d.s.counters().failStreak, j);
    }
    d.s.step();
    EXPECT_EQ (d.s.counters().failStreak, 0);
    EXPECT_EQ (d.s.counters().stepFailures, 201u);
    EXPECT_EQ (CircuitSolverProbe::x (d.s), CircuitSolverProbe::xDc (d.s));
}

TEST (CircuitSolverTransient, ConstantInputsStayAtTheOperatingPoint)
{
    // Companions started by initHistory are a steady state: stepping without input change keeps x.
    CircuitSolver s;
    const int vcc = s.addFixedNode (12.0), in = s.addFixedNode (0.0);
    const int b = s.addNode(), c = s.addNode(), e = s.addNode(), o = s.addNode();
    s.addR (vcc, b, 47e3, false);
    s.addR (b, 0, 10e3, false);
    s.addC (in, b, 10e-6);
    s.addR (vcc, c, 4700.0, false);
    s.addR (e, 0, 1000.0, false);
    s.addC (e, 0, 100e-6);
    s.addNpn (c, b, e, smallSignalNpn);
    s.addL (c, o, 0.2, 0.02, 2e-3);
    s.addR (o, 0, 3300.0, false);
    ASSERT_TRUE (s.prepare (96000.0));
    for (int j = 0; j < 100; ++j)
        s.step();
    for (size_t i = 0; i < CircuitSolverProbe::x (s).size(); ++i)
        EXPECT_NEAR (CircuitSolverProbe::x (s)[i], CircuitSolverProbe::xDc (s)[i],
                     1e-9 * (1.0 + std::abs (CircuitSolverProbe::xDc (s)[i])));
    EXPECT_EQ (s.counters().stepRetries, 0u);

    s.restoreDc (44100.0);
    EXPECT_EQ (CircuitSolverProbe::x (s), CircuitSolverProbe::xDc (s));
    for (int j = 0; j < 100; ++j)
        s.step();
    for (size_t i = 0; i < CircuitSolverProbe::x (s).size(); ++i)
        EXPECT_NEAR (CircuitSolverProbe::x (s)[i], CircuitSolverProbe::xDc (s)[i],
                     1e-9 * (1.0 + std::abs (CircuitSolverProbe::xDc (s)[i])));
}

namespace
{
/** A diode clipper behind switched resistors (input node to a tap, tap to the clipper), with a
    continuously variable load resistor: on its own node, or sharing the tap's matrix entry. */
struct SwitchedClipper
{
    CircuitSolver s;
    int in = 0, out = 0, load = 0;
    int switches[2] = {};

    SwitchedClipper (bool markSwitched, bool loadOnTheTap)
    {
        in = s.addFixedNode (0.0);
        const int mid = s.addNode();
        const int tap = s.addNode();
        out = s.addNode();
        s.addR (in, mid, 1000.0, false);
        switches[0] = s.addR (mid, tap, 1e9, true);
        switches[1] = s.addR (tap, out, 1000.0, true);
        s.addR (tap, 0, 2200.0, false);
        s.addDiode (out, 0, 1e-14, 1.0);
        s.addDiode (0, out, 1e-14, 1.0);
        s.addC (out, 0, 1e-8);
        const int loadNode = loadOnTheTap ? tap : s.addNode();
        if (!loadOnTheTap)
            s.addR (out, loadNode, 470.0, false);
        load = s.addR (loadNode, 0, 5000.0, true);
        if (markSwitched)
            for (const int k : switches)
                CircuitSolverProbe::resistors (s)[(size_t)k].switched = true;
    }
};
} // namespace

TEST (CircuitSolverTransient, SwitchedResistorsFoldedIntoTheLinearPartGiveTheSameResultsBitForBit)
{
    // Folding the switches into the linear part of the compact solves must not change a bit,
    // also across switch moves; a switch sharing a matrix entry with a continuously variable
    // resistor is not folded.
    for (const bool loadOnTheTap : {false, true})
    {
        SCOPED_TRACE (loadOnTheTap ? "load on the tap" : "load apart");
        SwitchedClipper folded (true, loadOnTheTap), plain (false, loadOnTheTap);
        ASSERT_TRUE (folded.s.prepare (96000.0));
        ASSERT_TRUE (plain.s.prepare (96000.0));
        EXPECT_EQ (CircuitSolverProbe::switchesFolded (folded.s), !loadOnTheTap);
        EXPECT_FALSE (CircuitSolverProbe::switchesFolded (plain.s));
        if (!loadOnTheTap)
        {
            EXPECT_LT (CircuitSolverProbe::fixedLU (folded.s).updateCount(),
                       CircuitSolverProbe::fixedLU (plain.s).updateCount());
        }

        for (int j = 0; j < 4000; ++j)
        {
            for (SwitchedClipper* c : {&folded, &plain})
            {
                // The switches flip every 700 samples; the load moves every sample.
                const bool closed = (j / 700) % 2 == 1;
                CircuitSolverProbe::resistors (c->s)[(size_t)c->switches[0]].g = closed ? 1e-3 : 1e-9;
                CircuitSolverProbe::resistors (c->s)[(size_t)c->switches[1]].g = closed ? 1e-2 : 1e-3;
                CircuitSolverProbe::resistors (c->s)[(size_t)c->load].g =
                    1.0 / (5000.0 + 1000.0 * std::sin (0.01 * j));
                CircuitSolverProbe::nodeVoltage (c->s)[(size_t)c->in] = 3.0 * std::sin (0.02 * j);
                c->s.step();
            }
            const double a = folded.s.nodeValue (folded.out), b = plain.s.nodeValue (plain.out);
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << j << ": " << a << " != " << b;
        }
        EXPECT_EQ (folded.s.counters().newtonIterations, plain.s.counters().newtonIterations);
    }
}
