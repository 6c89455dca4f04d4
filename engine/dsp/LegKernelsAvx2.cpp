// The junction-leg solve for processors with AVX2; compiled with -mavx2 (no FMA, no contraction:
// the same bits as the two-lane form) and called only after a run-time check (LegKernels.cpp).
// It uses Double4 alone, whose functions exist only in code compiled for AVX2, so no inline
// function shared with the baseline build is emitted here.

#include "engine/dsp/LegKernels.h"

#if defined(CORVANE_HAS_AVX2_KERNELS)

#include "numerics/Double2.h"

namespace dsp::shaping
{
namespace
{
constexpr int quads = legKernelLanes / 4;

// shaping::solveLegLanes four lanes to a register: the bracketing start, six Newton steps on
// c + b (e^c - 1) = a with the exponent limited to 20, then E = e^c.
void solve (const double* a, const double* b, double* E) noexcept
{
    constexpr int steps = 6;
    const Double4 one = Double4::broadcast (1.0), top = Double4::broadcast (20.0);
    const Double4 zero = Double4::broadcast (0.0), tinyB = Double4::broadcast (1e-9);
    Double4 c[quads], av[quads], bv[quads];
    for (int q = 0; q < quads; ++q)
    {
        av[q] = Double4::load (a + 4 * q);
        bv[q] = Double4::load (b + 4 * q);
        const Double4 useLog = bitAnd (lessOrEqual (zero, av[q]), lessThan (tinyB, bv[q]));
        Double4 start = select (lessThan (av[q], zero), zero, av[q]);
        if (anyLane (useLog))
            start = select (useLog, min (log1p (select (useLog, av[q] / bv[q], zero)), av[q]), start);
        c[q] = min (start, top);
    }
    for (int i = 0; i < steps; ++i)
        for (int q = 0; q < quads; ++q)
        {
            const Double4 e = exp (c[q]);
            c[q] = min (c[q] - (c[q] + bv[q] * (e - one) - av[q]) / (one + bv[q] * e), top);
        }
    for (int q = 0; q < quads; ++q)
        exp (c[q]).store (E + 4 * q);
}
} // namespace

void solveLegsAvx2 (const double* a, const double* b, double* E) noexcept
{
    solve (a, b, E);
}
} // namespace dsp::shaping

#endif
