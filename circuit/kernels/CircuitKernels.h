#pragma once

#include "circuit/CircuitSolver.h"

/**
    Gives solver the straight-line solves, linear residual and stamps generated at build time for
    one of the preamp circuits, each when that circuit's fixed pivot schedule is exactly the
    solver's and its residual and stamp structures are too, and returns whether all were taken;
    otherwise the solver keeps its interpreted code (the same results). Allocates nothing.
*/
bool attachCircuitKernel (CircuitSolver& solver) noexcept;
