#include "engine/dsp/LegKernels.h"

#include "engine/dsp/ProcessorFeatures.h"
#include "engine/dsp/StaticStages.h"

namespace dsp::shaping
{
void solveLegs (const double (&a)[legKernelLanes], const double (&b)[legKernelLanes],
                double (&E)[legKernelLanes]) noexcept
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    if (processorHasAvx2())
    {
        solveLegsAvx2 (a, b, E);
        return;
    }
#endif
    solveLegLanes (a, b, E);
}
} // namespace dsp::shaping
