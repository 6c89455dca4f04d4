#include "circuit/ATypeCircuit.h"

#include "circuit/NetlistNodes.h"
#include "circuit/OpAmpMacro.h"

#include <cmath>

void ATypeCircuit::build()
{
    solver = CircuitSolver();
    auto& s = solver;

    // Nodes 1, 2: balanced input.
    createNodes (s, 25, {{1, 0.0}, {2, 0.0}});
    inP = 1;
    inN = 2;
    outP = 22;
    outN = 23;

    // Balanced input with RF filter and common-mode network, input transformer 1:8.
    s.addR (1, 3, 75.0, false);
    s.addR (2, 4, 75.0, false);
    s.addC (3, 5, 4.7e-10);
    s.addC (4, 5, 4.7e-10);
    s.addC (5, 0, 1e-10);
    s.addR (3, 6, 6800.0, false);
    s.addR (4, 6, 6800.0, false);
    s.addC (6, 0, 0.0001);
    s.addR (6, 0, 150.0, false);
    s.addR (3, 7, 30.0, false);
    s.addL (7, 4, 2.0, 0.2, 0.0024);
    s.addIdeal (7, 4, 8, 0, 8.0);
    s.addR (9, 8, 1000.0, false);
    s.addC (9, 10, 2.2e-11);
    s.addR (10, 0, 10000.0, false);
    s.addR (9, 0, 100000.0, false);

    // Op-amp stage; the potentiometer (wiper node 13) and the range switch set its feedback.
    OpAmpMacro::set5().addTo (s, 9, 11, 12, 17);
    s.addC (12, 11, 1e-10);
    gainResistorA = s.addR (12, 13, 5000.0, true);
    gainResistorB = s.addR (13, 14, 5000.0, true);
    s.addR (11, 13, 1000.0, false);
    s.addR (14, 15, 1000.0, false);
    s.addR (11, 15, 1000.0, false);
    s.addR (11, 16, 100.0, false);
    rangeSwitch = s.addR (16, 15, 1000000000.0, true);
    s.addC (15, 0, 0.001);
    s.addC (15, 0, 4.7e-07);

    // Output coupling, output transformer 1:2 into the balanced 600 Ohm load.
    s.addC (12, 18, 0.001);
    s.addR (12, 18, 39.0, false);
    s.addL (18, 19, 6e-06, 0.0, 0.0);
    s.addR (19, 0, 10000.0, false);
    s.addR (19, 20, 5.0, false);
    s.addL (20, 0, 1.0, 0.1, 0.08);
    s.addIdeal (20, 0, 21, 23, 2.0);
    s.addR (22, 21, 20.0, false);
    s.addR (22, 23, 2200.0, false);
    s.addR (22, 0, 1000000.0, false);
    s.addR (23, 0, 1000000.0, false);
    s.addR (22, 24, 1000.0, false);
    s.addR (24, 25, 220.0, false);
    s.addR (25, 23, 1000.0, false);
    s.addR (22, 23, 600.0, false);
}

double ATypeCircuit::networkGain (double r, double base) noexcept
{
    const double k = (base - 1.0) / 1000.0;
    return (base / (10000.0 - r + 1000.0) + k) * r + base;
}

double ATypeCircuit::positionForGain (double target, double base) noexcept
{
    // networkGain rises with R: a target above the gain at mid moves the lower end up.
    double lo = 0.0;
    double hi = 10000.0;

    for (int i = 0; i < 40; ++i)
    {
        const double mid = (lo + hi) / 2.0;

        if (target > networkGain (mid, base))
            lo = mid;
        else
            hi = mid;
    }

    return (lo + hi) / 2.0;
}

void ATypeCircuit::applyDrive (double drive) noexcept
{
    // Network gain 2 at drive 1. Above 31.968 the range switch (100 S) raises the base gain to 12.
    const double target = 2.0 * drive;
    const bool high = target > highRangeThreshold;
    const double base = high ? 11.999999999999998 : 2.0;
    const double r = positionForGain (target, base);

    // 1 mOhm in series keeps each half's conductance finite at the ends of its travel.
    solver.setConductance (gainResistorA, 1.0 / (r + 0.001));
    solver.setConductance (gainResistorB, 1.0 / (10000.0 - r + 0.001));
    solver.setConductance (rangeSwitch, high ? 100.0 : 1e-9);
}
