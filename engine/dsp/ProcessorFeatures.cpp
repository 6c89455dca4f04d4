#include "engine/dsp/ProcessorFeatures.h"

namespace dsp
{
bool processorHasAvx2() noexcept
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    // Asked once, on first use (a constructor, never the audio thread first).
    static const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return hasAvx2;
#else
    return false;
#endif
}
} // namespace dsp
