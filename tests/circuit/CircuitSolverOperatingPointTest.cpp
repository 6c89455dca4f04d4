#include "circuit/CircuitSolver.h"
#include "tests/circuit/CircuitSolverProbe.h"
#include "tests/circuit/SmallSignalNpn.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace
{
// Reads the "<name> = <value>" lines that ngspice printed for a netlist in tests/data/circuit
// (see scripts/circuit/ngspice_reference.sh).
std::map<std::string, double> readOperatingPoint (const std::string& name)
{
    const char* dir = std::getenv ("CORVANE_TEST_DATA");
    std::map<std::string, double> values;
    if (dir == nullptr)
        return values;
    std::ifstream in (std::string (dir) + "/circuit/" + name + ".op");
    std::string line;
    while (std::getline (in, line))
    {
        std::istringstream fields (line);
        std::string key, equals;
        double value = 0.0;
        if (fields >> key >> equals >> value && equals == "=")
            values[key] = value;
    }
    return values;
}

struct Expected
{
    const char* name;
    int node;
    double tolerance;
};
} // namespace

TEST (CircuitSolverOperatingPoint, DiodeNetworkAgreesWithNgspice)
{
    const auto reference = readOperatingPoint ("diode_network");
    ASSERT_FALSE (reference.empty()) << "CORVANE_TEST_DATA/circuit/diode_network.op not found";

    // Same netlist as tests/data/circuit/diode_network.cir.
    CircuitSolver s;
    const int in = s.addFixedNode (3.0);
    const int n1 = s.addNode(), n2 = s.addNode(), n3 = s.addNode(), n4 = s.addNode();
    s.addR (in, n1, 1000.0, false);
    s.addDiode (n1, 0, 2.52e-9, 1.752);
    s.addDiode (0, n1, 2.52e-9, 1.752);
    s.addR (n1, n2, 2200.0, false);
    s.addDiode (n2, n3, 1e-14, 1.0);
    s.addR (n3, 0, 4700.0, false);
    s.addL (n1, n4, 10e-3, 0.0, 0.0);
    s.addR (n4, 0, 10e3, false);
    s.addC (n2, 0, 1e-6);
    ASSERT_TRUE (s.prepare (96000.0));

    const Expected expected[] = {{"n1", n1, 1e-8}, {"n2", n2, 1e-8}, {"n3", n3, 1e-8}, {"n4", n4, 1e-8}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        ASSERT_EQ (reference.count (e.name), 1u);
        EXPECT_NEAR (s.nodeValue (e.node), reference.at (e.name), e.tolerance);
        EXPECT_NEAR (CircuitSolverProbe::xDc (s)[(size_t)CircuitSolverProbe::nodeUnknown (s)[(size_t)e.node]],
                     reference.at (e.name), e.tolerance);
    }
    ASSERT_EQ (reference.count ("l1#branch"), 1u);
    EXPECT_NEAR (CircuitSolverProbe::x (s)[(size_t)CircuitSolverProbe::inductors (s)[0].branch],
                 reference.at ("l1#branch"), 1e-12);
}

TEST (CircuitSolverOperatingPoint, TransistorPairAgreesWithNgspice)
{
    const auto reference = readOperatingPoint ("transistor_pair");
    ASSERT_FALSE (reference.empty()) << "CORVANE_TEST_DATA/circuit/transistor_pair.op not found";

    // Same netlist as tests/data/circuit/transistor_pair.cir; the junction capacitances and the
    // transit time do not change the operating point and are given here to exercise them.
    // ngspice's transistor agrees to about 0.3 uV (its junction gmin and constants differ slightly).
    CircuitSolver s;
    const int vcc = s.addFixedNode (12.0), in = s.addFixedNode (0.0);
    const int b1 = s.addNode(), c1 = s.addNode(), e1 = s.addNode(), e2 = s.addNode(), c2 = s.addNode();
    s.addR (vcc, b1, 47e3, false);
    s.addR (b1, 0, 10e3, false);
    s.addC (in, b1, 10e-6);
    s.addR (vcc, c1, 4700.0, false);
    s.addR (e1, 0, 1000.0, false);
    s.addNpn (c1, b1, e1, smallSignalNpn);
    s.addR (vcc, e2, 2200.0, false);
    CircuitSolver::NpnModel qp;
    qp.is = 2e-14;
    qp.betaF = 150.0;
    qp.betaR = 3.0;
    qp.va = 60.0;
    qp.tauF = 6e-10;
    qp.pnp = true;
    s.addNpn (c2, c1, e2, qp);
    s.addR (c2, 0, 1000.0, false);
    ASSERT_TRUE (s.prepare (96000.0));

    const Expected expected[] = {
        {"b1", b1, 1e-6}, {"c1", c1, 1e-6}, {"e1", e1, 1e-6}, {"e2", e2, 1e-6}, {"c2", c2, 1e-6}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        ASSERT_EQ (reference.count (e.name), 1u);
        EXPECT_NEAR (s.nodeValue (e.node), reference.at (e.name), e.tolerance);
    }
}

TEST (CircuitSolverOperatingPoint, DcModeLimitsEveryNodeStepToTwoVolts)
{
    CircuitSolver s;
    const int in = s.addFixedNode (10.0), out = s.addNode();
    s.addR (in, out, 1000.0, false);
    s.addR (out, 0, 1e6, false);
    ASSERT_TRUE (s.prepare (96000.0));

    CircuitSolverProbe::dcMode (s) = true;
    CircuitSolverProbe::linearReady (s) = false;
    CircuitSolverProbe::x (s)[0] = 0.0;
    // One iteration wants about +9.99 V; it is scaled to 2 V whatever maxStep says and does not
    // count as converged.
    EXPECT_FALSE (CircuitSolverProbe::newton (s, 1, 1e-9, 100.0));
    EXPECT_NEAR (CircuitSolverProbe::x (s)[0], 2.0, 1e-12);
    EXPECT_TRUE (CircuitSolverProbe::newton (s, 200, 1e-9, 100.0));
    EXPECT_NEAR (CircuitSolverProbe::x (s)[0], 10.0 * 1e6 / (1e6 + 1000.0), 1e-8);
}

TEST (CircuitSolverOperatingPoint, PseudoTransientSearchPreparesWhatConductanceSteppingCannot)
{
    // A 3000 V source into a 1:1 divider. At the first conductance step (1e-3 S to ground on the
    // output) the output sits at 1000 V: 500 Newton iterations of 2 V, more than the 200 allowed,
    // so conductance stepping fails and the pseudo-transient search ramps the source in.
    CircuitSolver s;
    const int in = s.addFixedNode (3000.0), out = s.addNode();
    s.addR (in, out, 1000.0, false);
    s.addR (out, 0, 1000.0, false);
    EXPECT_TRUE (s.prepare (96000.0));
    EXPECT_GT (s.counters().newtonIterations, 200u);
    EXPECT_NEAR (CircuitSolverProbe::xDc (s)[0], 1500.0, 1e-6);
    EXPECT_EQ (CircuitSolverProbe::nodeVoltage (s)[(size_t)in], 3000.0);
    EXPECT_EQ (s.sampleRate(), 96000.0);
    EXPECT_EQ (CircuitSolverProbe::halfStep (s), 0.5 / 96000.0);
    EXPECT_TRUE (CircuitSolverProbe::sparseReady (s));
}

TEST (CircuitSolverOperatingPoint, PseudoTransientSearchFailsWhenThePolishDoesNotConverge)
{
    // As above, but a huge capacitor keeps the output near 0 V for the whole 6 s search; the final
    // polish would need 750 iterations of 2 V and stops at 200, so no operating point was found.
    CircuitSolver s;
    const int in = s.addFixedNode (3000.0), out = s.addNode();
    s.addR (in, out, 1000.0, false);
    s.addR (out, 0, 1000.0, false);
    s.addC (out, 0, 1e9);
    EXPECT_FALSE (s.prepare (96000.0));

    // The solver is still usable: it steps without faults from what it holds.
    ASSERT_EQ (s.numUnknowns(), 1);
    s.step();
    EXPECT_TRUE (std::isfinite (CircuitSolverProbe::x (s)[0]));
}
