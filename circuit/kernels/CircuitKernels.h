#pragma once

#include "circuit/CircuitSolver.h"

/**
    Gives solver the straight-line solves generated at build time for the fixed pivot schedule of
    one of the preamp circuits, when one of them is exactly its schedule, and returns whether one
    was; otherwise the solver keeps its interpreted solves (the same results). Allocates nothing.
*/
bool attachCircuitKernel (CircuitSolver& solver) noexcept;
