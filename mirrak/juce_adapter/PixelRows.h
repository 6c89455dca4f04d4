#pragma once

#include <juce_graphics/juce_graphics.h>

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>
#endif

namespace mirrak::juce_adapter
{

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
/** Premultiplied pixels unpacked to 16-bit lanes (b, g, r, a per pixel, two pixels): s over d
    as juce::PixelARGB::blend does it per channel, s + ((d x (256 - sa)) >> 8), before the clamp
    to 255 that packing the lanes back to bytes applies (every product at most 255 x 256). */
inline __m128i blendOverLanes (__m128i d, __m128i s) noexcept
{
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s, 0xff), 0xff);
    const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
    return _mm_add_epi16 (s, _mm_srli_epi16 (_mm_mullo_epi16 (d, keep), 8));
}

/** Pixels in 16-bit lanes tweened from x towards y by amount (0 to 256) per channel:
    ((256 - amount) x + amount y) >> 8, which is what juce::PixelARGB::tween comes to on its
    packed channels (the sum is at most 256 x 255). */
inline __m128i tweenLanes (__m128i x, __m128i y, int amount) noexcept
{
    const auto towards = _mm_set1_epi16 (static_cast<short> (amount));
    const auto keep = _mm_set1_epi16 (static_cast<short> (256 - amount));
    return _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (x, keep), _mm_mullo_epi16 (y, towards)), 8);
}
#endif

/**
    Blends a row of premultiplied ARGB pixels over another, pixel by pixel exactly as
    juce::PixelARGB::blend (PixelARGB) does: per channel min (255, s + ((d x (256 - sa)) >> 8)),
    alpha included. A source pixel of alpha 255 thus replaces the destination, one of 0 (all
    channels 0) leaves it (four of them in a row are copied, or skipped, without reading the
    destination). Four pixels at a time with SSE2, where the 16-bit products are exact
    (d x (256 - sa) is at most 255 x 256).
*/
inline void blendArgbRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int n) noexcept
{
    int x = 0;
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
    const auto zero = _mm_setzero_si128();
    const auto alphas = _mm_set1_epi32 (static_cast<int> (0xff000000u));
    for (; x + 4 <= n; x += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
        // Four transparent pixels (all channels 0) leave the destination as it is.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (s, zero)) == 0xffff)
            continue;
        // Four opaque ones replace it.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (s, alphas), alphas)) == 0xffff)
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), s);
            continue;
        }
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + x));
        const auto sLow = _mm_unpacklo_epi8 (s, zero), sHigh = _mm_unpackhi_epi8 (s, zero);
        const auto dLow = _mm_unpacklo_epi8 (d, zero), dHigh = _mm_unpackhi_epi8 (d, zero);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x),
                          _mm_packus_epi16 (blendOverLanes (dLow, sLow), blendOverLanes (dHigh, sHigh)));
    }
#endif
    for (; x < n; ++x)
        dest[x].blend (src[x]);
}

} // namespace mirrak::juce_adapter
