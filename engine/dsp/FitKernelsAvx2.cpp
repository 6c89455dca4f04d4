// The filter fit's iteration for processors with AVX2; compiled with -mavx2 and called only after
// a run-time check (see FilterFit.cpp).

#include "engine/dsp/FitKernels.h"

#if defined(CORVANE_HAS_AVX2_KERNELS)

namespace dsp::fit::kernels
{

void levenbergMarquardtAvx2 (const Grid& grid, Params& params, int maxIterations) noexcept
{
    levenbergMarquardt<Double4> (grid, params, maxIterations);
}

} // namespace dsp::fit::kernels

#endif
