#pragma once

#include "circuit/CircuitSolver.h"

/**
    Gives solver the straight-line solves and residual generated at build time for one of the
    preamp circuits, when that circuit's fixed pivot schedule is exactly the solver's (and its
    residual structure too), and returns whether both were taken; otherwise the solver keeps its
    interpreted code (the same results). Allocates nothing.
*/
bool attachCircuitKernel (CircuitSolver& solver) noexcept;
