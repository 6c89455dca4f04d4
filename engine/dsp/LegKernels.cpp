#include "engine/dsp/LegKernels.h"

#include "engine/dsp/StaticStages.h"

namespace dsp::shaping
{
namespace
{
#if defined(CORVANE_LEG_AVX2)
// Read once at load time, before any audio thread runs.
const bool processorHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#else
const bool processorHasAvx2 = false;
#endif
} // namespace

bool legKernelHasAvx2() noexcept
{
    return processorHasAvx2;
}

void solveLegsSse2 (const double (&a)[legKernelLanes], const double (&b)[legKernelLanes],
                    double (&E)[legKernelLanes]) noexcept
{
    solveLegLanes (a, b, E);
}

void solveLegs (const double (&a)[legKernelLanes], const double (&b)[legKernelLanes],
                double (&E)[legKernelLanes]) noexcept
{
#if defined(CORVANE_LEG_AVX2)
    if (processorHasAvx2)
    {
        solveLegsAvx2 (a, b, E);
        return;
    }
#endif
    solveLegLanes (a, b, E);
}
} // namespace dsp::shaping
