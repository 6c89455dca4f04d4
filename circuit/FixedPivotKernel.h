#pragma once

#include <cstddef>

/**
    Straight-line code of one fixed pivot schedule, generated at build time from a circuit's
    prepared solver (circuit/kernels): the solves of FixedPivotLU with the schedule's slots, rows
    and branches written out as constants. Each function does exactly the operations of the
    interpreted solve it stands for, in the same order, on values laid out as FixedPivotLU keeps
    them, so the results are the same bit for bit.

    signature is the schedule the code was generated from (FixedPivotLU::signature()); a
    FixedPivotLU takes the kernel only when its own schedule is the same. All functions are
    noexcept and allocate nothing.
*/
struct FixedPivotKernel
{
    const char* name;
    const int* signature;
    std::size_t signatureLength;

    /** solve(): elimination of the working values a with right-hand side r (holding -f), the
        reciprocal pivots into inv[0, n) and the multiplier of every eliminated entry e that
        changes into inv[n + e], the back substitution into sol in the schedule's solution order;
        false at the first rejected pivot. fixedFactor and fixedRecip are the multipliers and
        reciprocals that never change. */
    bool (*solve) (double* a, double* r, double* inv, const double* fixedFactor, const double* fixedRecip,
                   double* sol) noexcept;

    /** The paired elimination of interleaved values (lane l of slot k at 2 k + l), its back
        substitution into the interleaved s by column position. Returns the number of steps when both lanes
       finished; otherwise the step whose pivot test failed in a lane, before any of its work, with the lanes
       that passed it in passes (bit l for lane l). */
    int (*solvePair) (double* a, double* r, double* inv, const double* fixedFactor0,
                      const double* fixedFactor1, const double* fixedRecip0, const double* fixedRecip1,
                      double* s, int& passes) noexcept;

    /** resolve() of a solve alone (stride 1) and of one lane of a paired solve (stride 2, a and
        inv pointing at the lane's first value): r receives -f and is eliminated with the
        multipliers the solve kept in inv and the fixed ones; sol the solution in the schedule's
        solution order. */
    void (*resolve) (const double* a, const double* inv, const double* fixedFactor, const double* f,
                     double* r, double* sol) noexcept;
    void (*resolveLane) (const double* a, const double* inv, const double* fixedFactor, const double* f,
                         double* r, double* sol) noexcept;
};
