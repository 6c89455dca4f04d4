#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CORVANE_DOUBLE2_SSE2 1
#else
#define CORVANE_DOUBLE2_SSE2 0
#endif

namespace dsp
{

/**
    Two doubles side by side in one SSE2 register (two plain doubles where SSE2 is missing): the
    left and right channel of a stereo pair, or two independent lanes of one computation.

    Every operation works lane by lane and rounds exactly as the scalar operation does, so a
    lane computes the same bits as scalar code that performs the same operations in the same
    order. SSE2 is the x86-64 baseline; nothing wider is used.
*/
struct Double2
{
#if CORVANE_DOUBLE2_SSE2
    __m128d v;

    static Double2 broadcast (double x) noexcept
    {
        return {_mm_set1_pd (x)};
    }
    static Double2 make (double lane0, double lane1) noexcept
    {
        return {_mm_set_pd (lane1, lane0)};
    }
    /** Lane 0 from p[0], lane 1 from p[1], widened from single precision. */
    static Double2 fromFloatPair (const float* p) noexcept
    {
        return {_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))))};
    }
    /** Rounds both lanes to single precision and writes lane 0 to p[0], lane 1 to p[1]. */
    void toFloatPair (float* p) const noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (_mm_cvtpd_ps (v)));
    }
    double lane0() const noexcept
    {
        return _mm_cvtsd_f64 (v);
    }
    double lane1() const noexcept
    {
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }

    /** Both lanes rounded to single precision and widened again. */
    Double2 roundedToFloat() const noexcept
    {
        return {_mm_cvtps_pd (_mm_cvtpd_ps (v))};
    }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept
    {
        return {_mm_add_pd (a.v, b.v)};
    }
    friend Double2 operator- (Double2 a, Double2 b) noexcept
    {
        return {_mm_sub_pd (a.v, b.v)};
    }
    friend Double2 operator* (Double2 a, Double2 b) noexcept
    {
        return {_mm_mul_pd (a.v, b.v)};
    }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept
    {
        return {_mm_div_pd (a.v, b.v)};
    }
#else
    double l0, l1;

    static Double2 broadcast (double x) noexcept
    {
        return {x, x};
    }
    static Double2 make (double lane0, double lane1) noexcept
    {
        return {lane0, lane1};
    }
    static Double2 fromFloatPair (const float* p) noexcept
    {
        return {(double)p[0], (double)p[1]};
    }
    void toFloatPair (float* p) const noexcept
    {
        p[0] = (float)l0;
        p[1] = (float)l1;
    }
    double lane0() const noexcept
    {
        return l0;
    }
    double lane1() const noexcept
    {
        return l1;
    }
    Double2 roundedToFloat() const noexcept
    {
        return {(double)(float)l0, (double)(float)l1};
    }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept
    {
        return {a.l0 + b.l0, a.l1 + b.l1};
    }
    friend Double2 operator- (Double2 a, Double2 b) noexcept
    {
        return {a.l0 - b.l0, a.l1 - b.l1};
    }
    friend Double2 operator* (Double2 a, Double2 b) noexcept
    {
        return {a.l0 * b.l0, a.l1 * b.l1};
    }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept
    {
        return {a.l0 / b.l0, a.l1 / b.l1};
    }
#endif
};

} // namespace dsp
