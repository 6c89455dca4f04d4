#include "engine/dsp/PolyphaseAllpass.h"

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <utility>
#endif

namespace dsp::polyphase
{
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
namespace
{
// Lanes 0 and 1 hold channel c0's and c1's direct path, lanes 2 and 3 their delayed path. Section
// pair j runs direct section j and delayed section j; where the delayed path is one section
// shorter, its lanes pass the last pair unchanged (input and state).
struct PathLanes
{
    __m128 alpha[maxSections];
    __m128 keepDelayed[maxSections]; ///< all bits in lanes 2 and 3 where they have no section
};

PathLanes pathLanes (const float* coefficients, int direct, int delayed) noexcept
{
    PathLanes p{};
    for (int j = 0; j < direct; ++j)
    {
        const bool hasDelayed = j < delayed;
        const float a = coefficients[j], b = hasDelayed ? coefficients[direct + j] : 0.0f;
        p.alpha[j] = _mm_setr_ps (a, a, b, b);
        const int keep = hasDelayed ? 0 : -1;
        p.keepDelayed[j] = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, keep, keep));
    }
    return p;
}

inline __m128 blend (__m128 keepMask, __m128 kept, __m128 other) noexcept
{
    return _mm_or_ps (_mm_and_ps (keepMask, kept), _mm_andnot_ps (keepMask, other));
}

// One sample through the section pairs: y = a x + s, s = x - a y per section, as JUCE writes it.
template <int K>
inline __m128 runSections (__m128 x, const PathLanes& p, __m128 (&s)[K], int delayed) noexcept
{
    for (int j = 0; j < K; ++j)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (p.alpha[j], x), s[j]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (p.alpha[j], y));
        if (j < delayed)
        {
            s[j] = next;
            x = y;
        }
        else
        {
            s[j] = blend (p.keepDelayed[j], s[j], next);
            x = blend (p.keepDelayed[j], x, y);
        }
    }
    return x;
}

// Channel c's sections (direct path, then delayed path) into the lanes of a pair, and back.
template <int K>
void loadState (const float* s0, const float* s1, int delayed, __m128 (&s)[K]) noexcept
{
    for (int j = 0; j < K; ++j)
        s[j] = j < delayed ? _mm_setr_ps (s0[j], s1[j], s0[K + j], s1[K + j])
                           : _mm_setr_ps (s0[j], s1[j], 0.0f, 0.0f);
}

template <int K>
void storeState (float* s0, float* s1, int delayed, const __m128 (&s)[K]) noexcept
{
    for (int j = 0; j < K; ++j)
    {
        alignas (16) float l[4];
        _mm_store_ps (l, s[j]);
        s0[j] = l[0];
        s1[j] = l[1];
        if (j < delayed)
        {
            s0[K + j] = l[2];
            s1[K + j] = l[3];
        }
    }
}

template <int K>
void upPair (const float* x0, const float* x1, float* b0, float* b1, int n, const PathLanes& p, float* s0,
             float* s1, int delayed) noexcept
{
    __m128 s[K];
    loadState (s0, s1, delayed, s);
    for (int i = 0; i < n; ++i)
    {
        alignas (16) float y[4];
        _mm_store_ps (y, runSections (_mm_setr_ps (x0[i], x1[i], x0[i], x1[i]), p, s, delayed));
        b0[2 * i] = y[0];
        b1[2 * i] = y[1];
        b0[2 * i + 1] = y[2];
        b1[2 * i + 1] = y[3];
    }
    storeState (s0, s1, delayed, s);
}

template <int K>
void downPair (const float* b0, const float* b1, float* out0, float* out1, int n, const PathLanes& p,
               float* s0, float* s1, int delayed, float& delay0, float& delay1) noexcept
{
    __m128 s[K];
    loadState (s0, s1, delayed, s);
    float d0 = delay0, d1 = delay1;
    for (int i = 0; i < n; ++i)
    {
        alignas (16) float y[4];
        _mm_store_ps (
            y, runSections (_mm_setr_ps (b0[2 * i], b1[2 * i], b0[2 * i + 1], b1[2 * i + 1]), p, s, delayed));
        const float o0 = (d0 + y[0]) * 0.5f, o1 = (d1 + y[1]) * 0.5f;
        d0 = y[2];
        d1 = y[3];
        out0[i] = o0;
        out1[i] = o1;
    }
    delay0 = d0;
    delay1 = d1;
    storeState (s0, s1, delayed, s);
}

using UpKernel = void (*) (const float*, const float*, float*, float*, int, const PathLanes&, float*, float*,
                           int);
using DownKernel = void (*) (const float*, const float*, float*, float*, int, const PathLanes&, float*,
                             float*, int, float&, float&);

template <size_t... K>
constexpr std::array<UpKernel, sizeof...(K)> upKernels (std::index_sequence<K...>)
{
    return {&upPair<(int)K + 1>...};
}
template <size_t... K>
constexpr std::array<DownKernel, sizeof...(K)> downKernels (std::index_sequence<K...>)
{
    return {&downPair<(int)K + 1>...};
}
constexpr auto upByPairs = upKernels (std::make_index_sequence<maxSections>());
constexpr auto downByPairs = downKernels (std::make_index_sequence<maxSections>());
} // namespace

void upsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                   float* y0, float* y1, int n, float* s0, float* s1) noexcept
{
    upByPairs[(size_t)(direct - 1)](x0, x1, y0, y1, n, pathLanes (coefficients, direct, delayed), s0, s1,
                                    delayed);
}

void downsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                     float* y0, float* y1, int n, float* s0, float* s1, float& delay0, float& delay1) noexcept
{
    downByPairs[(size_t)(direct - 1)](x0, x1, y0, y1, n, pathLanes (coefficients, direct, delayed), s0, s1,
                                      delayed, delay0, delay1);
}
#else
namespace
{
// One sample through a path's sections: y = a x + s, s = x - a y per section, as JUCE writes it.
inline float runPath (const float* a, float* s, int sections, float x) noexcept
{
    for (int j = 0; j < sections; ++j)
    {
        const float y = a[j] * x + s[j];
        s[j] = x - a[j] * y;
        x = y;
    }
    return x;
}

void upsampleChannel (const float* coefficients, int direct, int delayed, const float* x, float* y, int n,
                      float* s) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        y[2 * i] = runPath (coefficients, s, direct, x[i]);
        y[2 * i + 1] = runPath (coefficients + direct, s + direct, delayed, x[i]);
    }
}

void downsampleChannel (const float* coefficients, int direct, int delayed, const float* x, float* y, int n,
                        float* s, float& delay) noexcept
{
    float d = delay;
    for (int i = 0; i < n; ++i)
    {
        const float directOut = runPath (coefficients, s, direct, x[2 * i]);
        y[i] = (d + directOut) * 0.5f;
        d = runPath (coefficients + direct, s + direct, delayed, x[2 * i + 1]);
    }
    delay = d;
}
} // namespace

void upsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                   float* y0, float* y1, int n, float* s0, float* s1) noexcept
{
    upsampleChannel (coefficients, direct, delayed, x0, y0, n, s0);
    if (s1 != s0)
        upsampleChannel (coefficients, direct, delayed, x1, y1, n, s1);
}

void downsamplePair (const float* coefficients, int direct, int delayed, const float* x0, const float* x1,
                     float* y0, float* y1, int n, float* s0, float* s1, float& delay0, float& delay1) noexcept
{
    downsampleChannel (coefficients, direct, delayed, x0, y0, n, s0, delay0);
    if (s1 != s0)
        downsampleChannel (coefficients, direct, delayed, x1, y1, n, s1, delay1);
}
#endif
} // namespace dsp::polyphase
