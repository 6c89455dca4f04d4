// The FSF static model's shapers for processors with AVX2, four lanes to a register; compiled with
// -mavx2 and without fused multiply-add, called only after the run-time check (ProcessorFeatures).
// Only Double4 code is instantiated here, so no inline function shared with the SSE2 build is
// emitted with AVX2 instructions.

#include "engine/dsp/FsfStaticModel.h"

#include "engine/dsp/LaneMap.h"

#if defined(CORVANE_HAS_AVX2_KERNELS)

namespace dsp
{
void FsfStaticModel::firstShapersAvx2 (const double* u, double* y, double* Y, int count) noexcept
{
    mapLanes<Double4> (u, y, Y, count,
                       [] (Double4 x, Double4& a, Double4& b) { firstShaperLanes (x, a, b); });
}

void FsfStaticModel::secondShapersAvx2 (const double* v, double* y, double* Y, int count) noexcept
{
    mapLanes<Double4> (v, y, Y, count,
                       [] (Double4 x, Double4& a, Double4& b) { secondShaperLanes (x, a, b); });
}
} // namespace dsp

#endif
