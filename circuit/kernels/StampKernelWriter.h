#pragma once

#include "circuit/CircuitSolver.h"

#include <string>

/**
    Writes the C++ source of the straight-line nonlinear stamps (a StampKernel) of a prepared
    solver: each element's stamp in the interpreted stamps' order, with the unknowns and fixed
    nodes of its terminals, its matrix terms' positions in the stamping order and the branches its
    structure decides (fixed rows, folded switches, polarity, diffusion charge) written out, its
    values computed by the functions of circuit/DeviceStamps.h. The source defines the functions and
    a StampKernel named `name` with the solver's stamp signature; it needs circuit/StampKernel.h.
    Runs at build time (in the kernel generator); allocates.
*/
class StampKernelWriter
{
public:
    static std::string write (const CircuitSolver& solver, const std::string& name);
};
