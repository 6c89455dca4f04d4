#pragma once

#include "circuit/CircuitSolver.h"

/** The small-signal NPN of the solver's test circuits and benchmarks: Is 1e-14 A, beta 200
    forward and 2 reverse, Early voltage 100 V, Cbe 20 pF, Cbc 4 pF, transit time 0.4 ns; its
    DC figures are those of the ngspice model qn in tests/data/circuit/transistor_pair.cir. */
inline constexpr CircuitSolver::NpnModel smallSignalNpn{1e-14,  200.0, 2.0,   100.0,
                                                        20e-12, 4e-12, 4e-10, false};
