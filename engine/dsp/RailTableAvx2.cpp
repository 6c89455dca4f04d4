// The rail limiter and its antiderivative for processors with AVX2, four lanes to a register;
// compiled with -mavx2 and without fused multiply-add, called only after the run-time check
// (ProcessorFeatures). Only Double4 code is instantiated here and the table arrives as a plain
// pointer, so no inline function shared with the SSE2 build is emitted with AVX2 instructions.

#include "engine/dsp/RailTable.h"

#include "engine/dsp/LaneMap.h"

#if defined(CORVANE_HAS_AVX2_KERNELS)

namespace dsp::adaa
{
namespace
{
// railLimitAndF (Double2) with the same operations in the same order, four lanes at once; the
// table's four entries around each lane's point fetched by gathers.
void limitAndF (Double4 x, Double4 rail, const double* t, Double4& y, Double4& F) noexcept
{
    const auto c = [] (double v) { return Double4::broadcast (v); };
    constexpr int slopeBase = railTableIntervals + 1;

    const Double4 u = x / rail;
    const Double4 u2 = u * u;
    const Double4 u4 = u2 * u2;
    y = x / sqrt (sqrt (sqrt (c (1.0) + u4 * u4)));

    const Double4 au = abs (u);
    const Double4 r2 = rail * rail;
    const Double4 inside = lessThan (au, c (8.0)); // a NaN lane goes the linear way
    const Double4 us = select (inside, au, c (0.0));
    const Double4 p = c ((double)railTablePointsPerUnit) * us;

    // p >= 0, so truncation is the floor.
    const __m128i i = _mm_min_epi32 (_mm256_cvttpd_epi32 (p.v), _mm_set1_epi32 (railTableIntervals - 1));
    const Double4 s = p - Double4{_mm256_cvtepi32_pd (i)};
    const Double4 s2 = s * s;
    const Double4 s3 = s2 * s;
    const Double4 h00 = c (2.0) * s3 - c (3.0) * s2 + c (1.0);
    const Double4 h10 = s3 - c (2.0) * s2 + s;
    const Double4 h01 = c (3.0) * s2 - c (2.0) * s3;
    const Double4 h11 = s3 - s2;
    const Double4 step = c (1.0 / (double)railTablePointsPerUnit);
    // The masked gather with every lane enabled: the plain form starts from an undefined register.
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const auto at = [t, i, all] (int offset)
    { return Double4{_mm256_mask_i32gather_pd (_mm256_setzero_pd(), t + offset, i, all, 8)}; };

    const Double4 table =
        r2 * (h00 * at (0) + h10 * at (slopeBase) * step + h01 * at (1) + h11 * at (slopeBase + 1) * step);
    const Double4 linear = r2 * (c (t[railTableIntervals]) + au - c (8.0));
    F = select (inside, table, linear);
}
} // namespace

void railLimitsAndFAvx2 (const double* x, double rail, const double* table, double* y, double* F,
                         int count) noexcept
{
    const Double4 r = Double4::broadcast (rail);
    mapLanes<Double4> (x, y, F, count,
                       [&] (Double4 v, Double4& yv, Double4& Fv) { limitAndF (v, r, table, yv, Fv); });
}
} // namespace dsp::adaa

#endif
