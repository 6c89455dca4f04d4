#pragma once

#include <cstddef>

/**
    Straight-line code of one circuit's linear residual, generated at build time from its prepared
    solver (circuit/kernels): f = constant part + linear entries times x, row by row, then the
    fixed-node couplings, each sum with the terms and the order of the interpreted assembly, the
    rows and columns written out as constants, the coefficients read from values (the linear
    entries' coefficients in their order) and sourceValues (the couplings'). The same results bit
    for bit.

    signature is the structure the code was generated from (CircuitSolver's linear entries and
    fixed-node couplings, rows and columns); a solver runs the kernel only while its own structure
    is the same. noexcept, allocates nothing.
*/
struct ResidualKernel
{
    const char* name;
    const int* signature;
    std::size_t signatureLength;

    void (*residual) (const double* values, const double* sourceValues, const double* constant,
                      const double* x, const double* nodeVoltage, double* f) noexcept;
};
