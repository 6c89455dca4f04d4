#include "circuit/FsfCircuit.h"

#include "circuit/NetlistNodes.h"
#include "circuit/OpAmpMacro.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr CircuitSolver::NpnModel modelF1{1e-13, 100.0, 5.0, 100.0, 6e-11, 3e-11, 3.2e-9, false};
constexpr CircuitSolver::NpnModel modelF2{1e-13, 100.0, 5.0, 100.0, 6e-11, 3e-11, 3.2e-9, true};
} // namespace

void FsfCircuit::build()
{
    solver = CircuitSolver();
    auto& s = solver;

    // Nodes 1, 2: +15 V and -15 V; nodes 3, 4: balanced input.
    createNodes (s, 49, {{1, 15.0}, {2, -15.0}, {3, 0.0}, {4, 0.0}});
    inP = 3;
    inN = 4;
    outP = 47;
    outN = 48;

    // Balanced input, common-mode network, input transformer 1:5 with saturating core.
    s.addR (3, 5, 75.0, false);
    s.addR (4, 6, 75.0, false);
    s.addR (5, 7, 3600.0, false);
    s.addR (6, 7, 3600.0, false);
    s.addR (7, 0, 2400.0, false);
    s.addR (5, 8, 22.0, false);
    s.addL (8, 6, 12.0, 0.6, 0.0004);
    s.addIdeal (8, 6, 9, 0, 5.0);
    s.addR (9, 10, 1760.0, false);
    s.addC (10, 11, 2.2e-10);
    s.addR (11, 0, 5600.0, false);

    // Input attenuator ladder 10-12-13-14-15-16 and its six switched taps onto node 17.
    s.addR (10, 12, 15000.0, false);
    s.addR (12, 13, 9100.0, false);
    s.addR (13, 14, 4700.0, false);
    s.addR (14, 15, 2200.0, false);
    s.addR (15, 16, 1000.0, false);
    s.addR (16, 0, 1000.0, false);
    switches[0] = s.addR (16, 17, 1e9, true);
    switches[1] = s.addR (15, 17, 1e9, true);
    switches[2] = s.addR (14, 17, 1e9, true);
    switches[3] = s.addR (13, 17, 1e9, true);
    switches[4] = s.addR (12, 17, 1e9, true);
    switches[5] = s.addR (10, 17, 1e9, true);
    s.addC (17, 18, 0.00010010000000000001);
    s.addR (18, 0, 220000.0, false);

    // First op-amp stage and its feedback ladder 23 ... 31 with seven switched taps onto node 19.
    const auto set4 = OpAmpMacro::set4();
    set4.addTo (s, 18, 19, 20, 22);
    s.addC (19, 20, 2.2e-10);
    s.addR (20, 21, 6200.0, false);
    s.addR (21, 19, 6200.0, false);
    s.addC (21, 0, 0.0001);
    s.addC (20, 23, 0.0001);
    s.addR (23, 24, 1800.0, false);
    s.addR (24, 25, 2400.0, false);
    s.addR (25, 26, 1200.0, false);
    s.addR (26, 27, 560.0, false);
    s.addR (27, 28, 270.0, false);
    s.addR (28, 29, 120.0, false);
    s.addR (29, 30, 56.0, false);
    s.addR (30, 31, 56.0, false);
    s.addC (31, 0, 0.0001);
    for (int tap = 0; tap < 7; ++tap)
        switches[(size_t)(6 + tap)] = s.addR (24 + tap, 19, 1e9, true);
    // They move only when the position does: the solver takes them into its linear part.
    for (const int k : switches)
        s.markSwitched (k);

    // Second op-amp stage.
    s.addC (20, 32, 0.0001);
    s.addR (32, 0, 4700.0, false);
    s.addC (32, 33, 0.0001);
    s.addR (33, 0, 10000.0, false);
    set4.addTo (s, 32, 34, 35, 44);
    s.addR (34, 36, 1200.0, false);
    s.addR (36, 37, 240.0, false);
    s.addR (37, 38, 1200.0, false);
    s.addC (36, 38, 2.2e-08);
    s.addC (39, 37, 0.0001);

    // Complementary output pair biased by two diodes.
    s.addR (1, 40, 1800.0, false);
    s.addDiode (40, 35, 2.52e-09, 1.752);
    s.addDiode (35, 41, 2.52e-09, 1.752);
    s.addR (41, 2, 1800.0, false);
    s.addC (40, 41, 4.7e-08);
    s.addNpn (1, 40, 42, modelF1);
    s.addR (42, 38, 22.0, false);
    s.addNpn (2, 41, 43, modelF2);
    s.addR (43, 38, 22.0, false);

    // Output transformer: saturating primary, 1:1 balanced output into 600 Ohm, 1:0.5 winding
    // fed back into the second stage.
    s.addR (38, 45, 10.0, false);
    s.addL (45, 0, 2.0, 0.2, 0.15);
    s.addIdeal (45, 0, 46, 48, 1.0);
    s.addR (47, 46, 20.0, false);
    s.addIdeal (45, 0, 49, 0, 0.5);
    s.addR (39, 49, 10.0, false);
    s.addR (47, 0, 1000000.0, false);
    s.addR (48, 0, 1000000.0, false);
    s.addR (47, 48, 600.0, false);
}

bool FsfCircuit::switchClosed (int s, int p) noexcept
{
    // Switches 0 ... 4 select the attenuator taps of positions 1 ... 5; switch 5 (the unattenuated
    // top of the ladder) serves positions 6 and up. Switch 6 (the first ladder tap) serves
    // positions 1 ... 6; switches 7 ... 12 select the ladder taps of positions 7 ... 12.
    if (s <= 4)
        return p == s + 1;
    if (s == 5)
        return p >= 6;
    if (s == 6)
        return p <= 6;
    return p == s;
}

void FsfCircuit::setPosition (int p) noexcept
{
    for (int s = 0; s < 13; ++s)
        solver.setConductance (switches[(size_t)s], switchClosed (s, p) ? closedSwitch : openSwitch);
}

void FsfCircuit::calibrate()
{
    outScale = 1.0;
    inScale = 1.0;
    trim = 1.0;

    for (int p = 1; p <= 12; ++p)
    {
        position = p;
        restart();

        // 6 dB less input per position keeps the output level of every position alike.
        const double a = 0.001 * std::pow (10.0, (double)(p - 1) * -6.0 / 20.0);
        const double amplitude = 0.5 * a;
        const double peak = measureTone (0.15, amplitude);

        calGainDb[(size_t)(p - 1)] = 20.0 * std::log10 (peak / a);
    }

    outScale = std::pow (10.0, calGainDb[5] / -20.0);
    position = 6;
    restart();
}

void FsfCircuit::calibrateFrom (const FsfCircuit& calibratedTwin)
{
    calGainDb = calibratedTwin.calGainDb;
    outScale = calibratedTwin.outScale;
    inScale = calibratedTwin.inScale;
    position = 6;
    setPosition (6);
}

void FsfCircuit::setDrive (double drive) noexcept
{
    // Target gain in the calibrated scale, where position 6 is 0 dB of drive.
    const double level = 20.0 * std::log10 (std::max (0.001, drive)) + calGainDb[5];
    int best = position;
    double bestDist = std::abs (level - calGainDb[(size_t)(position - 1)]) - 0.5;

    for (int k = 1; k <= 12; ++k)
    {
        const double dk = std::abs (level - calGainDb[(size_t)(k - 1)]);

        if (dk < bestDist)
        {
            best = k;
            bestDist = dk;
        }
    }

    if (best != position)
    {
        position = best;
        setPosition (best);
    }

    trim = std::pow (10.0, (level - calGainDb[(size_t)(position - 1)]) / 20.0);
}
