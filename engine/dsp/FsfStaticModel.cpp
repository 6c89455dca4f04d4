#include "engine/dsp/FsfStaticModel.h"

#include "engine/dsp/LaneMap.h"

namespace dsp
{
void FsfStaticModel::firstShapers (const double* u, double* y, double* Y, int count,
                                   InstructionSet isa) noexcept
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    if (isa == InstructionSet::avx2)
    {
        firstShapersAvx2 (u, y, Y, count);
        return;
    }
#endif
    (void)isa;
    mapLanes<Double2> (u, y, Y, count,
                       [] (Double2 x, Double2& a, Double2& b) { firstShaperLanes (x, a, b); });
}

void FsfStaticModel::secondShapers (const double* v, double* y, double* Y, int count,
                                    InstructionSet isa) noexcept
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    if (isa == InstructionSet::avx2)
    {
        secondShapersAvx2 (v, y, Y, count);
        return;
    }
#endif
    (void)isa;
    mapLanes<Double2> (v, y, Y, count,
                       [] (Double2 x, Double2& a, Double2& b) { secondShaperLanes (x, a, b); });
}
} // namespace dsp
