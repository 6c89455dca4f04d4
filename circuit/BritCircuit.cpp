#include "circuit/BritCircuit.h"

#include "circuit/NetlistNodes.h"
#include "circuit/OpAmpMacro.h"

#include <cmath>

namespace
{
constexpr CircuitSolver::NpnModel modelB1{1.2e-13, 605.0, 5.0, 200.0, 4e-11, 2.3e-11, 8e-10, false};
} // namespace

void BritCircuit::build()
{
    solver = CircuitSolver();
    auto& s = solver;

    // Nodes 1, 2: +15 V and -15 V; nodes 3, 4: balanced input.
    createNodes (s, 52, {{1, 15.0}, {2, -15.0}, {3, 0.0}, {4, 0.0}});
    inP = 3;
    inN = 4;
    outP = 51;
    outN = 52;

    // Balanced input: source resistances, common-mode bias network, coupling capacitors and
    // RF chokes into the two bases.
    s.addR (3, 5, 75.0, false);
    s.addR (4, 6, 75.0, false);
    s.addR (6, 7, 6800.0, false);
    s.addR (5, 7, 6800.0, false);
    s.addC (7, 0, 0.0001);
    s.addR (7, 0, 1000.0, false);
    s.addC (5, 8, 2.2e-06);
    s.addL (8, 10, 1.8e-05, 0.0, 0.0);
    s.addC (6, 9, 2.2e-06);
    s.addL (9, 11, 1.8e-05, 0.0, 0.0);
    s.addC (10, 0, 1e-10);
    s.addC (10, 12, 3.3e-10);
    s.addR (12, 0, 300.0, false);
    s.addR (10, 0, 100000.0, false);
    s.addC (11, 0, 1e-10);
    s.addC (11, 13, 3.3e-10);
    s.addR (13, 0, 300.0, false);
    s.addR (11, 0, 100000.0, false);

    // Filtered supply, collector loads and the reference of the first op-amp stage.
    s.addR (1, 14, 100.0, false);
    s.addC (14, 0, 0.00022);
    s.addR (14, 15, 3900.0, false);
    s.addR (14, 16, 3900.0, false);
    s.addR (14, 17, 4220.0, false);
    s.addR (17, 0, 10000.0, false);
    s.addC (17, 0, 1e-05);

    // Transistor pair; gainResistorA joins the emitters.
    s.addNpn (15, 10, 18, modelB1);
    s.addNpn (16, 11, 19, modelB1);
    s.addR (18, 20, 27.0, false);
    gainResistorA = s.addR (20, 19, 2200.0, true);
    s.addC (15, 21, 3.3e-10);
    s.addR (21, 0, 200.0, false);
    s.addC (16, 22, 3.3e-10);
    s.addR (22, 0, 200.0, false);

    // Op-amps holding each collector at the reference, feeding back into the emitters.
    const auto set1 = OpAmpMacro::set1();
    const auto set2 = OpAmpMacro::set2();
    const auto set3 = OpAmpMacro::set3();
    set1.addTo (s, 17, 15, 23, 27);
    s.addR (23, 18, 1000.0, false);
    s.addR (18, 25, 100.0, false);
    s.addC (25, 23, 4.7e-10);
    set1.addTo (s, 17, 16, 24, 28);
    s.addR (24, 19, 1000.0, false);
    s.addR (19, 26, 100.0, false);
    s.addC (26, 24, 4.7e-10);
    s.addC (23, 29, 2.2e-06);
    s.addR (29, 0, 100000.0, false);
    s.addC (24, 30, 2.2e-06);
    s.addR (30, 0, 100000.0, false);

    // Third stage, gainResistorB in its feedback.
    set1.addTo (s, 29, 31, 32, 37);
    s.addR (31, 32, 1000.0, false);
    s.addC (31, 32, 1e-10);
    s.addR (31, 0, 49900.0, false);
    s.addR (31, 33, 39.0, false);
    gainResistorB = s.addR (33, 34, 2200.0, true);
    set1.addTo (s, 30, 34, 35, 38);
    s.addR (34, 35, 1000.0, false);
    s.addC (34, 35, 1e-10);
    s.addR (34, 36, 49900.0, false);

    // DC servo.
    set2.addTo (s, 39, 40, 36, 41);
    s.addR (35, 39, 470000.0, false);
    s.addC (39, 0, 9.4e-07);
    s.addR (32, 40, 470000.0, false);
    s.addC (40, 36, 9.4e-07);

    // Differential-to-single-ended stage with its servo.
    s.addR (32, 42, 6367.041198501874, false);
    s.addR (42, 0, 6800.0, false);
    s.addR (42, 45, 100000.0, false);
    s.addR (35, 43, 6800.0, false);
    s.addR (43, 44, 6800.0, false);
    set3.addTo (s, 42, 43, 44, 46);
    set2.addTo (s, 0, 47, 45, 48);
    s.addR (44, 47, 470000.0, false);
    s.addC (47, 45, 9.4e-07);
    s.addR (44, 0, 10000.0, false);

    // Balanced output drivers into 600 Ohm.
    s.addBuffer (44, 49, 0, 0.995, 7.4, 50.0);
    s.addBuffer (44, 50, 0, -0.995, 7.4, 50.0);
    s.addC (51, 49, 0.0001);
    s.addC (52, 50, 0.0001);
    s.addR (51, 0, 10000.0, false);
    s.addR (52, 0, 10000.0, false);
    s.addR (51, 52, 600.0, false);
}

double BritCircuit::networkGain (double r) noexcept
{
    return (1.0 + 2000.0 / (r + 27.0)) * (1.02 + 2000.0 / (r + 39.0));
}

double BritCircuit::resistanceForDrive (double drive) noexcept
{
    // networkGain falls as R grows: a gain above the target moves the lower end up.
    const double target = unityNetworkGain * drive;
    double lo = 0.0;
    double hi = 2200.0;

    for (int i = 0; i < 40; ++i)
    {
        const double mid = (lo + hi) / 2.0;

        if (networkGain (mid) > target)
            lo = mid;
        else
            hi = mid;
    }

    return (lo + hi) / 2.0;
}

void BritCircuit::applyDrive (double drive) noexcept
{
    // 1 mOhm in series keeps the conductance finite at R = 0.
    const double g = 1.0 / (resistanceForDrive (drive) + 0.001);
    solver.setConductance (gainResistorA, g);
    solver.setConductance (gainResistorB, g);
}
