// The FSF static model's shapers for processors with AVX2, four lanes to a register; compiled with
// -mavx2 and without fused multiply-add, called only after the run-time check (ProcessorFeatures).
// Only Double4 code is instantiated here, so no inline function shared with the SSE2 build is
// emitted with AVX2 instructions.

#include "engine/dsp/FsfStaticModel.h"

#if defined(__AVX2__)

namespace dsp
{
namespace
{
// Lanes four by four; a tail of one to three lanes is padded with copies of its last lane.
template <typename Shaper>
void shapeLaneQuads (const double* in, double* y, double* Y, int count, Shaper shaper) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Double4 yv, Yv;
        shaper (Double4::load (in + i), yv, Yv);
        yv.store (y + i);
        Yv.store (Y + i);
    }
    if (i < count)
    {
        const int rest = count - i;
        alignas (32) double lanes[4], ys[4], Ys[4];
        for (int l = 0; l < 4; ++l)
            lanes[l] = in[i + (l < rest ? l : rest - 1)];
        Double4 yv, Yv;
        shaper (Double4::load (lanes), yv, Yv);
        yv.store (ys);
        Yv.store (Ys);
        for (int l = 0; l < rest; ++l)
        {
            y[i + l] = ys[l];
            Y[i + l] = Ys[l];
        }
    }
}
} // namespace

void FsfStaticModel::firstShapersAvx2 (const double* u, double* y, double* Y, int count) noexcept
{
    shapeLaneQuads (u, y, Y, count, [] (Double4 x, Double4& a, Double4& b) { firstShaperLanes (x, a, b); });
}

void FsfStaticModel::secondShapersAvx2 (const double* v, double* y, double* Y, int count) noexcept
{
    shapeLaneQuads (v, y, Y, count, [] (Double4 x, Double4& a, Double4& b) { secondShaperLanes (x, a, b); });
}
} // namespace dsp

#endif
