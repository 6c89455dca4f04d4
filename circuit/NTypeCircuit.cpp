#include "circuit/NTypeCircuit.h"

#include "circuit/CircuitCommon.h"
#include "circuit/NetlistNodes.h"

#include <cmath>

namespace
{
// Transistor models: small-signal NPN (two beta grades) and the output driver.
constexpr CircuitSolver::NpnModel modelN1{1.8e-14, 450.0, 5.0, 80.0, 9e-12, 5e-12, 1.06e-9, false};
constexpr CircuitSolver::NpnModel modelN2{1.8e-14, 650.0, 5.0, 80.0, 9e-12, 5e-12, 1.06e-9, false};
constexpr CircuitSolver::NpnModel modelN3{1e-12, 37.0, 5.0, 100.0, 5e-10, 2e-10, 6.4e-8, false};
} // namespace

void NTypeCircuit::build()
{
    solver = CircuitSolver();
    auto& s = solver;

    // Node 1: +24 V supply; node 2: input; node 35: 59.4 V clamp rail of the output primary.
    createNodes (s, 35, {{1, 24.0}, {2, 0.0}, {35, 59.4}});
    inputNode = 2;
    outputNode = 33;

    // Input transformer: source resistance, leakage, saturating magnetising inductance, 1:0.25.
    s.addR (2, 3, 10000.0, false);
    s.addR (3, 4, 350.0, false);
    s.addL (4, 5, 0.02, 0.0, 0.0);
    s.addL (5, 0, 100.0, 5.0, 0.0005);
    s.addIdeal (5, 0, 6, 0, 0.25);
    s.addR (6, 7, 28.0, false);
    s.addC (7, 0, 2e-10);
    s.addR (7, 0, 120000.0, false);

    // First stage.
    s.addC (8, 7, 1e-05);
    s.addR (8, 9, 68000.0, false);
    s.addC (10, 8, 1e-10);
    s.addC (8, 11, 1.5e-09);
    s.addNpn (10, 8, 11, modelN2);
    s.addR (1, 12, 33000.0, false);
    s.addR (12, 10, 47000.0, false);
    s.addC (12, 13, 2.2e-05);
    s.addC (10, 9, 6.8e-10);
    s.addNpn (14, 10, 13, modelN1);
    s.addR (1, 14, 5100.0, false);
    s.addR (13, 9, 470.0, false);
    s.addR (9, 0, 1500.0, false);
    s.addC (9, 0, 0.000125);
    s.addC (13, 18, 2.2e-05);
    s.addNpn (1, 14, 15, modelN1);
    s.addC (15, 19, 2.2e-05);
    s.addR (15, 16, 2200.0, false);
    s.addR (16, 0, 390.0, false);
    s.addR (11, 16, 10000.0, false);
    s.addC (18, 0, 1e-09);
    s.addC (16, 17, 0.0004);

    // Gain control: 1800 Ohm as built (the reference setting).
    gainResistor = s.addR (17, 0, 1800.0, true);
    s.addR (19, 17, 51000.0, false);

    // Output stage.
    s.addC (20, 19, 1e-05);
    s.addR (20, 21, 2200.0, false);
    s.addNpn (22, 21, 23, modelN2);
    s.addC (22, 21, 2.2e-10);
    s.addC (21, 23, 4.7e-09);
    s.addR (21, 24, 56000.0, false);
    s.addR (1, 22, 68000.0, false);
    s.addR (23, 0, 1200.0, false);
    s.addC (25, 26, 8e-05);
    s.addR (26, 23, 3300.0, false);
    s.addC (26, 23, 3.3e-10);
    s.addNpn (25, 22, 27, modelN1);
    s.addR (27, 0, 18000.0, false);
    s.addNpn (25, 27, 28, modelN3);
    s.addR (28, 24, 2350.0, false);
    s.addR (24, 0, 2350.0, false);
    s.addR (28, 0, 47.0, false);
    s.addC (25, 29, 8e-05);
    s.addR (29, 0, 33000.0, false);

    // Output transformer 1:1.7, primary clamped to the 59.4 V node, 600 Ohm load.
    s.addR (1, 30, 12.0, false);
    s.addL (30, 31, 0.0005, 0.0, 0.0);
    s.addL (31, 25, 4.0, 0.3, 0.06);
    s.addIdeal (31, 25, 32, 0, 1.7);
    s.addDiode (25, 35, 1e-14, 1.0);
    s.addR (32, 33, 40.0, false);
    s.addR (33, 0, 600.0, false);
    s.addR (33, 34, 1500.0, false);
    s.addC (34, 0, 1e-08);
}

void NTypeCircuit::calibrate()
{
    outScale = 1.0;
    solver.setConductance (gainResistor, 0.0005555555555555557); // 1/1800 Ohm

    const double peak = measureTonePeak (
        solver, 0.1, [this] (double s) { solver.setInputVoltage (inputNode, 0.001 * s); },
        [this] { return output(); });

    outScale = 0.001 / peak;
}

void NTypeCircuit::setDrive (double drive) noexcept
{
    // Gain law: e = 0.138206/D - 0.00627, G = (1/e - 1) 4.7415e-4 - 1/390 S. D = 1 gives exactly
    // 1/1800 S (the reference setting); e below 0.002 (D above 16.712) holds G at 0.234 S
    // (4.27 Ohm); G never drops below 5e-5 S (20 kOhm).
    const double e = 0.13820605412761194 / drive - 0.00627;
    const double g =
        e < 0.002 ? 0.23403839297956944 : (1.0 / e - 1.0) * 0.00047415329768270943 - 0.002564102564102564;
    solver.setConductance (gainResistor, g > 5e-5 ? g : 5e-5);
}
