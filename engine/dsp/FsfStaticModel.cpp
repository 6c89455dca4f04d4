#include "engine/dsp/FsfStaticModel.h"

namespace dsp
{
namespace
{
// Lanes two by two in Double2; an odd last lane shares its register with a copy of itself.
template <typename Shaper>
void shapeLanePairs (const double* in, double* y, double* Y, int count, Shaper shaper) noexcept
{
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        Double2 yv, Yv;
        shaper (Double2::load (in + i), yv, Yv);
        yv.store (y + i);
        Yv.store (Y + i);
    }
    if (i < count)
    {
        Double2 yv, Yv;
        shaper (Double2::broadcast (in[i]), yv, Yv);
        y[i] = yv.lane0();
        Y[i] = Yv.lane0();
    }
}
} // namespace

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
    shapeLanePairs (u, y, Y, count, [] (Double2 x, Double2& a, Double2& b) { firstShaperLanes (x, a, b); });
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
    shapeLanePairs (v, y, Y, count, [] (Double2 x, Double2& a, Double2& b) { secondShaperLanes (x, a, b); });
}
} // namespace dsp
