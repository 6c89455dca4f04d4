#include "mirrak/juce_adapter/SpectrumRenderer.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/PixelRows.h"

#include "mirrak/spectrum/HeatColour.h"
#include "mirrak/spectrum/SpectrumColumns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>
#endif

namespace mirrak::juce_adapter
{

namespace
{
// Alphas of the drawn layers as fractions of the settings' opacity.
constexpr float curveFillTopAlpha = 0.45f;
constexpr float curveFillBottomAlpha = 0.04f;
constexpr float bandFillTopAlpha = 0.55f;
constexpr float bandFillBottomAlpha = 0.04f;
constexpr float peakLineAlpha = 0.28f;
constexpr float barBottomAlpha = 0.45f;

constexpr float curveStroke = 1.3f;
constexpr float bandGlowStroke = 5.0f;
constexpr float bandStroke = 1.6f;
constexpr float peakStroke = 0.8f;

// Levels are drawn from -90 dB (bottom edge) to 0 dB (top edge), see levelFraction; the
// spectrogram maps -90 .. -10 dB to 0 .. 255 (3.1875 = 255 / 80).
constexpr float gramFloorDb = -90.0f;
constexpr float gramLevelsPerDb = 3.1875f;

// Stops of the band-coloured curve's stroke gradient: 0, k / 24 for k = 1..23, 1.
constexpr int strokeGradientSegments = 24;

// The framework's colour rule: darker (0.7) multiplies each channel by 1 / 1.7, brighter (0.6)
// moves it to 255 - (255 - c) / 1.6, both truncated.
juce::Colour darkened (juce::Colour c) noexcept
{
    return c.darker (0.7f);
}
juce::Colour brightened (juce::Colour c) noexcept
{
    return c.brighter (0.6f);
}

// Band palette channel for a column colour channel c at level: black to c over the lower
// 70 %, then 60 % of the way from c towards white.
std::uint8_t bandPaletteChannel (int c, int level) noexcept
{
    const float v = (float)level / 255.0f;
    const float x =
        v < 0.7f ? (float)c * v / 0.7f : (float)c + (255.0f - (float)c) * ((v - 0.7f) / 0.3f) * 0.6f;
    return (std::uint8_t)std::lroundf (std::clamp (x, 0.0f, 255.0f));
}
} // namespace

int visibleColumns (int n, double sampleRate) noexcept
{
    const double nyquist = sampleRate / 2.0;
    const double top = nyquist < 30000.0 ? nyquist / 20.0 : 1500.0;
    const double visible = std::ceil ((double)n * std::log (top) / std::log (1500.0));
    if (!(visible >= 2.0))
        return 2;
    return visible > (double)n ? n : (int)visible;
}

SpectrumRenderer::SpectrumRenderer (const spectrum::SampleRing& input, const spectrum::SampleRing& output,
                                    std::function<double()> rateSource)
    : inputRing (input)
    , outputRing (output)
    , sampleRateSource (std::move (rateSource))
    , bandShade (256 * 256, 0)
{
    apply (settings);
}

void SpectrumRenderer::apply (const SpectrumSettings& s)
{
    const int n = spectrum::fftSizes[(std::size_t)std::clamp (s.fftSizeIndex, 0, 5)];
    const double fs = sampleRateSource ? sampleRateSource() : 48000.0;

    if (n != analyser.size)
        analyser.configure (n, fs > 1000.0 ? fs : 48000.0);
    else if (fs > 1000.0 && fs != analyser.sampleRate)
        analyser.configure (n, fs);

    analyser.tilt = s.tilt;
    analyser.updateTilt();
    analyser.fall = s.fall;

    if (columnColours.size() < (std::size_t)maxColumns)
        columnColours.assign ((std::size_t)maxColumns, 0xff000000u);
}

void SpectrumRenderer::update (float dt)
{
    if (!settings.enabled)
        return;

    const double fs = sampleRateSource();
    if (fs > 1000.0 && fs != analyser.sampleRate && analyser.size > 0)
        analyser.configure (analyser.size, fs);

    analyser.step (settings.source ? outputRing : inputRing, dt);

    if (settings.mode == 3 && gramColumns > 0 && gramWidth == gramColumns)
    {
        computeColumns (gramColumns, minFrequency, maxFrequency);
        gramCursor = (gramCursor + gramRows - 1) % gramRows;
        auto* line = gramLevels.data() + (std::size_t)gramCursor * (std::size_t)gramWidth;
        for (int m = 0; m < gramWidth; ++m)
        {
            const float level =
                std::clamp ((columns[(std::size_t)m] - gramFloorDb) * gramLevelsPerDb, 0.0f, 255.0f);
            line[m] = (std::uint8_t)std::lroundf (level);
        }
        if ((std::size_t)gramCursor < spanStale.size())
            spanStale[(std::size_t)gramCursor] = 1;
        gramFilled = std::min (gramRows, gramFilled + 1);
    }
}

void SpectrumRenderer::computeColumns (int n, float minHz, float maxHz)
{
    if (n <= 0)
        return;

    const auto size = (std::size_t)n;
    if (columns.size() != size)
    {
        columns.assign (size, spectrum::floorDb);
        peakColumns.assign (size, spectrum::floorDb);
    }

    spectrum::reduceColumns (analyser, analyser.liveDb.data(), columns.data(), n, minHz, maxHz);
    spectrum::reduceColumns (analyser, analyser.peakDb.data(), peakColumns.data(), n, minHz, maxHz);

    if (settings.smoothing > 0)
    {
        if (smoothScratch.size() != size)
            smoothScratch.resize (size);
        if (smoothOut.size() != size)
            smoothOut.resize (size);
        if (smoothPrefix.size() != size + 1)
            smoothPrefix.resize (size + 1);

        const auto octaves = (float)std::log2 ((double)maxHz / (double)minHz);
        for (auto* trace : {&columns, &peakColumns})
        {
            spectrum::smoothColumns (trace->data(), smoothOut.data(), n, octaves, settings.smoothing,
                                     smoothScratch.data(), smoothPrefix.data());
            std::copy (smoothOut.begin(), smoothOut.end(), trace->begin());
        }
    }
}

void SpectrumRenderer::paint (juce::Graphics& g, juce::Rectangle<float> area)
{
    paintWith (g, area, nullptr);
}

void SpectrumRenderer::paintInto (juce::Image& image, const juce::AffineTransform& toImage,
                                  juce::Rectangle<float> area)
{
    paintInto (image, toImage, area, image.getBounds());
}

void SpectrumRenderer::paintInto (juce::Image& image, const juce::AffineTransform& toImage,
                                  juce::Rectangle<float> area, juce::Rectangle<int> imageClip)
{
    juce::Graphics g (image);
    // Whole pixels: the pixels within keep the levels an unclipped drawing gives them.
    g.reduceClipRegion (imageClip);
    g.addTransform (toImage);
    // The clip paintWith sets, as the renderer maps a whole-pixel rectangle: its smallest
    // container on the device.
    const juce::Rectangle<int> clipArea (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                         juce::roundToInt (area.getWidth()),
                                         juce::roundToInt (area.getHeight()));
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    DirectPixels direct;
    direct.data = &data;
    direct.transform = toImage;
    direct.clip =
        clipArea.transformedBy (toImage).getIntersection (image.getBounds()).getIntersection (imageClip);
    paintWith (g, area, &direct);
}

std::optional<SpectrumRenderer::GradientRect>
SpectrumRenderer::placeGradientRect (const DirectPixels& direct, juce::Rectangle<float> r, juce::Colour top,
                                     juce::Colour bottom, float x, float y0, float y1)
{
    // What the software renderer does for fillRect (Rectangle<float>) with a linear gradient
    // under a scale and translation, step by step:
    // 1. the rectangle on the device, cut to the clip's bounds;
    const auto onDevice = r.transformedBy (direct.transform);
    const auto clipped = direct.clip.toFloat().getIntersection (onDevice);
    if (clipped.isEmpty())
        return std::nullopt;

    // 2. its edge table (EdgeTable (Rectangle<float>)): one span per row from x1 to x2 in 1/256
    //    pixel, rows counted from firstRow, the first and last rows at their partial levels;
    GradientRect rect;
    rect.firstRow = juce::roundToInt (clipped.getY() * 256.0f) / 256;
    rect.x1 = juce::roundToInt (256.0f * clipped.getX());
    rect.x2 = juce::roundToInt (256.0f * clipped.getRight());
    rect.yTop = juce::roundToInt (256.0f * clipped.getY()) - rect.firstRow * 256;
    rect.yBottom = juce::roundToInt (256.0f * clipped.getBottom()) - rect.firstRow * 256;
    if (rect.x2 <= rect.x1 || rect.yBottom <= rect.yTop)
        return std::nullopt;

    // 3. the gradient's lookup table (ColourGradient::createLookupTable) and its linear iterator
    //    for a vertical gradient: 3 entries per pixel of length, at most 256, indexed by
    //    (row x scale - start) >> 12.
    const auto t = direct.transform.translated (-0.5f, -0.5f);
    const auto p1 = juce::Point<float> (x, y0).transformedBy (t);
    const auto p2 = juce::Point<float> (x, y1).transformedBy (t);
    rect.lastEntry = juce::jlimit (1, 256, 3 * static_cast<int> (p1.getDistanceFrom (p2))) - 1;
    rect.scale = juce::roundToInt (static_cast<double> (static_cast<juce::int64> (rect.lastEntry) << 12)
                                   / static_cast<double> (p2.y - p1.y));
    rect.start = juce::roundToInt (p1.y * static_cast<float> (rect.scale));
    rect.top = gradientStopPixel (top);
    rect.bottom = gradientStopPixel (bottom);
    return rect;
}

namespace
{
// The arithmetic of a gradient rectangle's pixels, per channel, as PixelARGB does it packed:
// - the row's colour is PixelARGB::tween (top, bottom, a), a = (index << 8) / lastEntry below 256:
//   t + (((b - t) a) >> 8) with an arithmetic shift, i.e. ((256 - a) t + a b) >> 8. The packed
//   form works on 0x00rr00bb / 0x00aa00gg words with wrapping 32-bit arithmetic; a negative low
//   channel difference borrows from the high channel's product, and adding the low channel (whose
//   result lies in 0..255) carries it back, so every channel comes out as alone. a = 256 gives
//   b, the table's last entry. Where the framework tweens the stops un-premultiplied
//   (gradientTweensUnpremultiplied), the tweened colour is then premultiplied as
//   PixelARGB::premultiply does: (c alpha + 127) >> 8 per colour channel below alpha 255.
// - a pixel of edge-table coverage k (0..255) is blended as blend (colour, k) below 255: source
//   s = (k c) >> 8 per channel; and as blend (colour) at 255: s = c = (256 c) >> 8. So s =
//   (m c) >> 8 with the multiplier m = k below 255 and 256 at 255. m = 0 leaves the pixel as it is
//   (s = 0, (256 d) >> 8 = d), which is what skipping a zero coverage does.
// - the blend: d' = min (255, s + ((d (256 - s_alpha)) >> 8)) per channel.
// No product exceeds 256 x 255 = 65280, so unsigned 16-bit lanes hold every step exactly.

/** The multiplier m of edge-table coverage k. */
inline int coverMultiplier (int k) noexcept
{
    return k >= 255 ? 256 : std::max (k, 0);
}

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
/** A colour as 16-bit lanes b, g, r, a, twice (for two pixels). */
using Lanes = __m128i;
/** Per-pixel multipliers: m0 in lanes 0..3 (the first pixel), m1 in lanes 4..7 (the second). */
using Multipliers = __m128i;

inline Multipliers multipliers (int m0, int m1) noexcept
{
    const auto a = static_cast<short> (m0), b = static_cast<short> (m1);
    return _mm_set_epi16 (b, b, b, b, a, a, a, a);
}

inline Lanes lanesOf (juce::PixelARGB p) noexcept
{
    return _mm_unpacklo_epi8 (_mm_set1_epi32 (static_cast<int> (p.getNativeARGB())), _mm_setzero_si128());
}

/** ((256 - a) t + a b) >> 8 per channel, a in 0..256, premultiplied where the framework's
    gradient table premultiplies its entries. */
inline Lanes rowColour (Lanes top, Lanes bottom, int a) noexcept
{
    const auto tweened = tweenLanes (top, bottom, a);
    if constexpr (!gradientTweensUnpremultiplied)
        return tweened;
    // Every product c alpha + 127 is at most 65152: exact in unsigned 16-bit lanes.
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (tweened, 0xff), 0xff);
    const auto scaled =
        _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (tweened, alpha), _mm_set1_epi16 (0x7f)), 8);
    // The alpha lanes, and every lane of an opaque pixel, keep their value.
    const auto keep = _mm_or_si128 (_mm_cmpeq_epi16 (alpha, _mm_set1_epi16 (255)),
                                    _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0));
    return _mm_or_si128 (_mm_and_si128 (keep, tweened), _mm_andnot_si128 (keep, scaled));
}

/** The blend of colour at multipliers m into pixels d (16-bit lanes): s = (m c) >> 8, then
    min (255, s + ((d (256 - s_alpha)) >> 8)), packed to bytes. */
inline __m128i blendLanes (__m128i d, Lanes colour, Multipliers m) noexcept
{
    const auto sum = blendOverLanes (d, _mm_srli_epi16 (_mm_mullo_epi16 (colour, m), 8));
    return _mm_packus_epi16 (sum, sum); // min (255, x) for x in 0..510
}

inline void blendOne (juce::PixelARGB* p, Lanes colour, Multipliers m) noexcept
{
    int word;
    std::memcpy (&word, static_cast<const void*> (p), 4);
    const auto d = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (word), _mm_setzero_si128());
    word = _mm_cvtsi128_si32 (blendLanes (d, colour, m));
    std::memcpy (static_cast<void*> (p), &word, 4);
}

inline void blendTwo (juce::PixelARGB* p, Lanes colour, Multipliers m) noexcept
{
    const auto d =
        _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)), _mm_setzero_si128());
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), blendLanes (d, colour, m));
}
#else
// The same through PixelARGB, one pixel at a time.
using Lanes = juce::PixelARGB;
struct Multipliers
{
    int m0, m1;
};

inline Multipliers multipliers (int m0, int m1) noexcept
{
    return {m0, m1};
}

inline Lanes lanesOf (juce::PixelARGB p) noexcept
{
    return p;
}

inline Lanes rowColour (Lanes top, Lanes bottom, int a) noexcept
{
    if (a >= 256)
        top = bottom;
    else
        top.tween (bottom, static_cast<juce::uint32> (a));
    if constexpr (gradientTweensUnpremultiplied)
        top.premultiply();
    return top;
}

inline void blendPixel (juce::PixelARGB& p, Lanes colour, int m) noexcept
{
    if (m >= 256)
        p.blend (colour);
    else if (m > 0)
        p.blend (colour, static_cast<juce::uint32> (m));
}

inline void blendOne (juce::PixelARGB* p, Lanes colour, Multipliers m) noexcept
{
    blendPixel (*p, colour, m.m0);
}

inline void blendTwo (juce::PixelARGB* p, Lanes colour, Multipliers m) noexcept
{
    blendPixel (p[0], colour, m.m0);
    blendPixel (p[1], colour, m.m1);
}
#endif

/** The multipliers of one row of `count` pixels: the first pixel, the pixels between, the last. */
struct RowCover
{
    Multipliers firstPair, middlePair, lastPair, lastOne;

    RowCover (int count, int first, int middle, int last) noexcept
        : firstPair (multipliers (first, count == 2 ? last : middle))
        , middlePair (multipliers (middle, middle))
        , lastPair (multipliers (middle, last))
        , lastOne (multipliers (last, last))
    {
    }
};

/** Blends a row of Count pixels (0: count of them) from p: pixel pairs, the last one alone when
    the count is odd. */
template <int Count>
inline void blendRow (juce::PixelARGB* p, int count, Lanes colour, const RowCover& cover) noexcept
{
    if constexpr (Count > 0)
        count = Count;
    if (count == 1)
    {
        blendOne (p, colour, cover.firstPair);
        return;
    }
    blendTwo (p, colour, cover.firstPair);
    int i = 2;
    for (; i + 2 < count; i += 2)
        blendTwo (p + i, colour, cover.middlePair);
    if (count - i == 2)
        blendTwo (p + i, colour, cover.lastPair);
    else if (count - i == 1)
        blendOne (p + i, colour, cover.lastOne);
}

/** The rows of one gradient rectangle: where they start, their pixel count, the gradient's
    colours and lookup, and the multipliers of the first, whole and last rows (`first` those of
    the only row when the rectangle lies within one). */
struct GradientRows
{
    juce::uint8* row = nullptr;
    int lineStride = 0, count = 0, lastLine = 0;
    /** Whether the last row (below the first) has any coverage: a rectangle ending on a row's
        edge leaves the row below untouched, and it may lie outside the image. */
    bool lastCovered = false;
    Lanes top, bottom;
    int position = 0, scale = 0, lastEntry = 0;
    std::uint64_t reciprocal = 0;
    RowCover first, whole, last;
};

template <int Count>
void blendRows (const GradientRows& g) noexcept
{
    auto* row = g.row;
    auto position = g.position;
    const auto blendNext = [&] (const RowCover& cover)
    {
        // The lookup table's entry of this row, and its colour: the top colour tweened by
        // (index << 8) / lastEntry towards the bottom one, the last entry the bottom colour. The
        // division is a multiply by the rounded-up reciprocal: exact for dividends and divisors
        // below 2^16.
        const int index = juce::jlimit (0, g.lastEntry, position >> 12);
        const int amount =
            index < g.lastEntry ? static_cast<int> (((std::uint64_t)(index << 8) * g.reciprocal) >> 32) : 256;
        blendRow<Count> (reinterpret_cast<juce::PixelARGB*> (row), g.count,
                         rowColour (g.top, g.bottom, amount), cover);
        row += g.lineStride;
        position += g.scale;
    };
    blendNext (g.first);
    for (int line = 1; line < g.lastLine; ++line)
        blendNext (g.whole);
    if (g.lastLine > 0 && g.lastCovered)
        blendNext (g.last);
}
} // namespace

void SpectrumRenderer::blendGradientRect (juce::Image::BitmapData& data, const GradientRect& r)
{
    // Each row's span blended as EdgeTable::iterate hands it to the gradient filler: the first
    // pixel at its covered fraction, whole pixels at the row's level, the last pixel at its
    // fraction (none when the span ends on a pixel's edge), or the one pixel the span lies in at
    // the fraction it covers; levels of 255 - (yTop & 255) in the first row, 255 in whole rows,
    // yBottom & 255 in the last, yBottom - yTop when top and bottom lie in one row.
    const int firstPixel = r.x1 / 256, endPixel = r.x2 / 256;
    const bool single = endPixel == firstPixel, tail = (r.x2 & 255) != 0;
    const int count = single ? 1 : endPixel - firstPixel + (tail ? 1 : 0);
    const auto coverAt = [&r, single, tail, count] (int level)
    {
        if (single)
        {
            const int m = coverMultiplier ((r.x2 - r.x1) * level / 256);
            return RowCover (1, m, m, m);
        }
        const int middle = coverMultiplier (level);
        return RowCover (count, coverMultiplier ((256 - (r.x1 & 255)) * level / 256), middle,
                         tail ? coverMultiplier ((r.x2 & 255) * level / 256) : middle);
    };

    const int lastLine = r.yBottom / 256;                          // yTop lies in line 0
    const auto divisor = (std::uint64_t)std::max (1, r.lastEntry); // lastEntry 0: all rows bottom
    GradientRows g{
        data.getLinePointer (r.firstRow) + firstPixel * data.pixelStride,
        data.lineStride,
        count,
        lastLine,
        (r.yBottom & 255) != 0,
        lanesOf (r.top),
        lanesOf (r.bottom),
        r.firstRow * r.scale - r.start,
        r.scale,
        r.lastEntry,
        ((std::uint64_t{1} << 32) + divisor - 1) / divisor,
        coverAt (lastLine == 0 ? r.yBottom - r.yTop : 255 - (r.yTop & 255)),
        coverAt (255),
        coverAt (r.yBottom & 255),
    };
    // Rows of one to four pixels (the band curve's columns and the bars at the usual scales)
    // unrolled; wider ones in pairs of pixels.
    switch (count)
    {
        case 1:
            blendRows<1> (g);
            break;
        case 2:
            blendRows<2> (g);
            break;
        case 3:
            blendRows<3> (g);
            break;
        case 4:
            blendRows<4> (g);
            break;
        default:
            blendRows<0> (g);
            break;
    }
}

void SpectrumRenderer::paintWith (juce::Graphics& g, juce::Rectangle<float> area, const DirectPixels* direct)
{
    if (!settings.enabled)
        return;

    const int n = columnCount (area.getWidth());

    computeColumns (n, 20.0f, 30000.0f);
    gramColumns = n;
    minFrequency = 20.0f;
    maxFrequency = 30000.0f;

    const int visible = visibleColumns (n, analyser.sampleRate);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                        juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));

    switch (settings.mode)
    {
        case 2:
            paintBars (g, area, n, visible, direct);
            break;
        case 3:
            if (direct != nullptr
                && (direct->data->pixelFormat == juce::Image::ARGB
                    || direct->data->pixelFormat == juce::Image::RGB))
            {
                prepareSpectrogram (area, n);
                blendSpectrogram (*direct, area);
            }
            else
            {
                paintSpectrogram (g, area, n);
            }
            break;
        default:
            paintCurves (g, area, n, visible, direct);
            break;
    }
}

void SpectrumRenderer::paintCurves (juce::Graphics& g, juce::Rectangle<float> area, int n, int visible,
                                    const DirectPixels* direct)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float colW = w / (float)n;
    const float bottom = y + h;
    const float opacity = settings.opacity;
    auto yOf = [bottom, h] (float db) { return bottom - levelFraction (db) * h; };
    auto xc = [x, colW] (int i) { return x + ((float)i + 0.5f) * colW; };
    auto centreHz = [n] (int i) { return 20.0f * std::pow (1500.0f, ((float)i + 0.5f) / (float)n); };

    // The line, and for the curve view (which fills it) the area under it.
    const bool filled = settings.mode == 0;
    linePath.clear();
    linePath.startNewSubPath (xc (0), yOf (columns[0]));
    if (filled)
    {
        fillPath.clear();
        fillPath.startNewSubPath (xc (0), bottom);
        fillPath.lineTo (xc (0), yOf (columns[0]));
    }
    for (int i = 1; i < visible; ++i)
    {
        const float yi = yOf (columns[(std::size_t)i]);
        linePath.lineTo (xc (i), yi);
        if (filled)
            fillPath.lineTo (xc (i), yi);
    }
    if (filled)
    {
        fillPath.lineTo (x + ((float)visible - 0.5f) * colW, bottom);
        fillPath.closeSubPath();

        const auto c = settings.curveColour;
        g.setGradientFill (juce::ColourGradient (withAlpha (c, curveFillTopAlpha * opacity), x, y,
                                                 withAlpha (c, curveFillBottomAlpha * opacity), x, bottom,
                                                 false));
        g.fillPath (fillPath);
        g.setColour (withAlpha (c, opacity));
        g.strokePath (linePath, juce::PathStrokeType (curveStroke, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
    }
    else
    {
        const bool directFill = direct != nullptr && direct->data->pixelFormat == juce::Image::ARGB;
        for (int i = 0; i < visible; ++i)
        {
            const float top = yOf (columns[(std::size_t)i]);
            if (!(top < bottom - 0.5f))
                continue;
            const auto c = bandColourAt (centreHz (i));
            const auto topColour = withAlpha (c, bandFillTopAlpha * opacity);
            const auto bottomColour = withAlpha (c, bandFillBottomAlpha * opacity);
            const juce::Rectangle<float> column (x + (float)i * colW, top, colW + 0.5f, bottom - top);
            if (directFill)
            {
                if (const auto rect =
                        placeGradientRect (*direct, column, topColour, bottomColour, x, top, bottom))
                    blendGradientRect (*direct->data, *rect);
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (topColour, x, top, bottomColour, x, bottom, false));
                g.fillRect (column);
            }
        }

        juce::ColourGradient stroke (withAlpha (bandColourAt (centreHz (0)), opacity), x, y,
                                     withAlpha (bandColourAt (centreHz (n - 1)), opacity), x + w, y, false);
        for (int k = 1; k < strokeGradientSegments; ++k)
        {
            const int m = std::min (n * k / strokeGradientSegments, n - 1);
            stroke.addColour ((double)k / strokeGradientSegments,
                              withAlpha (bandColourAt (centreHz (m)), opacity));
        }
        g.setGradientFill (stroke);
        g.strokePath (linePath, juce::PathStrokeType (bandGlowStroke, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
        g.strokePath (linePath, juce::PathStrokeType (bandStroke, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
    }

    if (settings.showPeaks)
    {
        peakPath.clear();
        peakPath.startNewSubPath (xc (0), yOf (peakColumns[0]));
        for (int i = 1; i < visible; ++i)
            peakPath.lineTo (xc (i), yOf (peakColumns[(std::size_t)i]));
        g.setColour (withAlpha (juce::Colours::white, peakLineAlpha * opacity));
        g.strokePath (peakPath, juce::PathStrokeType (peakStroke, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
    }
}

void SpectrumRenderer::paintBars (juce::Graphics& g, juce::Rectangle<float> area, int n, int visible,
                                  const DirectPixels* direct)
{
    if (visible < 3)
        return;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float colW = w / (float)n;
    const float bottom = y + h;
    const float opacity = settings.opacity;
    auto yOf = [bottom, h] (float db) { return bottom - levelFraction (db) * h; };
    auto maxOf3 = [] (const std::vector<float>& v, int j)
    {
        return std::max (
            {spectrum::floorDb, v[(std::size_t)j], v[(std::size_t)j + 1], v[(std::size_t)j + 2]});
    };

    for (int j = 0; j + 3 <= visible; j += 3)
    {
        const float v = maxOf3 (columns, j);
        if (v <= -119.0f)
            continue;

        const auto c = bandColourAt (20.0f * std::pow (1500.0f, ((float)j + 1.5f) / (float)n));
        const float left = x + (float)j * colW;
        const float barW = 3.0f * colW - 1.0f;
        const float top = yOf (v);
        const auto topColour = withAlpha (c, opacity);
        const auto bottomColour = withAlpha (darkened (c), barBottomAlpha * opacity);
        const juce::Rectangle<float> bar (left, top, barW, bottom - top);
        if (direct != nullptr && direct->data->pixelFormat == juce::Image::ARGB)
        {
            if (const auto rect = placeGradientRect (*direct, bar, topColour, bottomColour, x, top, bottom))
                blendGradientRect (*direct->data, *rect);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (topColour, x, top, bottomColour, x, bottom, false));
            g.fillRect (bar);
        }

        if (settings.showPeaks)
        {
            const float p = maxOf3 (peakColumns, j);
            g.setColour (withAlpha (brightened (c), opacity));
            g.fillRect (left, yOf (p) - 1.0f, barW, 1.5f);
        }
    }
}

void SpectrumRenderer::prepareSpectrogram (juce::Rectangle<float> area, int n)
{
    int rows = std::min ((int)area.getHeight(), maxRows);
    if (rows < 9)
        rows = 8;

    if (gramWidth != n || gramRows != rows)
    {
        gramWidth = n;
        gramRows = rows;
        gramLevels.assign ((std::size_t)n * (std::size_t)rows, 0);
        gramCursor = 0;
        gramFilled = 0;
        gramImage = juce::Image (juce::Image::ARGB, n, rows, true, juce::SoftwareImageType());
        spanStale.assign ((std::size_t)rows, 1);
    }

    for (int i = 0; i < n; ++i)
        columnColours[(std::size_t)i] =
            bandColourAt (20.0f * std::pow (1500.0f, ((float)i + 0.5f) / (float)n)).getARGB();

    const auto alpha = alphaByte (settings.opacity);
    gramAlpha = alpha;

    // Premultiplied pixels: the heat map as a 256-entry table, the band palette per channel value
    // and level (64 K entries, rebuilt only when the alpha changes).
    if (settings.gramPalette != 1)
    {
        for (int level = 0; level < 256; ++level)
        {
            const auto rgb = spectrum::heatColour ((std::uint8_t)level);
            juce::PixelARGB p (alpha, (juce::uint8) (rgb >> 16), (juce::uint8) (rgb >> 8), (juce::uint8)rgb);
            p.premultiply();
            heatShade[(std::size_t)level] = p;
        }
    }
    else if (bandShadeAlpha != alpha)
    {
        for (int c = 0; c < 256; ++c)
            for (int level = 0; level < 256; ++level)
            {
                juce::PixelARGB p (alpha, bandPaletteChannel (c, level), 0, 0);
                p.premultiply();
                bandShade[(std::size_t)(c << 8 | level)] = p.getRed();
            }
        bandShadeAlpha = alpha;
    }
}

juce::PixelARGB SpectrumRenderer::gramPixel (int m, int level) const noexcept
{
    if (settings.gramPalette != 1)
        return heatShade[(std::size_t)level];
    const auto c = columnColours[(std::size_t)m];
    const auto* shade = bandShade.data();
    const auto l = (juce::uint32)level;
    return juce::PixelARGB ((juce::uint8)gramAlpha, shade[((c >> 16) & 0xff) << 8 | l],
                            shade[((c >> 8) & 0xff) << 8 | l], shade[(c & 0xff) << 8 | l]);
}

void SpectrumRenderer::paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> area, int n)
{
    prepareSpectrogram (area, n);
    {
        juce::Image::BitmapData bitmap (gramImage, juce::Image::BitmapData::writeOnly);
        for (int r = 0; r < gramRows; ++r)
        {
            auto* out = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (r));
            if (r >= gramFilled)
            {
                std::fill (out, out + gramWidth, juce::PixelARGB (0, 0, 0, 0));
                continue;
            }
            const auto* line =
                gramLevels.data() + (std::size_t)((gramCursor + r) % gramRows) * (std::size_t)gramWidth;
            for (int m = 0; m < gramWidth; ++m)
                out[m] = gramPixel (m, line[m]);
        }
    }

    g.drawImageAt (gramImage, (int)area.getX(), (int)area.getY());
}

void SpectrumRenderer::refreshGramSpans (const std::vector<int>& index,
                                         const std::vector<std::uint16_t>& weight)
{
    const int palette = settings.gramPalette == 1 ? 1 : 0;
    const bool sameColours =
        palette == 0
        || (spanColours.size() == (std::size_t)gramWidth
            && std::equal (spanColours.begin(), spanColours.end(), columnColours.begin()));
    if (index != spanIndex || weight != spanWeight || palette != spanPalette || gramAlpha != spanAlpha
        || !sameColours || gramSpans.size() != (std::size_t)gramRows * index.size() * 4)
    {
        spanIndex = index;
        spanWeight = weight;
        spanPalette = palette;
        spanAlpha = gramAlpha;
        spanColours.assign (columnColours.begin(), columnColours.begin() + gramWidth);
        gramSpans.assign ((std::size_t)gramRows * index.size() * 4, 0);
        std::fill (spanStale.begin(), spanStale.end(), std::uint8_t{1});
    }

    const std::size_t width = spanIndex.size();
    for (int q = 0; q < gramRows; ++q)
    {
        if (spanStale[(std::size_t)q] == 0)
            continue;
        spanStale[(std::size_t)q] = 0;
        const auto* line = gramLevels.data() + (std::size_t)q * (std::size_t)gramWidth;
        auto* span = gramSpans.data() + (std::size_t)q * width * 4;
        for (std::size_t x = 0; x < width; ++x, span += 4)
        {
            const int m = spanIndex[x];
            const juce::uint32 w = spanWeight[x];
            const auto a = gramPixel (m, line[m]);
            const auto b = w > 0 ? gramPixel (m + 1, line[m + 1]) : a;
            const auto* pa = reinterpret_cast<const juce::uint8*> (&a);
            const auto* pb = reinterpret_cast<const juce::uint8*> (&b);
            for (int c = 0; c < 4; ++c)
                span[c] = (std::uint16_t)((256 - w) * pa[c] + w * pb[c]);
        }
    }
}

void SpectrumRenderer::blendSpectrogram (const DirectPixels& direct, juce::Rectangle<float> area)
{
    // The picture drawn at area's whole-unit origin, as drawImageAt places it, then onto the device.
    const auto toDevice =
        juce::AffineTransform::translation ((float)(int)area.getX(), (float)(int)area.getY())
            .followedBy (direct.transform);
    const auto fromDevice = toDevice.inverted();
    const auto onDevice =
        juce::Rectangle<float> (0.0f, 0.0f, (float)gramWidth, (float)gramRows).transformedBy (toDevice);
    const auto pixels = onDevice.getSmallestIntegerContainer().getIntersection (direct.clip);
    if (pixels.isEmpty())
        return;

    // Where each device pixel's centre falls on the picture, less half a picture pixel, in 1/256
    // of a pixel (truncated), as the renderer's resampler takes it: the whole part picks the pixel,
    // the fraction weighs it against the next one. Outside the picture's inner pixels (at its
    // edges) it takes the edge pixel alone.
    const auto sample = [] (float at, int last, int& index, std::uint16_t& weight)
    {
        const int hiRes = (int)(at * 256.0f) - 128;
        const int lo = hiRes >> 8;
        if (lo >= 0 && lo < last)
        {
            index = lo;
            weight = (std::uint16_t)(hiRes & 255);
        }
        else
        {
            index = std::clamp (lo, 0, last);
            weight = 0;
        }
    };
    // The share of the device pixel [p, p + 1) inside [from, to).
    const auto cover = [] (int p, float from, float to)
    { return std::clamp (std::min (to, (float)p + 1.0f) - std::max (from, (float)p), 0.0f, 1.0f); };

    const int width = pixels.getWidth();
    mapIndex.resize ((std::size_t)width);
    mapWeight.resize ((std::size_t)width);
    for (int x = 0; x < width; ++x)
    {
        float px = (float)(pixels.getX() + x) + 0.5f, py = 0.5f;
        fromDevice.transformPoint (px, py);
        sample (px, gramWidth - 1, mapIndex[(std::size_t)x], mapWeight[(std::size_t)x]);
    }
    refreshGramSpans (mapIndex, mapWeight);

    // Rows not yet written are transparent.
    spanNone.resize ((std::size_t)width * 4, 0);
    gramRow.resize ((std::size_t)width);
    const auto rowSpan = [this, width] (int r) -> const std::uint16_t*
    {
        if (r >= gramFilled)
            return spanNone.data();
        return gramSpans.data() + (std::size_t)((gramCursor + r) % gramRows) * (std::size_t)width * 4;
    };

    auto& data = *direct.data;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
    {
        float px = 0.5f, py = (float)y + 0.5f;
        fromDevice.transformPoint (px, py);
        int row = 0;
        std::uint16_t v = 0;
        sample (py, gramRows - 1, row, v);
        const auto* upper = rowSpan (row);
        const auto* lower = v > 0 ? rowSpan (row + 1) : upper;
        mixRows (upper, lower, v, width, gramRow.data());

        const float coverY = cover (y, onDevice.getY(), onDevice.getBottom());
        const auto blendLine = [&] (auto* dest)
        {
            // The picture's edges cover their device pixels in part: blended at that level.
            const auto blendEdge = [&] (int x)
            {
                const auto& pixel = gramRow[(std::size_t)x];
                const float share = coverY * cover (pixels.getX() + x, onDevice.getX(), onDevice.getRight());
                const int level = std::min (255, (int)(share * 256.0f));
                if (level >= 255)
                    dest[x].blend (pixel);
                else if (level > 0)
                    dest[x].blend (pixel, (juce::uint32)level);
            };
            if (coverY < 1.0f)
            {
                for (int x = 0; x < width; ++x)
                    blendEdge (x);
                return;
            }
            blendEdge (0);
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype (dest)>, juce::PixelARGB>)
            {
                if (width > 2)
                    blendArgbRow (dest + 1, gramRow.data() + 1, width - 2);
            }
            else
            {
                for (int x = 1; x < width - 1; ++x)
                    if (gramRow[(std::size_t)x].getNativeARGB() != 0)
                        dest[x].blend (gramRow[(std::size_t)x]);
            }
            if (width > 1)
                blendEdge (width - 1);
        };
        if (data.pixelFormat == juce::Image::RGB)
            blendLine (reinterpret_cast<juce::PixelRGB*> (data.getLinePointer (y)) + pixels.getX());
        else
            blendLine (reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y)) + pixels.getX());
    }
}

void SpectrumRenderer::mixRows (const std::uint16_t* upper, const std::uint16_t* lower, int v, int width,
                                juce::PixelARGB* out) noexcept
{
    // Each channel (32768 + (256 - v) upper + v lower) >> 16: the renderer's bilinear sample.
    const juce::uint32 wu = 256 - (juce::uint32)v, wl = (juce::uint32)v;
    int x = 0;
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
    // Two pixels (eight channels) at a time; the 16 x 16-bit products whole in 32 bits.
    const auto wideU = _mm_set1_epi16 ((short)wu), wideL = _mm_set1_epi16 ((short)wl);
    const auto half = _mm_set1_epi32 (32768);
    for (; x + 2 <= width; x += 2, upper += 8, lower += 8)
    {
        const auto u = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper));
        const auto l = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower));
        const auto uLow = _mm_mullo_epi16 (u, wideU), uHigh = _mm_mulhi_epu16 (u, wideU);
        const auto lLow = _mm_mullo_epi16 (l, wideL), lHigh = _mm_mulhi_epu16 (l, wideL);
        const auto first = _mm_srli_epi32 (
            _mm_add_epi32 (_mm_add_epi32 (_mm_unpacklo_epi16 (uLow, uHigh), _mm_unpacklo_epi16 (lLow, lHigh)),
                           half),
            16);
        const auto second = _mm_srli_epi32 (
            _mm_add_epi32 (_mm_add_epi32 (_mm_unpackhi_epi16 (uLow, uHigh), _mm_unpackhi_epi16 (lLow, lHigh)),
                           half),
            16);
        const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (first, second), _mm_setzero_si128());
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + x), bytes);
    }
#endif
    for (; x < width; ++x, upper += 4, lower += 4)
    {
        juce::uint8 bytes[4];
        for (int c = 0; c < 4; ++c)
            bytes[c] = (juce::uint8) ((32768u + wu * upper[c] + wl * lower[c]) >> 16);
        std::memcpy (out + x, bytes, sizeof (bytes));
    }
}

} // namespace mirrak::juce_adapter
