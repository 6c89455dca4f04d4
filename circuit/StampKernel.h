#pragma once

#include "circuit/DeviceStamps.h"

#include <cstddef>
#include <cstdint>

/**
    What straight-line stamps read and write: the present unknowns and fixed-node voltages, the
    residual f that they add to, the working matrix and the slot of each of the nonlinear stamps'
    matrix terms (matrix[slots[k]] += the k-th term's value, in stamping order), the elements, the
    companion step and rate, the junction limits of the evaluation, and for the stamps of the
    op-amp model its state: per transconductor and per clamp leak the clamp (0, +1 or -1), per
    buffer the input voltage of its tangent (NaN: its gain).
*/
struct StampArgs
{
    const double* x;
    const double* nodeVoltage;
    double* f;
    double* matrix;
    const int* slots;
    const CircuitSolver::Res* resistors;
    const CircuitSolver::Ind* inductors;
    const CircuitSolver::Dio* diodes;
    const CircuitSolver::Gm* transconductors;
    const CircuitSolver::Leak* clampLeaks;
    const CircuitSolver::Buf* buffers;
    const CircuitSolver::Bjt* bjts;
    double halfStep;
    double rate;
    device_stamps::JunctionLimits* limits;
    const std::int8_t* modelClamp = nullptr;
    const std::int8_t* modelLeakClamp = nullptr;
    const double* modelBufferAt = nullptr;
};

/** What straight-line stamps do with each matrix term: nothing (the residual alone), add it to
    the matrix at its slot, or store it in the term list (the k-th term at matrix[k]). */
enum class StampTerms
{
    none,
    addToMatrix,
    store
};

/** The k-th matrix term of value v, as mode says. */
template <StampTerms mode>
inline void stampTerm (double* matrix, const int* slots, int k, double v) noexcept
{
    if constexpr (mode == StampTerms::addToMatrix)
        matrix[slots[k]] += v;
    else if constexpr (mode == StampTerms::store)
        matrix[k] = v;
}

/**
    Straight-line code of one circuit's nonlinear stamps, generated at build time from its prepared
    solver (circuit/kernels): every element's stamp with its rows, columns, term positions and
    polarities written out as constants, the element values read from the solver, each value
    computed by the functions of circuit/DeviceStamps.h and added in the order of the interpreted
    stamps. The same results bit for bit.

    signature is the structure the code was generated from (CircuitSolver::stampSignature()); a
    solver runs the code only when its own structure is the same. stamp adds the residual and the
    matrix terms, residual the residual alone, and residualAndTerms the residual while storing the
    matrix terms in order into args.matrix (a term list, to be added to a matrix later);
    modelStamp adds the residual and matrix terms of the op-amp model (the op-amp stages' elements
    by the model's laws in device_stamps). noexcept, allocate nothing.
*/
struct StampKernel
{
    const char* name;
    const int* signature;
    std::size_t signatureLength;

    void (*stamp) (StampArgs& args) noexcept;
    void (*residual) (StampArgs& args) noexcept;
    void (*residualAndTerms) (StampArgs& args) noexcept;
    void (*modelStamp) (StampArgs& args) noexcept;
};
