#pragma once

#include "mirrak/juce_adapter/SpectrumSettings.h"

#include "mirrak/spectrum/Analyser.h"
#include "mirrak/spectrum/SampleRing.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mirrak::juce_adapter
{

/** The number of the n log-spaced columns from 20 Hz to 30 kHz that lie below Nyquist and are
    drawn by the curves and bars: ceil (n ln (top) / ln (1500)) with top = nyquist / 20 below
    30 kHz and 1500 above, kept within 2 .. n. */
int visibleColumns (int n, double sampleRate) noexcept;

/**
    Analyses one of the processor's two sample rings and draws the spectrum into a rectangle as a
    single-colour curve, a band-coloured curve, bars or a scrolling spectrogram.

    Owners assign `settings` and then call apply() with the same value; update() is one timer
    step, paint() draws. Message thread only; the rings are read under their reader protocol and
    the sample rate through `sampleRateSource`. In steady state update() allocates nothing and
    paint() only the graphics library's gradient and path storage; configure and a change of
    column count or spectrogram size allocate.
*/
class SpectrumRenderer
{
public:
    /** The rings must outlive the renderer; the rate source must be set. Applies the defaults. */
    SpectrumRenderer (const spectrum::SampleRing& inputRing, const spectrum::SampleRing& outputRing,
                      std::function<double()> sampleRateSource);

    /** Brings the analyser in line with s (size, rate, tilt, fall) without storing s. A new FFT
        size or a new valid rate (above 1000 Hz) rebuilds it and resets the traces. */
    void apply (const SpectrumSettings& s);

    /** One timer step of dt seconds: rate check, capture and analysis, decay, spectrogram line. */
    void update (float dt);

    /** Draws into area in the current mode; nothing when disabled. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area);

    /**
        Draws as paint() does into an image whose pixels lie on the device pixel for pixel:
        `toImage` maps the user space of area to the image's pixels (a positive scale and a
        translation). The gradient rectangles of the band-coloured curve and of the bars are
        blended into the pixels here, as the framework's software renderer blends them (the same
        edge levels, gradient lookup and blends) but without its edge and lookup tables for every
        rectangle; the rest is drawn through a graphics context on the image.
        The spectrogram is blended here too: each device pixel takes the bilinear sample of the
        spectrogram's picture that the renderer's image drawing takes under that transform, from
        rows resampled across once when they are written (so a frame only mixes two of them per
        pixel), with the coverage of the picture's edges; within one level of paint() per channel,
        into ARGB and RGB images alike.
    */
    void paintInto (juce::Image& image, const juce::AffineTransform& toImage, juce::Rectangle<float> area);

    /** As paintInto, touching only the image's pixels within imageClip (which are the same as
        paintInto gives them). */
    void paintInto (juce::Image& image, const juce::AffineTransform& toImage, juce::Rectangle<float> area,
                    juce::Rectangle<int> imageClip);

    /** Reduces the live and peak traces to n columns from minHz to maxHz into `columns` and
        `peakColumns`, smoothed to 1/smoothing octave when smoothing is above 0. */
    void computeColumns (int n, float minHz, float maxHz);

    /** The band colour at f Hz under the current settings. */
    juce::Colour bandColourAt (float f) const { return juce_adapter::bandColourAt (settings, f); }

    /** The largest column count and spectrogram height drawn. */
    static constexpr int maxColumns = 2048;
    static constexpr int maxRows = 1400;

    /** The number of columns drawn over a plot this wide: one per unit, 8 to maxColumns. */
    static int columnCount (float width) noexcept
    {
        const int n = std::min (static_cast<int> (width), maxColumns);
        return n < 9 ? 8 : n;
    }
    /** The levels shown, in dB below 0 dBFS. */
    static constexpr float displayRangeDb = 90.0f;
    /** Where a level in dB is drawn, as a fraction of the plot's height above its bottom:
        -displayRangeDb at 0, 0 dB at 1, clamped. */
    static float levelFraction (float db) noexcept
    {
        return std::clamp ((db + displayRangeDb) / displayRangeDb, 0.0f, 1.0f);
    }

    const spectrum::SampleRing& inputRing;
    const spectrum::SampleRing& outputRing;
    std::function<double()> sampleRateSource;
    SpectrumSettings settings;
    spectrum::Analyser analyser;

    std::vector<float> columns, peakColumns, smoothScratch, smoothOut;
    std::vector<double> smoothPrefix;

    juce::Path linePath, fillPath, peakPath;

    int gramWidth = 0, gramRows = 0;
    /** Row of the newest spectrogram line. */
    int gramCursor = 0;
    /** Lines written since the spectrogram was sized (at most gramRows). */
    int gramFilled = 0;
    /** gramRows x gramWidth levels, row-major; 0..255 stands for -90..-10 dB. */
    std::vector<std::uint8_t> gramLevels;
    juce::Image gramImage;
    /** Band colour of each spectrogram column (ARGB), 2048 entries. */
    std::vector<juce::uint32> columnColours;
    /** Column count of the last paint. */
    int gramColumns = 0;
    float minFrequency = 20.0f, maxFrequency = 30000.0f;

private:
    /** Pixels the renderer blends into itself: the image's data, the transform from user space to
        it and the clip in its pixels. */
    struct DirectPixels
    {
        juce::Image::BitmapData* data = nullptr;
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;
    };

    void paintWith (juce::Graphics& g, juce::Rectangle<float> area, const DirectPixels* direct);
    /** A rectangle filled with a vertical gradient as the framework's software renderer fills
        it: its edge table's span and levels (x in 1/256 pixel, rows from firstRow, yTop and
        yBottom in 1/256 of a row from there) and its gradient lookup (entries 0..lastEntry from
        top to bottom, indexed by (row x scale - start) >> 12). */
    struct GradientRect
    {
        int firstRow = 0, x1 = 0, x2 = 0, yTop = 0, yBottom = 0;
        int lastEntry = 0, scale = 0, start = 0;
        juce::PixelARGB top, bottom;
    };

    /** The rectangle r (user space) filled with the vertical gradient from `top` at y0 to
        `bottom` at y1 (x anywhere) on direct's pixels; nothing when it misses the clip. */
    static std::optional<GradientRect> placeGradientRect (const DirectPixels& direct,
                                                          juce::Rectangle<float> r, juce::Colour top,
                                                          juce::Colour bottom, float x, float y0, float y1);
    /** Blends the rectangle into the pixels. */
    static void blendGradientRect (juce::Image::BitmapData& data, const GradientRect& rect);
    void paintCurves (juce::Graphics& g, juce::Rectangle<float> area, int n, int visible,
                      const DirectPixels* direct);
    void paintBars (juce::Graphics& g, juce::Rectangle<float> area, int n, int visible,
                    const DirectPixels* direct);
    void paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> area, int n);
    /** Sizes the spectrogram for area and n columns, fills the column colours and the palette
        tables of the current alpha. */
    void prepareSpectrogram (juce::Rectangle<float> area, int n);
    /** The spectrogram picture's pixel for column m at level (premultiplied). */
    juce::PixelARGB gramPixel (int m, int level) const noexcept;
    /** Blends the spectrogram picture, placed at area's whole-unit origin, into direct's pixels. */
    void blendSpectrogram (const DirectPixels& direct, juce::Rectangle<float> area);
    /** Mixes two resampled rows, the lower one at weight v (1/256), into width pixels. */
    static void mixRows (const std::uint16_t* upper, const std::uint16_t* lower, int v, int width,
                         juce::PixelARGB* out) noexcept;
    /** Brings the resampled rows in line with the column map and the picture's colours. */
    void refreshGramSpans (const std::vector<int>& index, const std::vector<std::uint16_t>& weight);

    /** Premultiplied channel of the band palette: entry (c << 8 | level) for the alpha of the
        last spectrogram paint. */
    std::vector<std::uint8_t> bandShade;
    int bandShadeAlpha = -1;
    /** Premultiplied heat map of the current alpha. */
    std::array<juce::PixelARGB, 256> heatShade{};
    int gramAlpha = 255;

    /** The spectrogram's rows resampled across onto device columns, one row of spanWidth pixels
        per ring row (as the ring), each channel as (256 - w) a + w b of the two picture pixels the
        column falls between (w in 1/256): a device pixel is then (32768 + (256 - v) p + v q) >> 16
        of two such rows p, q, the renderer's bilinear sample exactly. */
    std::vector<std::uint16_t> gramSpans;
    /** Per device column: the picture column it samples from and the weight of the next one. */
    std::vector<int> spanIndex;
    std::vector<std::uint16_t> spanWeight;
    /** Per ring row: whether its resampled row is out of date. */
    std::vector<std::uint8_t> spanStale;
    /** What the resampled rows were made with: palette, alpha and column colours. */
    int spanPalette = -1, spanAlpha = -1;
    std::vector<juce::uint32> spanColours;
    /** A transparent resampled row. */
    std::vector<std::uint16_t> spanNone;
    /** One device row of the spectrogram's pixels, before they are blended. */
    std::vector<juce::PixelARGB> gramRow;
    /** Scratch of the column map of a paint. */
    std::vector<int> mapIndex;
    std::vector<std::uint16_t> mapWeight;
};

} // namespace mirrak::juce_adapter
