#pragma once

#include <juce_graphics/juce_graphics.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirrak::juce_adapter
{

/**
    Blends a row of premultiplied ARGB pixels over another, pixel by pixel exactly as
    juce::PixelARGB::blend (PixelARGB) does: per channel min (255, s + ((d x (256 - sa)) >> 8)),
    alpha included. A source pixel of alpha 255 thus replaces the destination, one of 0 (all
    channels 0) leaves it (four of them in a row are skipped). Four pixels at a time with SSE2, where the
   16-bit products are exact (d x (256 - sa) is at most 255 x 256).
*/
inline void blendArgbRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int n) noexcept
{
    int x = 0;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    // 256 - alpha of each pixel, spread over its four channels (alpha is the top byte).
    const auto spread = [full] (__m128i s16)
    {
        const auto a = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s16, 0xff), 0xff);
        return _mm_sub_epi16 (full, a);
    };
    for (; x + 4 <= n; x += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
        // Four transparent pixels (all channels 0) leave the destination as it is.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (s, zero)) == 0xffff)
            continue;
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + x));
        const auto sLow = _mm_unpacklo_epi8 (s, zero), sHigh = _mm_unpackhi_epi8 (s, zero);
        const auto dLow = _mm_unpacklo_epi8 (d, zero), dHigh = _mm_unpackhi_epi8 (d, zero);
        const auto low = _mm_add_epi16 (sLow, _mm_srli_epi16 (_mm_mullo_epi16 (dLow, spread (sLow)), 8));
        const auto high = _mm_add_epi16 (sHigh, _mm_srli_epi16 (_mm_mullo_epi16 (dHigh, spread (sHigh)), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), _mm_packus_epi16 (low, high));
    }
#endif
    for (; x < n; ++x)
        dest[x].blend (src[x]);
}

} // namespace mirrak::juce_adapter
