#pragma once

// The SSE2 form wherever the compiler targets SSE2 (every x86-64 build) unless the build turns the
// x86 SIMD paths off (CORVANE_NO_X86_SIMD); elsewhere the portable form, with the same bits.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif
#define CORVANE_DOUBLE2_SSE2 1
#else
#define CORVANE_DOUBLE2_SSE2 0
#endif

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace dsp
{

/**
    The portable form of Double2: two plain doubles, each operation the scalar one on each lane.
    Double2 is this type where the build has no SSE2 (another processor, or the x86 SIMD paths
    turned off); beside the SSE2 form it gives the same bits, signed zeros included.
*/
struct PortableDouble2
{
    double l0, l1;

    static PortableDouble2 broadcast (double x) noexcept { return {x, x}; }
    static PortableDouble2 make (double lane0, double lane1) noexcept { return {lane0, lane1}; }
    static PortableDouble2 fromFloatPair (const float* p) noexcept { return {(double)p[0], (double)p[1]}; }
    void toFloatPair (float* p) const noexcept
    {
        p[0] = (float)l0;
        p[1] = (float)l1;
    }
    double lane0() const noexcept { return l0; }
    double lane1() const noexcept { return l1; }
    static PortableDouble2 load (const double* p) noexcept { return {p[0], p[1]}; }
    void store (double* p) const noexcept
    {
        p[0] = l0;
        p[1] = l1;
    }
    static PortableDouble2 mask (bool lane0, bool lane1) noexcept
    {
        return {std::bit_cast<double> (lane0 ? ~0ull : 0ull), std::bit_cast<double> (lane1 ? ~0ull : 0ull)};
    }
    PortableDouble2 roundedToFloat() const noexcept { return {roundedToFloat (l0), roundedToFloat (l1)}; }

    friend PortableDouble2 operator+ (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0 + b.l0, a.l1 + b.l1};
    }
    friend PortableDouble2 operator- (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0 - b.l0, a.l1 - b.l1};
    }
    friend PortableDouble2 operator* (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0 * b.l0, a.l1 * b.l1};
    }
    friend PortableDouble2 operator/ (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0 / b.l0, a.l1 / b.l1};
    }
    friend PortableDouble2 operator- (PortableDouble2 a) noexcept { return {-a.l0, -a.l1}; }
    friend PortableDouble2 interleaveLow (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0, b.l0};
    }
    friend PortableDouble2 interleaveHigh (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l1, b.l1};
    }

    friend PortableDouble2 sqrt (PortableDouble2 a) noexcept { return {std::sqrt (a.l0), std::sqrt (a.l1)}; }
    friend PortableDouble2 lessThan (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return mask (a.l0 < b.l0, a.l1 < b.l1);
    }
    friend PortableDouble2 lessOrEqual (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return mask (a.l0 <= b.l0, a.l1 <= b.l1);
    }
    friend PortableDouble2 equalTo (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        // IEEE equality per lane, as _mm_cmpeq_pd: false with a NaN, -0 equal to +0.
        return mask (a.l0 <= b.l0 && b.l0 <= a.l0, a.l1 <= b.l1 && b.l1 <= a.l1);
    }
    friend PortableDouble2 select (PortableDouble2 mask, PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return bitOr (bitAnd (mask, a), andNot (mask, b));
    }
    friend bool allLanes (PortableDouble2 mask) noexcept
    {
        return (bits (mask.l0) >> 63) != 0 && (bits (mask.l1) >> 63) != 0;
    }
    friend bool anyLane (PortableDouble2 mask) noexcept
    {
        return (bits (mask.l0) >> 63) != 0 || (bits (mask.l1) >> 63) != 0;
    }
    friend PortableDouble2 bitAnd (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {bits (bits (a.l0) & bits (b.l0)), bits (bits (a.l1) & bits (b.l1))};
    }
    friend PortableDouble2 bitOr (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {bits (bits (a.l0) | bits (b.l0)), bits (bits (a.l1) | bits (b.l1))};
    }
    friend PortableDouble2 exponentField (PortableDouble2 a) noexcept
    {
        return {(double)((bits (a.l0) >> 52) & 0x7ff), (double)((bits (a.l1) >> 52) & 0x7ff)};
    }
    static PortableDouble2 fromBits (long long b) noexcept
    {
        return {bits ((unsigned long long)b), bits ((unsigned long long)b)};
    }
    friend PortableDouble2 min (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {b.l0 < a.l0 ? b.l0 : a.l0, b.l1 < a.l1 ? b.l1 : a.l1};
    }
    friend PortableDouble2 abs (PortableDouble2 a) noexcept { return {std::abs (a.l0), std::abs (a.l1)}; }
    friend PortableDouble2 copySign (PortableDouble2 magnitude, PortableDouble2 sign) noexcept
    {
        return {std::copysign (magnitude.l0, sign.l0), std::copysign (magnitude.l1, sign.l1)};
    }
    friend PortableDouble2 max (PortableDouble2 a, PortableDouble2 b) noexcept
    {
        return {a.l0 < b.l0 ? b.l0 : a.l0, a.l1 < b.l1 ? b.l1 : a.l1};
    }
    template <typename F>
    friend PortableDouble2 eachLane (PortableDouble2 a, F f) noexcept
    {
        return {f (a.l0), f (a.l1)};
    }

private:
    /** x rounded to single precision and widened again. GCC 12 at -O2 and above turns the two
        lanes' conversions into one vector conversion each way and then drops the pair as if
        double -> float -> double were exact; the empty asm statement hides the float from it. */
    static double roundedToFloat (double x) noexcept
    {
        float f = (float)x;
#if defined(__GNUC__) && !defined(__clang__)
        asm ("" : "+g"(f));
#endif
        return (double)f;
    }
    static unsigned long long bits (double x) noexcept { return std::bit_cast<unsigned long long> (x); }
    static double bits (unsigned long long x) noexcept { return std::bit_cast<double> (x); }
    static PortableDouble2 andNot (PortableDouble2 m, PortableDouble2 b) noexcept
    {
        return {bits (~bits (m.l0) & bits (b.l0)), bits (~bits (m.l1) & bits (b.l1))};
    }
};

#if CORVANE_DOUBLE2_SSE2
/**
    Two doubles side by side in one SSE2 register (two plain doubles where SSE2 is missing or the
    x86 SIMD paths are off): the left and right channel of a stereo pair, or two independent lanes
    of one computation.

    Every operation works lane by lane and rounds exactly as the scalar operation does, so a
    lane computes the same bits as scalar code that performs the same operations in the same
    order, and both forms give the same bits, signed zeros included. SSE2 is the x86-64 baseline;
    the wider Double4 below exists only in code compiled for AVX2 and run after a run-time check.
*/
struct Double2
{
    __m128d v;

    static Double2 broadcast (double x) noexcept { return {_mm_set1_pd (x)}; }
    static Double2 make (double lane0, double lane1) noexcept { return {_mm_set_pd (lane1, lane0)}; }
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
    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    /** Lane 0 from p[0], lane 1 from p[1]; p need not be aligned. */
    static Double2 load (const double* p) noexcept { return {_mm_loadu_pd (p)}; }
    /** Writes lane 0 to p[0] and lane 1 to p[1]; p need not be aligned. */
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }

    /** Both lanes rounded to single precision and widened again. */
    Double2 roundedToFloat() const noexcept { return {_mm_cvtps_pd (_mm_cvtpd_ps (v))}; }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return {_mm_add_pd (a.v, b.v)}; }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return {_mm_sub_pd (a.v, b.v)}; }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return {_mm_mul_pd (a.v, b.v)}; }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return {_mm_div_pd (a.v, b.v)}; }
    /** Flips the sign bit of each lane (exact, -0 for +0). */
    friend Double2 operator- (Double2 a) noexcept { return {_mm_xor_pd (a.v, _mm_set1_pd (-0.0))}; }
    /** (a lane 0, b lane 0) and (a lane 1, b lane 1). */
    friend Double2 interleaveLow (Double2 a, Double2 b) noexcept { return {_mm_unpacklo_pd (a.v, b.v)}; }
    friend Double2 interleaveHigh (Double2 a, Double2 b) noexcept { return {_mm_unpackhi_pd (a.v, b.v)}; }

    /** Correctly rounded square root of each lane. */
    friend Double2 sqrt (Double2 a) noexcept { return {_mm_sqrt_pd (a.v)}; }

    /** Lane masks: all bits set where the comparison holds, none where it fails or a lane is
        NaN. */
    friend Double2 lessThan (Double2 a, Double2 b) noexcept { return {_mm_cmplt_pd (a.v, b.v)}; }
    friend Double2 lessOrEqual (Double2 a, Double2 b) noexcept { return {_mm_cmple_pd (a.v, b.v)}; }
    friend Double2 equalTo (Double2 a, Double2 b) noexcept { return {_mm_cmpeq_pd (a.v, b.v)}; }
    /** Lane by lane `mask ? a : b` for a mask made by the comparisons. */
    friend Double2 select (Double2 mask, Double2 a, Double2 b) noexcept
    {
        return {_mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v))};
    }
    /** True when every bit of both lanes of a comparison mask is set. */
    friend bool allLanes (Double2 mask) noexcept { return _mm_movemask_pd (mask.v) == 3; }
    /** True when either lane of a comparison mask is set. */
    friend bool anyLane (Double2 mask) noexcept { return _mm_movemask_pd (mask.v) != 0; }
    /** A lane mask from two flags: all bits set where the flag is true. */
    static Double2 mask (bool lane0, bool lane1) noexcept
    {
        return {_mm_castsi128_pd (_mm_set_epi64x (lane1 ? -1LL : 0LL, lane0 ? -1LL : 0LL))};
    }
    /** Bitwise and, or of the two lanes' bit patterns. */
    friend Double2 bitAnd (Double2 a, Double2 b) noexcept { return {_mm_and_pd (a.v, b.v)}; }
    friend Double2 bitOr (Double2 a, Double2 b) noexcept { return {_mm_or_pd (a.v, b.v)}; }
    /** The biased exponent field (bits 52 to 62) of each lane as a double, 0 to 2047. */
    friend Double2 exponentField (Double2 a) noexcept
    {
        const __m128i e =
            _mm_and_si128 (_mm_srli_epi64 (_mm_castpd_si128 (a.v), 52), _mm_set1_epi64x (0x7ff));
        return {_mm_cvtepi32_pd (_mm_shuffle_epi32 (e, _MM_SHUFFLE (3, 1, 2, 0)))};
    }
    /** A lane pattern from its 64 bits. */
    static Double2 fromBits (long long bits) noexcept { return {_mm_castsi128_pd (_mm_set1_epi64x (bits))}; }
    /** Per lane std::min (a, b): b < a ? b : a, so a NaN in a passes through. */
    friend Double2 min (Double2 a, Double2 b) noexcept { return {_mm_min_pd (b.v, a.v)}; }
    /** Per lane std::abs: the sign bit cleared. */
    friend Double2 abs (Double2 a) noexcept { return {_mm_andnot_pd (_mm_set1_pd (-0.0), a.v)}; }
    /** Per lane std::copysign (magnitude, sign). */
    friend Double2 copySign (Double2 magnitude, Double2 sign) noexcept
    {
        const __m128d s = _mm_set1_pd (-0.0);
        return {_mm_or_pd (_mm_andnot_pd (s, magnitude.v), _mm_and_pd (s, sign.v))};
    }
    /** Per lane std::max (a, b): a < b ? b : a, so a NaN in a passes through. */
    friend Double2 max (Double2 a, Double2 b) noexcept { return {_mm_max_pd (b.v, a.v)}; }
    /** f (lane) of each lane, for scalar library fallbacks. */
    template <typename F>
    friend Double2 eachLane (Double2 a, F f) noexcept
    {
        return make (f (a.lane0()), f (a.lane1()));
    }
};
#else
using Double2 = PortableDouble2;
#endif

/** The two-lane types: Double2 and its portable form, one type where the build has no SSE2. The
    functions below that take either run the same operations on both, lane by lane. */
template <typename V>
concept TwoLanes = std::same_as<V, Double2> || std::same_as<V, PortableDouble2>;

namespace double2detail
{

/** ln x for lanes in [2^-1022, 2^1024) once scaled: `scaled` = x 2^(kBias - 1023). */
template <typename V>
V logOfNormal (V scaled, V kBias) noexcept
{
    const auto c = [] (double v) { return V::broadcast (v); };
    const V one = c (1.0);

    // Mantissa 1 + m in [1, 2), halved when at or above 1 + 0x6a09c / 2^20 (about sqrt 2).
    const V mantissa =
        bitOr (bitAnd (scaled, V::fromBits (0x000fffffffffffffLL)), V::fromBits (0x3ff0000000000000LL));
    const V upper = lessOrEqual (c (1.0 + 0x6a09c * 0x1p-20), mantissa);
    const V f = select (upper, mantissa * c (0.5), mantissa) - one;
    const V k = exponentField (scaled) - kBias + bitAnd (upper, one);

    const V s = f / (c (2.0) + f);
    const V z = s * s;
    const V w = z * z;
    const V lg1 = c (6.666666666666735130e-01), lg2 = c (3.999999999940941908e-01),
            lg3 = c (2.857142874366239149e-01), lg4 = c (2.222219843214978396e-01),
            lg5 = c (1.818357216161805012e-01), lg6 = c (1.531383769920937332e-01),
            lg7 = c (1.479819860511658591e-01);
    // R = t2 + t1 with the odd and even powers of w = s^4 evaluated apart.
    const V t1 = w * (lg2 + w * (lg4 + w * lg6));
    const V t2 = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7)));
    const V r = t2 + t1;

    const V kHi = k * c (6.93147180369123816490e-01);
    const V kLo = k * c (1.90821492927058770002e-10);
    // With 1 + m in [1 + 0x6147a / 2^20, 1 + 0x6b852 / 2^20) (f near 0.4 or -0.3) the form with
    // f^2 / 2 is the more accurate, elsewhere the form with s (f - R).
    const V halfFSquared = c (0.5) * f * f;
    const V nearEdge = bitAnd (lessOrEqual (c (1.0 + 0x6147a * 0x1p-20), mantissa),
                               lessThan (mantissa, c (1.0 + 0x6b852 * 0x1p-20)));
    const V withHalfSquare = kHi - ((halfFSquared - (s * (halfFSquared + r) + kLo)) - f);
    const V withS = kHi - ((s * (f - r) - kLo) - f);
    return select (nearEdge, withHalfSquare, withS);
}

} // namespace double2detail

namespace double2detail
{

template <typename V>
V logLanes (V x) noexcept
{
    const auto c = [] (double v) { return V::broadcast (v); };
    const V inf = V::fromBits (0x7ff0000000000000LL);
    // Every lane normal and finite: the common case, one test.
    if (allLanes (bitAnd (lessOrEqual (c (0x1p-1022), x), lessThan (x, inf))))
        return logOfNormal (x, c (1023.0));

    // Subnormal lanes scaled by 2^54; -inf for +-0, NaN below 0, the lane itself for +inf and NaN.
    const V zero = c (0.0);
    const V tiny = lessThan (x, c (0x1p-1022));
    const V finite =
        logOfNormal (select (tiny, x * c (0x1p54), x), select (tiny, c (1023.0 + 54.0), c (1023.0)));
    const V special = select (equalTo (x, zero), -inf,
                              select (lessThan (x, zero), V::fromBits (0x7ff8000000000000LL), x + x));
    return select (bitAnd (lessThan (zero, x), lessThan (x, inf)), finite, special);
}

} // namespace double2detail

/**
    Natural logarithm of each lane, within 1 ulp of the exact value: the argument reduction and
    polynomial of fdlibm's log (Sun Microsystems, freely distributable), both lanes at once; one
    test sends a pair with a lane outside [2^-1022, +inf) to the slower general path.

    x = 2^k (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)); with s = f / (2 + f),
    ln (1 + f) = 2s + s R, R = Lg1 s^2 + ... + Lg7 s^14 a minimax fit (|error| < 2^-58.45), so
    ln x = k ln2_hi - ((s (f - R) - k ln2_lo) - f); ln2_hi carries 32 bits, so k ln2_hi is exact.
    Subnormal lanes are scaled by 2^54 first. ln 1 = +0, ln +-0 = -inf, ln of a negative lane =
    NaN, ln +inf = +inf, NaN stays NaN.
*/
template <TwoLanes V>
inline V log (V x) noexcept
{
    return double2detail::logLanes (x);
}

namespace double2detail
{
/** 2^(j/16) for j = 0 ... 15 as a rounded value and the rest, {hi, lo}. */
alignas (16) inline constexpr double expTable[16][2]{
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
};
inline constexpr double sixteenOverLn2 = 0x1.71547652b82fep+4;
inline constexpr double ln2Over16Hi = 0x1.62e42fefa0000p-5; ///< 36 bits: n * hi is exact for |n| < 2^17
inline constexpr double ln2Over16Lo = 0x1.cf79abc9e3b3ap-44;
inline constexpr double roundingShift = 0x1.8p52; ///< adding it rounds to an integer held in the low bits
inline constexpr double fastRangeLimit = 708.0;   ///< below this |x| the result is a normal double
} // namespace double2detail

#if CORVANE_DOUBLE2_SSE2
namespace double2detail
{
/** The reduced form of e^x for lanes with |x| <= 708: e^x = 2^m (hi + (hi p + lo)), hi + lo the
    table's 2^(j/16), p = e^r - 1; `ni` holds n = 16 m + j in the low 32 bits of each lane. */
struct ExpReduced
{
    __m128i ni;
    __m128d hi, lo, p;
};

inline ExpReduced reduceExp (__m128d xs) noexcept
{
    const __m128d shifted =
        _mm_add_pd (_mm_mul_pd (xs, _mm_set1_pd (sixteenOverLn2)), _mm_set1_pd (roundingShift));
    const __m128d n = _mm_sub_pd (shifted, _mm_set1_pd (roundingShift));
    const __m128i ni = _mm_castpd_si128 (shifted); // low 32 bits of each lane: n as an integer
    const __m128d r = _mm_sub_pd (_mm_sub_pd (xs, _mm_mul_pd (n, _mm_set1_pd (ln2Over16Hi))),
                                  _mm_mul_pd (n, _mm_set1_pd (ln2Over16Lo)));

    // e^r - 1 = r + r^2 (1/2 + r/6 + r^2 (1/24 + r/120) + r^4 (1/720 + r/5040)), Estrin's scheme.
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const __m128d q0 = _mm_add_pd (_mm_set1_pd (1.0 / 2.0), _mm_mul_pd (r, _mm_set1_pd (1.0 / 6.0)));
    const __m128d q1 = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (r, _mm_set1_pd (1.0 / 120.0)));
    const __m128d q2 = _mm_add_pd (_mm_set1_pd (1.0 / 720.0), _mm_mul_pd (r, _mm_set1_pd (1.0 / 5040.0)));
    const __m128d q = _mm_add_pd (_mm_add_pd (q0, _mm_mul_pd (r2, q1)), _mm_mul_pd (r4, q2));
    const __m128d p = _mm_add_pd (r, _mm_mul_pd (r2, q));

    const int j0 = _mm_cvtsi128_si32 (ni);
    const int j1 = _mm_cvtsi128_si32 (_mm_unpackhi_epi64 (ni, ni));
    const __m128d t0 = _mm_load_pd (expTable[j0 & 15]);
    const __m128d t1 = _mm_load_pd (expTable[j1 & 15]);
    return {ni, _mm_unpacklo_pd (t0, t1), _mm_unpackhi_pd (t0, t1), p};
}

/** The lanes of x with |x| > 708 or NaN as a movemask (bit 0 lane 0, bit 1 lane 1), and x with
    those lanes set to 0. */
inline int expFastRange (__m128d x, __m128d& xs) noexcept
{
    const __m128d ax = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    const int outside = _mm_movemask_pd (_mm_cmpnle_pd (ax, _mm_set1_pd (fastRangeLimit)));
    xs = outside != 0 ? _mm_and_pd (x, _mm_cmple_pd (ax, _mm_set1_pd (fastRangeLimit))) : x;
    return outside;
}
} // namespace double2detail
#endif

namespace double2detail
{
/** e^x of one lane with the operations of the SSE2 form in its order (reduceExp, the table, 2^m
    added to the exponent field), so that both forms give the same bits; |x| > 708 or NaN is handed
    to std::exp, as there. */
inline double expLane (double x) noexcept
{
    if (!(std::abs (x) <= fastRangeLimit))
        return std::exp (x);
    const double shifted = x * sixteenOverLn2 + roundingShift;
    const double n = shifted - roundingShift;
    // n as an integer: the low 32 bits of the shifted value.
    const auto ni =
        static_cast<std::int32_t> (static_cast<std::uint32_t> (std::bit_cast<std::uint64_t> (shifted)));
    const double r = (x - n * ln2Over16Hi) - n * ln2Over16Lo;

    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double q0 = 1.0 / 2.0 + r * (1.0 / 6.0);
    const double q1 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double q2 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double q = (q0 + r2 * q1) + r4 * q2;
    const double p = r + r2 * q;

    const double hi = expTable[ni & 15][0], lo = expTable[ni & 15][1];
    const double mantissa = hi + (hi * p + lo);
    // m = n >> 4 (arithmetic); its low 12 bits added at bit 52, modulo 2^64.
    const std::uint64_t m64 = static_cast<std::uint64_t> (static_cast<std::uint32_t> (ni >> 4)) << 52;
    return std::bit_cast<double> (std::bit_cast<std::uint64_t> (mantissa) + m64);
}
} // namespace double2detail

/**
    e^x per lane, within one unit in the last place of the exact value (about 0.51 ulp).

    x = (16 m + j) ln2 / 16 + r with |r| <= ln2 / 32 (Cody-Waite split of ln2 / 16), then
    e^x = 2^m 2^(j/16) e^r: 2^(j/16) from a 16-entry table held to twice double precision,
    e^r - 1 by its Taylor series to r^7 (the first term left out is below 2^-59), and 2^m added to
    the exponent field. Lanes with |x| > 708 or NaN (subnormal, zero, infinite or NaN results)
    are handed to std::exp. Each lane depends only on its own input.
*/
inline PortableDouble2 exp (PortableDouble2 x) noexcept
{
    return {double2detail::expLane (x.l0), double2detail::expLane (x.l1)};
}
#if CORVANE_DOUBLE2_SSE2
inline Double2 exp (Double2 x) noexcept
{
    using namespace double2detail;
    __m128d xs;
    const int outside = expFastRange (x.v, xs);
    const ExpReduced e = reduceExp (xs);
    const __m128d mantissa = _mm_add_pd (e.hi, _mm_add_pd (_mm_mul_pd (e.hi, e.p), e.lo));

    // 2^m into the exponent field: m = n >> 4 (arithmetic) shifted to bit 52; the shift keeps the
    // low 12 bits of m, and the sum modulo 2^64 is exact while the result stays a normal double.
    const __m128i m64 = _mm_slli_epi64 (_mm_srai_epi32 (e.ni, 4), 52);
    Double2 result{_mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (mantissa), m64))};
    if (outside != 0)
    {
        const double l0 = (outside & 1) != 0 ? std::exp (x.lane0()) : result.lane0();
        const double l1 = (outside & 2) != 0 ? std::exp (x.lane1()) : result.lane1();
        result = Double2::make (l0, l1);
    }
    return result;
}
#endif

namespace double2detail
{
/** 2^k per lane for integral k in [-1022, 1023] held as doubles. */
inline PortableDouble2 powerOfTwo (PortableDouble2 k) noexcept
{
    const auto lane = [] (double e)
    {
        return std::bit_cast<double> (static_cast<std::uint64_t> (static_cast<std::int32_t> (e) + 1023)
                                      << 52);
    };
    return {lane (k.l0), lane (k.l1)};
}

/** Each lane truncated towards zero through a 32-bit integer, so a zero result is +0 whatever
    the sign of the lane (truncated (-0.5) = +0); lanes must lie within +-2^31. */
inline PortableDouble2 truncated (PortableDouble2 x) noexcept
{
    return {static_cast<double> (static_cast<std::int32_t> (x.l0)),
            static_cast<double> (static_cast<std::int32_t> (x.l1))};
}

#if CORVANE_DOUBLE2_SSE2
inline Double2 powerOfTwo (Double2 k) noexcept
{
    const __m128i ki = _mm_cvttpd_epi32 (k.v); // k in the two low 32-bit lanes
    const __m128i biased = _mm_add_epi32 (ki, _mm_set1_epi32 (1023));
    const __m128i wide = _mm_unpacklo_epi32 (biased, _mm_setzero_si128());
    return {_mm_castsi128_pd (_mm_slli_epi64 (wide, 52))};
}

inline Double2 truncated (Double2 x) noexcept
{
    return {_mm_cvtepi32_pd (_mm_cvttpd_epi32 (x.v))};
}
#endif

inline constexpr double expm1FastLow = -38.816242111356935; ///< 56 ln2: below it e^x - 1 rounds to -1
inline constexpr double expm1FastHigh = 700.0;              ///< 2^k stays a normal double up to here

/** expm1 below on the lanes of Double2 or Double4, each lane with the same operations. */
template <typename V>
V expm1Lanes (V x) noexcept
{
    const auto c = [] (double v) { return V::broadcast (v); };
    const V one = c (1.0), half = c (0.5);
    const V inside = bitAnd (lessThan (c (expm1FastLow), x), lessThan (x, c (expm1FastHigh)));
    const V xs = select (inside, x, c (0.0));

    const V k = truncated (xs * c (1.44269504088896338700e+00) + copySign (half, xs));
    const V hi = xs - k * c (6.93147180369123816490e-01);
    const V lo = k * c (1.90821492927058770002e-10);
    const V r = hi - lo;
    const V corr = (hi - r) - lo;

    const V hfx = half * r;
    const V hxs = r * hfx;
    const V r1 = one
                 + hxs
                       * (c (-3.33333333333331316428e-02)
                          + hxs
                                * (c (1.58730158725481460165e-03)
                                   + hxs
                                         * (c (-7.93650757867487942473e-05)
                                            + hxs
                                                  * (c (4.00821782732936239552e-06)
                                                     + hxs * c (-2.01099218183624371326e-07)))));
    const V t = c (3.0) - r1 * hfx;
    const V e0 = hxs * ((r1 - t) / (c (6.0) - r * t));

    // k = 0: no reduction error.
    const V forZero = r - (r * e0 - hxs);
    const V e = (r * (e0 - corr) - corr) - hxs;
    const V twoK = powerOfTwo (k);
    const V twoMinusK = powerOfTwo (-k);
    const V forMinusOne = half * (r - e) - half;
    const V forOne = select (lessThan (r, c (-0.25)), c (-2.0) * (e - (r + half)), one + c (2.0) * (r - e));
    const V farOut = (one - (e - r)) * twoK - one;           // k <= -2 or k > 56
    const V moderate = ((one - twoMinusK) - (e - r)) * twoK; // 2 <= k < 20
    const V large = ((r - (e + twoMinusK)) + one) * twoK;    // 20 <= k <= 56

    V y = select (lessOrEqual (k, c (-2.0)), farOut,
                  select (lessThan (k, c (2.0)), forMinusOne,
                          select (lessThan (k, c (20.0)), moderate,
                                  select (lessOrEqual (k, c (56.0)), large, farOut))));
    y = select (equalTo (k, one), forOne, y);
    y = select (equalTo (k, c (0.0)), forZero, y);
    if (!allLanes (inside))
        y = select (inside, y, eachLane (x, [] (double a) { return std::expm1 (a); }));
    return y;
}
} // namespace double2detail

/**
    e^x - 1 per lane, within one ulp: fdlibm's expm1 (Sun Microsystems, freely distributable),
    both lanes at once, its branches on k evaluated side by side and selected.

    x = k ln2 + r + c, k = x / ln2 rounded half away from zero (0 for |x| <= ln2 / 2), r the
    reduced argument and c the rounding error of the reduction (ln2 split into 32 + 53 bits);
    e^r - 1 comes from a rational form with a degree-5 polynomial R1 in r^2 / 2 (|error| < 2^-61)
    and is combined with 2^k in a way chosen by k that keeps the result's accuracy. Lanes below
    -56 ln2 or above 700, and NaN, are handed to std::expm1. Each lane depends only on its own
    input.
*/
template <TwoLanes V>
inline V expm1 (V x) noexcept
{
    return double2detail::expm1Lanes (x);
}

namespace double2detail
{
/** tanh below on the lanes of Double2 or Double4, each lane with the same operations. */
template <typename V>
V tanhLanes (V x) noexcept
{
    const V one = V::broadcast (1.0), two = V::broadcast (2.0);
    const V m = min (abs (x), V::broadcast (22.0));
    const V below = lessThan (m, one);
    const V t = expm1Lanes (select (below, -(m + m), m + m));
    const V q = select (below, -t, two) / (t + two);
    return copySign (select (below, q, one - q), x);
}
} // namespace double2detail

/**
    tanh x per lane, within about one ulp: fdlibm's tanh over expm1 above. With m = |x|:
    -t / (t + 2), t = e^(-2m) - 1, below m = 1; 1 - 2 / (t + 2), t = e^(2m) - 1, from 1 to 22;
    1 from 22 on; the sign of x put back. tanh +-0 = +-0, tanh +-inf = +-1, NaN stays NaN. Each
    lane depends only on its own input.
*/
template <TwoLanes V>
inline V tanh (V x) noexcept
{
    return double2detail::tanhLanes (x);
}

namespace double2detail
{
/** tanhRational below on the lanes of Double2 or PortableDouble2, each lane with the same
    operations. */
template <typename V>
V tanhRationalLanes (V x) noexcept
{
    const auto c = [] (double v) { return V::broadcast (v); };
    const V ax = abs (x);
    const V small = lessThan (ax, c (0.625));
    const V z = x * x;
    const V p = (c (-9.64399179425052238628e-1) * z + c (-9.92877231001918586564e1)) * z
                + c (-1.61468768441708447952e3);
    const V q = ((z + c (1.12811678491632931402e2)) * z + c (2.23548839060100448583e3)) * z
                + c (4.84406305325125486048e3);
    // The sign of x put back also keeps the sign of a zero, which x + x t would lose for -0.
    if (allLanes (small))
        return copySign (x + x * (z * p / q), x);
    const V s = exp (c (2.0) * min (ax, c (22.0)));
    const V t = select (small, z * p, c (2.0)) / select (small, q, s + c (1.0));
    return copySign (select (small, x + x * t, c (1.0) - t), x);
}
} // namespace double2detail

/**
    tanh x per lane, within 1.4 ulp, for the device laws of the circuit solver: below |x| = 0.625
    x + x z P(z) / Q(z) with z = x^2 (the rational form of Cephes' tanh, relative error below
    2.5e-16), from there 1 - 2 / (e^(2|x|) + 1) with exp above (|x| taken as 22 from 22 on, where the
    result is 1) and the sign of x. One division for both lanes; when both lanes are below 0.625,
    no exponential. tanh +-0 = +-0, tanh +-inf = +-1, NaN stays NaN. Each lane depends only on its
    own input.
*/
template <TwoLanes V>
inline V tanhRational (V x) noexcept
{
    return double2detail::tanhRationalLanes (x);
}

namespace double2detail
{
/** log1p below on the lanes of Double2 or Double4, each lane with the same operations. */
template <typename V>
V log1pLanes (V x) noexcept
{
    const V one = V::broadcast (1.0);
    const V inf = V::fromBits (0x7ff0000000000000LL);
    const V inside = bitAnd (lessThan (-one, x), lessThan (x, inf));
    const V xs = select (inside, x, V::broadcast (0.0));
    const V u = one + xs;
    const V c = select (lessOrEqual (xs, one), xs - (u - one), one - (u - xs));
    V y = logLanes (u) + c / u;
    // Below 2^-20 the series x - x^2/2 + x^3/3 - x^4/4 (next term under 2^-100 x): it keeps the
    // sign of a zero and a single rounding.
    const V series =
        xs + xs * xs * (V::broadcast (-0.5) + xs * (V::broadcast (1.0 / 3.0) - xs * V::broadcast (0.25)));
    y = select (lessThan (abs (xs), V::broadcast (0x1p-20)), series, y);
    if (!allLanes (inside))
    {
        const V library = eachLane (x, [] (double a) { return std::log1p (a); });
        y = select (inside, y, library);
    }
    return y;
}
} // namespace double2detail

/**
    ln (1 + x) per lane, within about one ulp: u = 1 + x rounded, the rounding error c = x - (u - 1)
    (or 1 - (u - x) for x > 1) recovered exactly, and ln (1 + x) = ln u + c / u; a short series
    below |x| = 2^-20. Lanes outside (-1, +inf) or NaN are handed to std::log1p; log1p +-0 = +-0. Each lane
   depends only on its own input.
*/
template <TwoLanes V>
inline V log1p (V x) noexcept
{
    return double2detail::log1pLanes (x);
}

/**
    Four doubles as two Double2 halves: lanes 0 and 1 in `lo`, 2 and 3 in `hi`. The same
    operations as Double4 with SSE2 alone, so code written for four lanes runs on either and
    computes the same bits.
*/
struct Double2x2
{
    Double2 lo, hi;

    static Double2x2 broadcast (double x) noexcept
    {
        return {Double2::broadcast (x), Double2::broadcast (x)};
    }
    static Double2x2 fromBits (long long bits) noexcept
    {
        return {Double2::fromBits (bits), Double2::fromBits (bits)};
    }
    /** Lanes 0 to 3 from p[0] to p[3]; p need not be aligned. */
    static Double2x2 load (const double* p) noexcept { return {Double2::load (p), Double2::load (p + 2)}; }
    void store (double* p) const noexcept
    {
        lo.store (p);
        hi.store (p + 2);
    }
    /** (lane 0 + lane 1) + (lane 2 + lane 3). */
    double sumOfLanes() const noexcept { return (lo.lane0() + lo.lane1()) + (hi.lane0() + hi.lane1()); }

    friend Double2x2 operator+ (Double2x2 a, Double2x2 b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
    friend Double2x2 operator- (Double2x2 a, Double2x2 b) noexcept { return {a.lo - b.lo, a.hi - b.hi}; }
    friend Double2x2 operator* (Double2x2 a, Double2x2 b) noexcept { return {a.lo * b.lo, a.hi * b.hi}; }
    friend Double2x2 operator/ (Double2x2 a, Double2x2 b) noexcept { return {a.lo / b.lo, a.hi / b.hi}; }
    friend Double2x2 operator- (Double2x2 a) noexcept { return {-a.lo, -a.hi}; }
    friend Double2x2 sqrt (Double2x2 a) noexcept { return {sqrt (a.lo), sqrt (a.hi)}; }
    friend Double2x2 lessThan (Double2x2 a, Double2x2 b) noexcept
    {
        return {lessThan (a.lo, b.lo), lessThan (a.hi, b.hi)};
    }
    friend Double2x2 lessOrEqual (Double2x2 a, Double2x2 b) noexcept
    {
        return {lessOrEqual (a.lo, b.lo), lessOrEqual (a.hi, b.hi)};
    }
    friend Double2x2 equalTo (Double2x2 a, Double2x2 b) noexcept
    {
        return {equalTo (a.lo, b.lo), equalTo (a.hi, b.hi)};
    }
    friend Double2x2 select (Double2x2 mask, Double2x2 a, Double2x2 b) noexcept
    {
        return {select (mask.lo, a.lo, b.lo), select (mask.hi, a.hi, b.hi)};
    }
    friend Double2x2 bitAnd (Double2x2 a, Double2x2 b) noexcept
    {
        return {bitAnd (a.lo, b.lo), bitAnd (a.hi, b.hi)};
    }
    friend Double2x2 bitOr (Double2x2 a, Double2x2 b) noexcept
    {
        return {bitOr (a.lo, b.lo), bitOr (a.hi, b.hi)};
    }
    friend Double2x2 exponentField (Double2x2 a) noexcept
    {
        return {exponentField (a.lo), exponentField (a.hi)};
    }
    friend bool allLanes (Double2x2 mask) noexcept { return allLanes (mask.lo) && allLanes (mask.hi); }
};

inline Double2x2 log (Double2x2 x) noexcept
{
    return double2detail::logLanes (x);
}

#if CORVANE_DOUBLE2_SSE2 && defined(__AVX2__)
/**
    Four doubles in one AVX register, for code compiled with AVX2 and chosen at run time only
    where the processor has it. Lane by lane the same operations, and so the same bits, as
    Double2x2; no fused multiply-add.
*/
struct Double4
{
    __m256d v;

    static Double4 broadcast (double x) noexcept { return {_mm256_set1_pd (x)}; }
    static Double4 fromBits (long long bits) noexcept
    {
        return {_mm256_castsi256_pd (_mm256_set1_epi64x (bits))};
    }
    static Double4 load (const double* p) noexcept { return {_mm256_loadu_pd (p)}; }
    void store (double* p) const noexcept { _mm256_storeu_pd (p, v); }
    double sumOfLanes() const noexcept
    {
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, v);
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    friend Double4 operator+ (Double4 a, Double4 b) noexcept { return {_mm256_add_pd (a.v, b.v)}; }
    friend Double4 operator- (Double4 a, Double4 b) noexcept { return {_mm256_sub_pd (a.v, b.v)}; }
    friend Double4 operator* (Double4 a, Double4 b) noexcept { return {_mm256_mul_pd (a.v, b.v)}; }
    friend Double4 operator/ (Double4 a, Double4 b) noexcept { return {_mm256_div_pd (a.v, b.v)}; }
    friend Double4 operator- (Double4 a) noexcept { return {_mm256_xor_pd (a.v, _mm256_set1_pd (-0.0))}; }
    friend Double4 sqrt (Double4 a) noexcept { return {_mm256_sqrt_pd (a.v)}; }
    friend Double4 lessThan (Double4 a, Double4 b) noexcept { return {_mm256_cmp_pd (a.v, b.v, _CMP_LT_OQ)}; }
    friend Double4 lessOrEqual (Double4 a, Double4 b) noexcept
    {
        return {_mm256_cmp_pd (a.v, b.v, _CMP_LE_OQ)};
    }
    friend Double4 equalTo (Double4 a, Double4 b) noexcept { return {_mm256_cmp_pd (a.v, b.v, _CMP_EQ_OQ)}; }
    friend Double4 select (Double4 mask, Double4 a, Double4 b) noexcept
    {
        return {_mm256_blendv_pd (b.v, a.v, mask.v)};
    }
    friend Double4 bitAnd (Double4 a, Double4 b) noexcept { return {_mm256_and_pd (a.v, b.v)}; }
    friend Double4 bitOr (Double4 a, Double4 b) noexcept { return {_mm256_or_pd (a.v, b.v)}; }
    friend Double4 exponentField (Double4 a) noexcept
    {
        const __m256i e =
            _mm256_and_si256 (_mm256_srli_epi64 (_mm256_castpd_si256 (a.v), 52), _mm256_set1_epi64x (0x7ff));
        const __m256i low = _mm256_permutevar8x32_epi32 (e, _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6));
        return {_mm256_cvtepi32_pd (_mm256_castsi256_si128 (low))};
    }
    friend bool allLanes (Double4 mask) noexcept { return _mm256_movemask_pd (mask.v) == 15; }
    /** True when any lane of a comparison mask is set. */
    friend bool anyLane (Double4 mask) noexcept { return _mm256_movemask_pd (mask.v) != 0; }
    /** Per lane std::min (a, b): b < a ? b : a, so a NaN in a passes through. */
    friend Double4 min (Double4 a, Double4 b) noexcept { return {_mm256_min_pd (b.v, a.v)}; }
    /** Per lane std::abs: the sign bit cleared. */
    friend Double4 abs (Double4 a) noexcept { return {_mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v)}; }
    /** Per lane std::max (a, b): a < b ? b : a, so a NaN in a passes through. */
    friend Double4 max (Double4 a, Double4 b) noexcept { return {_mm256_max_pd (b.v, a.v)}; }
    /** Per lane std::copysign (magnitude, sign). */
    friend Double4 copySign (Double4 magnitude, Double4 sign) noexcept
    {
        const __m256d s = _mm256_set1_pd (-0.0);
        return {_mm256_or_pd (_mm256_andnot_pd (s, magnitude.v), _mm256_and_pd (s, sign.v))};
    }
    /** Each lane truncated towards zero through a 32-bit integer (a zero result is +0); lanes
        must lie within +-2^31. */
    friend Double4 truncated (Double4 x) noexcept { return {_mm256_cvtepi32_pd (_mm256_cvttpd_epi32 (x.v))}; }
    /** 2^k per lane for integral k in [-1022, 1023] held as doubles. */
    friend Double4 powerOfTwo (Double4 k) noexcept
    {
        const __m128i biased = _mm_add_epi32 (_mm256_cvttpd_epi32 (k.v), _mm_set1_epi32 (1023));
        return {_mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_cvtepu32_epi64 (biased), 52))};
    }
    /** f (lane) of each lane, for scalar library fallbacks. */
    template <typename F>
    friend Double4 eachLane (Double4 a, F f) noexcept
    {
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, a.v);
        for (double& l : lanes)
            l = f (l);
        return {_mm256_load_pd (lanes)};
    }
};

inline Double4 log (Double4 x) noexcept
{
    return double2detail::logLanes (x);
}

/**
    e^x per lane with the operations of exp (Double2) in the same order, so each lane has its
    bits: the same reduction, table and polynomial; lanes with |x| > 708 or NaN handed to std::exp.
*/
inline Double4 exp (Double4 x) noexcept
{
    using namespace double2detail;
    const __m256d limit = _mm256_set1_pd (fastRangeLimit);
    const __m256d ax = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x.v);
    const int outside = _mm256_movemask_pd (_mm256_cmp_pd (ax, limit, _CMP_NLE_UQ));
    const __m256d xs = outside != 0 ? _mm256_and_pd (x.v, _mm256_cmp_pd (ax, limit, _CMP_LE_OQ)) : x.v;

    const __m256d shifted =
        _mm256_add_pd (_mm256_mul_pd (xs, _mm256_set1_pd (sixteenOverLn2)), _mm256_set1_pd (roundingShift));
    const __m256d n = _mm256_sub_pd (shifted, _mm256_set1_pd (roundingShift));
    const __m256i ni = _mm256_castpd_si256 (shifted); // low 32 bits of each lane: n as an integer
    const __m256d r = _mm256_sub_pd (_mm256_sub_pd (xs, _mm256_mul_pd (n, _mm256_set1_pd (ln2Over16Hi))),
                                     _mm256_mul_pd (n, _mm256_set1_pd (ln2Over16Lo)));

    const __m256d r2 = _mm256_mul_pd (r, r);
    const __m256d r4 = _mm256_mul_pd (r2, r2);
    const __m256d q0 =
        _mm256_add_pd (_mm256_set1_pd (1.0 / 2.0), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 6.0)));
    const __m256d q1 =
        _mm256_add_pd (_mm256_set1_pd (1.0 / 24.0), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 120.0)));
    const __m256d q2 =
        _mm256_add_pd (_mm256_set1_pd (1.0 / 720.0), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 5040.0)));
    const __m256d q = _mm256_add_pd (_mm256_add_pd (q0, _mm256_mul_pd (r2, q1)), _mm256_mul_pd (r4, q2));
    const __m256d p = _mm256_add_pd (r, _mm256_mul_pd (r2, q));

    // The table rows {hi, lo} of lanes 0 and 2 in one register, 1 and 3 in the other, so that
    // unpacking within each 128-bit half puts hi and lo in lane order.
    const __m128i n01 = _mm256_castsi256_si128 (ni);
    const __m128i n23 = _mm256_extracti128_si256 (ni, 1);
    const auto row = [] (int j) { return _mm_load_pd (expTable[j & 15]); };
    const __m256d rows02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (row (_mm_cvtsi128_si32 (n01))),
                                                 row (_mm_cvtsi128_si32 (n23)), 1);
    const __m256d rows13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (row (_mm_extract_epi32 (n01, 2))),
                                                 row (_mm_extract_epi32 (n23, 2)), 1);
    const __m256d hi = _mm256_unpacklo_pd (rows02, rows13);
    const __m256d lo = _mm256_unpackhi_pd (rows02, rows13);
    const __m256d mantissa = _mm256_add_pd (hi, _mm256_add_pd (_mm256_mul_pd (hi, p), lo));

    const __m256i m64 = _mm256_slli_epi64 (_mm256_srai_epi32 (ni, 4), 52);
    Double4 result{_mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (mantissa), m64))};
    if (outside != 0)
    {
        alignas (32) double lanes[4], args[4];
        result.store (lanes);
        _mm256_store_pd (args, x.v);
        for (int k = 0; k < 4; ++k)
            if ((outside & (1 << k)) != 0)
                lanes[k] = std::exp (args[k]);
        result = Double4::load (lanes);
    }
    return result;
}

/**
    ln (1 + x) per lane with the operations of log1p (Double2) in the same order, so each lane
    has its bits; lanes outside (-1, +inf) or NaN handed to std::log1p.
*/
inline Double4 log1p (Double4 x) noexcept
{
    return double2detail::log1pLanes (x);
}

/** expm1 and tanh per lane with the operations of their Double2 forms. */
inline Double4 expm1 (Double4 x) noexcept
{
    return double2detail::expm1Lanes (x);
}
inline Double4 tanh (Double4 x) noexcept
{
    return double2detail::tanhLanes (x);
}
#endif

} // namespace dsp
