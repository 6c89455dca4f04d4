#pragma once

#include "circuit/CircuitSolver.h"

#include <string>

/**
    Writes the C++ source of the straight-line linear residual (a ResidualKernel) of a prepared
    solver: per row the constant part plus each linear entry's coefficient times its unknown, in
    the entries' order, then each fixed-node coupling, in its order, with the rows, columns and
    coefficient positions as constants. The source defines the function and a ResidualKernel named
    `name` with the solver's residual signature. Runs at build time (in the kernel generator);
    allocates.
*/
class ResidualKernelWriter
{
public:
    static std::string write (const CircuitSolver& solver, const std::string& name);
};
