#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/SpectrumRenderer.h"
#include "mirrak/spectrum/FftPlan.h"
#include "mirrak/spectrum/HeatColour.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace spectrum_renderer_test
{

using mirrak::juce_adapter::SpectrumRenderer;
using mirrak::juce_adapter::SpectrumSettings;
using mirrak::spectrum::SampleRing;

namespace
{
const juce::Colour black (0xff000000);

struct RendererFixture : ::testing::Test
{
    std::unique_ptr<SampleRing> input = std::make_unique<SampleRing>();
    std::unique_ptr<SampleRing> output = std::make_unique<SampleRing>();
    double rate = 48000.0;
    SpectrumRenderer renderer{*input, *output, [this] { return rate; }};

    void set (const SpectrumSettings& s)
    {
        renderer.settings = s;
        renderer.apply (s);
    }

    void setRate (double fs)
    {
        rate = fs;
        renderer.apply (renderer.settings);
    }

    // Both traces at one level in every bin.
    void flat (float liveDb, float peakDb)
    {
        std::fill (renderer.analyser.liveDb.begin(), renderer.analyser.liveDb.end(), liveDb);
        std::fill (renderer.analyser.peakDb.begin(), renderer.analyser.peakDb.end(), peakDb);
    }

    juce::Image paint (int w, int h, juce::Colour background = black)
    {
        return drawtest::render (w, h, background, [&] (juce::Graphics& g)
                                 { renderer.paint (g, {0.0f, 0.0f, (float)w, (float)h}); });
    }

    void pushSine (double hz, int count)
    {
        std::vector<float> block ((std::size_t)count);
        const auto base = output->getWritten();
        for (int i = 0; i < count; ++i)
            block[(std::size_t)i] =
                (float)std::sin (2.0 * std::numbers::pi * hz * (double)(base + (std::uint64_t)i) / rate);
        const float* ptr = block.data();
        output->push (&ptr, 1, count);
        input->push (&ptr, 1, count);
    }

    static float yOf (float db, float top, float h)
    {
        return top + h - std::clamp ((db + 90.0f) / 90.0f, 0.0f, 1.0f) * h;
    }
};

SpectrumSettings withMode (int mode, float opacity = 1.0f)
{
    SpectrumSettings s;
    s.mode = mode;
    s.opacity = opacity;
    return s;
}
} // namespace

TEST (SpectrumBandColours, BlendOverLogFrequency)
{
    const SpectrumSettings s;
    struct Case
    {
        float hz;
        juce::uint32 argb;
    };
    // 1681.79 Hz is the geometric mean of 1000 and 2828.43 Hz: halfway between ff5be85a and
    // ff35e0d0, (91 + 53) / 2 = 72, (232 + 224) / 2 = 228, (90 + 208) / 2 = 149.
    const Case cases[] = {
        {20.0f, 0xffff3b4a},    {34.641018f, 0xffff3b4a},    {1000.0f, 0xff5be85a},
        {1681.79f, 0xff48e495}, {15491.933594f, 0xffc05cff}, {30000.0f, 0xffc05cff},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        EXPECT_EQ (mirrak::juce_adapter::bandColourAt (s, c.hz).getARGB(), c.argb);
    }
}

TEST (SpectrumVisibleColumns, StopAtNyquist)
{
    EXPECT_EQ (mirrak::juce_adapter::visibleColumns (1000, 44100.0),
               (int)std::ceil (1000.0 * std::log (22050.0 / 20.0) / std::log (1500.0)));
    EXPECT_EQ (mirrak::juce_adapter::visibleColumns (1000, 44100.0), 958);
    EXPECT_EQ (mirrak::juce_adapter::visibleColumns (1000, 96000.0), 1000);
    EXPECT_EQ (mirrak::juce_adapter::visibleColumns (1000, 60000.0), 1000) << "Nyquist at 30 kHz";
    EXPECT_EQ (mirrak::juce_adapter::visibleColumns (8, 1100.0), 4);
}

// juce::dsp::FFT as an outside oracle for the transform at the analyser's default size.
TEST (SpectrumFftOracle, MatchesTheFrameworkTransform)
{
    constexpr int order = 12, n = 1 << order;
    std::vector<float> x ((std::size_t)n);
    for (int t = 0; t < n; ++t)
        x[(std::size_t)t] = (float)(0.6 * std::sin (0.37 * t) + 0.3 * std::cos (1.9 * t + 0.2) + 0.05);

    std::vector<float> oracle ((std::size_t)2 * n, 0.0f);
    std::copy (x.begin(), x.end(), oracle.begin());
    juce::dsp::FFT (order).performRealOnlyForwardTransform (oracle.data(), true);

    mirrak::spectrum::FftPlan plan;
    plan.prepare (n);
    std::vector<float> re ((std::size_t)n / 2 + 1), im ((std::size_t)n / 2 + 1);
    plan.perform (x.data(), re.data(), im.data());

    for (int k = 0; k <= n / 2; ++k)
    {
        ASSERT_NEAR (re[(std::size_t)k], oracle[(std::size_t)(2 * k)], 2e-3f) << k;
        ASSERT_NEAR (im[(std::size_t)k], oracle[(std::size_t)(2 * k + 1)], 2e-3f) << k;
    }
}

TEST_F (RendererFixture, ConstructionAppliesDefaultsAndIgnoresLowRates)
{
    EXPECT_EQ (renderer.analyser.size, 4096);
    EXPECT_EQ (renderer.analyser.sampleRate, 48000.0);
    EXPECT_EQ (renderer.analyser.tilt, 3.0f);
    EXPECT_EQ (renderer.columnColours.size(), 2048u);

    rate = 500.0;
    SpectrumRenderer low (*input, *output, [this] { return rate; });
    EXPECT_EQ (low.analyser.sampleRate, 48000.0) << "a rate of 1000 Hz or less is ignored";
    low.update (0.1f);
    EXPECT_EQ (low.analyser.sampleRate, 48000.0);
    rate = 44100.0;
    low.update (0.1f);
    EXPECT_EQ (low.analyser.sampleRate, 44100.0) << "update notices a new rate";
}

TEST_F (RendererFixture, FftSizeChangeResetsTracesTiltChangeDoesNot)
{
    flat (-50.0f, -40.0f);
    auto s = renderer.settings;
    s.tilt = 6.0f;
    s.fall = 100.0f;
    set (s);
    EXPECT_EQ (renderer.analyser.liveDb[100], -50.0f);
    EXPECT_EQ (renderer.analyser.peakDb[100], -40.0f);
    EXPECT_NEAR (renderer.analyser.tiltDb[100], 6.0 * std::log2 (100 * 48000.0 / 4096.0 / 1000.0), 1e-4);
    EXPECT_EQ (renderer.analyser.fall, 100.0f);

    s.fftSizeIndex = 2;
    set (s);
    EXPECT_EQ (renderer.analyser.size, 2048);
    EXPECT_EQ (renderer.analyser.liveDb[100], -120.0f);
    EXPECT_EQ (renderer.analyser.peakDb[100], -120.0f);
    EXPECT_NEAR (renderer.analyser.tiltDb[100], 6.0 * std::log2 (100 * 48000.0 / 2048.0 / 1000.0), 1e-4);

    flat (-50.0f, -40.0f);
    setRate (96000.0);
    EXPECT_EQ (renderer.analyser.sampleRate, 96000.0);
    EXPECT_EQ (renderer.analyser.liveDb[100], -120.0f) << "a new rate rebuilds the analyser";
}

TEST_F (RendererFixture, DisabledNeitherUpdatesNorPaints)
{
    auto s = withMode (1);
    s.enabled = false;
    set (s);
    pushSine (3000.0, 8192);
    flat (-50.0f, -40.0f);
    renderer.update (1.0f);
    EXPECT_FALSE (renderer.analyser.hasFrame);
    EXPECT_EQ (renderer.analyser.liveDb[256], -50.0f) << "no analysis, no decay";

    const auto image = paint (300, 200);
    EXPECT_TRUE (drawtest::inkBounds (image, black).isEmpty());

    s.enabled = true;
    set (s);
    renderer.update (0.0f);
    EXPECT_TRUE (renderer.analyser.hasFrame);
    EXPECT_NEAR (renderer.analyser.liveDb[256], 3.0 * std::log2 (3.0), 2e-3) << "3 kHz sine, tilt 3";
}

TEST_F (RendererFixture, ColumnCountFollowsWidth)
{
    struct Case
    {
        int width, columns;
    };
    const Case cases[] = {{5, 8}, {8, 8}, {9, 9}, {640, 640}, {3000, 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        paint (c.width, 40);
        EXPECT_EQ (renderer.gramColumns, c.columns);
        EXPECT_EQ ((int)renderer.columns.size(), c.columns);
    }
}

// Single-colour curve at 44.1 kHz over 1000 columns: the fill and the line stop at the last
// visible column (958), the fill follows its vertical gradient and the line is the curve colour.
TEST_F (RendererFixture, SingleCurveStopsAtNyquistWithItsGradientAndLine)
{
    setRate (44100.0);
    auto s = withMode (0, 1.0f);
    s.showPeaks = false;
    set (s);
    flat (-45.0f, -45.0f);
    constexpr float h = 180.0f;
    const auto image = paint (1000, (int)h);

    // The line at -45 dB runs along y = 90, the border of rows 89 and 90; 1.3 px wide it
    // covers 0.65 of each. Row 150 lies inside the fill only.
    const float lineY = yOf (-45.0f, 0.0f, h);
    ASSERT_FLOAT_EQ (lineY, 90.0f);
    const auto c = s.curveColour;
    const float t = 150.5f / h;
    const float fillAlpha = 0.45f + (0.04f - 0.45f) * t;
    const auto expectedFill = black.overlaidWith (c.withAlpha (fillAlpha));
    EXPECT_PIXEL (image, 500, 150, expectedFill.getARGB(), 3);
    EXPECT_PIXEL (image, 955, 150, expectedFill.getARGB(), 3);
    EXPECT_PIXEL (image, 965, 150, black.getARGB(), 0) << "beyond the visible columns";
    EXPECT_PIXEL (image, 965, 89, black.getARGB(), 0);
    EXPECT_PIXEL (image, 500, 40, black.getARGB(), 0) << "above the line";

    const auto line = drawtest::pixel (image, 500, 89);
    EXPECT_NEAR (juce::Colour (line).getGreen(), juce::roundToInt (c.getGreen() * 0.65f), 4);
}

// Band-coloured curve: each column is filled in its band colour, the line is stroked with the
// 25-stop horizontal gradient; at 0 dB the full opacity reaches the top.
TEST_F (RendererFixture, BandCurveColoursColumnsAndStroke)
{
    auto s = withMode (1, 1.0f);
    s.showPeaks = false;
    set (s);
    flat (-45.0f, -45.0f);
    constexpr int w = 960, h = 180;
    const auto image = paint (w, h);

    // Column 480 of 960: centre frequency 20 x 1500^(480.5 / 960); its fill at row 150. Each
    // column's rectangle is colW + 0.5 wide, so column 479's covers half of pixel 480 first.
    auto bandOf = [this] (int i)
    { return renderer.bandColourAt (20.0f * std::pow (1500.0f, ((float)i + 0.5f) / 960.0f)); };
    const float top = yOf (-45.0f, 0.0f, (float)h);
    const float alpha = 0.55f + (0.04f - 0.55f) * (150.5f - top) / ((float)h - top);
    const auto expected = black.overlaidWith (bandOf (479).withAlpha (alpha * 0.5f))
                              .overlaidWith (bandOf (480).withAlpha (alpha));
    EXPECT_PIXEL (image, 480, 150, expected.getARGB(), 3);

    // Stroke gradient stop 12 / 24 sits at x = 480 with the colour of column 480; the 5 px
    // stroke covers rows 88 to 91 fully.
    const auto stop = renderer.bandColourAt (20.0f * std::pow (1500.0f, 480.5f / 960.0f));
    EXPECT_PIXEL (image, 480, 88, stop.getARGB(), 3);
    EXPECT_PIXEL (image, 480, 91, stop.getARGB(), 3);
    EXPECT_PIXEL (image, 480, 40, black.getARGB(), 0);
}

// Drawing into an image's pixels (the gradient rectangles blended there by the renderer itself)
// gives exactly the pixels the framework's renderer gives for paint(), in every mode that fills
// gradient rectangles, under the scales and fractional offsets of the editor's canvas.
TEST_F (RendererFixture, PaintIntoPixelsEqualsPaint)
{
    drawtest::Xorshift random{0x853c49e6748fea9bull};
    const auto next = [&random] { return random.unit(); };
    const juce::Rectangle<float> area (6.0f, 6.0f, 1092.0f, 142.0f);
    for (const int mode : {0, 1, 2})
        for (const float scale : {0.7f, 0.9f, 1.0f, 1.5f})
        {
            SCOPED_TRACE (juce::String (mode) + " at " + juce::String (scale));
            set (withMode (mode, 0.8f));
            // Noise-like traces from -100 to -10 dB, the peaks above them.
            for (std::size_t k = 0; k < renderer.analyser.liveDb.size(); ++k)
            {
                renderer.analyser.liveDb[k] = -100.0f + 90.0f * next();
                renderer.analyser.peakDb[k] = std::min (-5.0f, renderer.analyser.liveDb[k] + 10.0f * next());
            }
            // The display's place on a canvas at (38, 88), the device's origin at whole pixels.
            const auto device = juce::AffineTransform::translation (38.0f, 88.0f).scaled (scale);
            const auto pixels = juce::Rectangle<float> (0.0f, 0.0f, 1104.0f, 166.0f)
                                    .transformedBy (device)
                                    .getSmallestIntegerContainer();
            const auto toImage = device.translated ((float)-pixels.getX(), (float)-pixels.getY());
            const auto background = juce::Colour (0xff111c21);
            juce::Image viaGraphics (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false,
                                     juce::SoftwareImageType());
            viaGraphics.clear (viaGraphics.getBounds(), background);
            auto intoPixels = viaGraphics.createCopy();
            {
                juce::Graphics g (viaGraphics);
                g.addTransform (toImage);
                renderer.paint (g, area);
            }
            renderer.paintInto (intoPixels, toImage, area);
            int worst = 0;
            for (int y = 0; y < pixels.getHeight(); ++y)
                for (int x = 0; x < pixels.getWidth(); ++x)
                {
                    const auto a = viaGraphics.getPixelAt (x, y).getARGB(),
                               b = intoPixels.getPixelAt (x, y).getARGB();
                    for (int shift = 0; shift < 32; shift += 8)
                        worst = std::max (
                            worst, std::abs ((int)((a >> shift) & 0xffu) - (int)((b >> shift) & 0xffu)));
                }
            EXPECT_EQ (worst, 0);
        }
}

// paintInto against paint, premultiplied pixel for pixel, over a table of placements of the
// gradient columns (band curve) and bars: columns from under one device pixel wide (eight columns
// over a plot narrower than eight units, scale 0.5) to several (a plot wider than 2048 columns at
// scale 2), fractional device offsets, plots cut by the image's four edges, clear and translucent
// backgrounds, opacity below 1, and traces whose columns are shorter than a pixel (top and bottom
// edges in one row), span hundreds of rows, or reach past the plot's top.
TEST_F (RendererFixture, PaintIntoEqualsPaintAcrossPlacements)
{
    struct Case
    {
        const char* what;
        int mode;
        float scale, opacity;
        juce::Rectangle<float> area;
        // Device position of user point (0, 0) (its fraction places the plot between pixels), and
        // how many pixels the image is cut short of the area's device bounds on each side
        // (negative: a margin around them).
        juce::Point<float> origin;
        int cut;
        juce::uint32 background;
    };
    const juce::Rectangle<float> plot (6.0f, 6.0f, 1092.0f, 142.0f);
    // 1092 columns of 1 + 0.99 / 1092 units: at scale 0.5 their 0.75 pixel wide rectangles start
    // at every fraction of a pixel across the plot, some within one pixel.
    const juce::Rectangle<float> drifting (6.0f, 6.0f, 1092.99f, 142.0f);
    // Eight columns over 7.5 units: under a pixel wide at scale 0.5.
    const juce::Rectangle<float> tiny (3.0f, 2.0f, 7.5f, 60.0f);
    const juce::Rectangle<float> tall (6.0f, 6.0f, 1092.0f, 400.0f);
    // 2048 columns of 2.44 units: bands about 6 pixels wide and bars about 13 at scale 2.
    const juce::Rectangle<float> wide (0.0f, 0.0f, 5000.0f, 40.0f);
    const Case cases[] = {
        {"sub-pixel columns", 1, 0.5f, 1.0f, tiny, {0.3f, 0.6f}, -2, 0xff111c21},
        {"0.5, column edges drifting across pixels", 1, 0.5f, 1.0f, drifting, {-2.6f, -2.8f}, -1, 0xff111c21},
        {"0.7, clear background", 1, 0.7f, 0.3f, plot, {-3.8f, -3.7f}, -1, 0x00000000},
        {"0.9, translucent background", 1, 0.9f, 0.8f, plot, {-5.2f, -5.15f}, -1, 0x80203040},
        {"1.0, quarter pixel offset", 1, 1.0f, 1.0f, plot, {-5.75f, -5.25f}, -1, 0xff111c21},
        {"1.5", 1, 1.5f, 0.85f, plot, {-8.6f, -8.9f}, -1, 0xff111c21},
        {"2.0, tall plot", 1, 2.0f, 0.5f, tall, {-11.5f, -12.0f}, -1, 0xff111c21},
        {"2.0, columns several pixels wide", 1, 2.0f, 1.0f, wide, {0.5f, 0.25f}, -1, 0xc0102020},
        {"1.5, cut by the image's edges", 1, 1.5f, 0.9f, plot, {-8.6f, -8.9f}, 7, 0xff111c21},
        {"0.7, cut by the image's edges", 1, 0.7f, 1.0f, plot, {-3.8f, -3.7f}, 3, 0x00000000},
        {"bars, sub-pixel columns", 2, 0.5f, 1.0f, tiny, {0.3f, 0.6f}, -2, 0xff111c21},
        {"bars 0.7, cut by the image's edges", 2, 0.7f, 0.6f, plot, {-3.8f, -3.7f}, 3, 0x80203040},
        {"bars 1.5, clear background", 2, 1.5f, 0.3f, plot, {-8.6f, -8.9f}, -1, 0x00000000},
        {"bars 2.0, several pixels wide", 2, 2.0f, 1.0f, wide, {0.5f, 0.25f}, -1, 0xff111c21},
    };

    drawtest::Xorshift random{0x2545f4914f6cdd1dull};
    const auto next = [&random] { return random.unit(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (withMode (c.mode, c.opacity));
        // Per bin one of: anywhere from below the floor to the top, within 3 dB or within 0.6 dB
        // of the floor (columns a few pixels or under a pixel tall), or above 0 dB (cut at the
        // plot's top).
        for (std::size_t k = 0; k < renderer.analyser.liveDb.size(); ++k)
        {
            const float pick = next(), u = next();
            const float db = pick < 0.5f   ? -100.0f + 95.0f * u
                             : pick < 0.7f ? -90.0f + 3.0f * u
                             : pick < 0.9f ? -90.0f + 0.6f * u
                                           : 6.0f * u;
            renderer.analyser.liveDb[k] = db;
            renderer.analyser.peakDb[k] = std::min (-5.0f, db + 10.0f * next());
        }
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.origin);
        const auto bounds = c.area.transformedBy (toImage).getSmallestIntegerContainer().reduced (c.cut);
        const auto shifted = toImage.translated ((float)-bounds.getX(), (float)-bounds.getY());
        juce::Image viaGraphics (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false,
                                 juce::SoftwareImageType());
        viaGraphics.clear (viaGraphics.getBounds(), juce::Colour (c.background));
        auto intoPixels = viaGraphics.createCopy();
        {
            juce::Graphics g (viaGraphics);
            g.addTransform (shifted);
            renderer.paint (g, c.area);
        }
        renderer.paintInto (intoPixels, shifted, c.area);

        // Raw premultiplied words: the first differing pixel and the count.
        const juce::Image::BitmapData a (viaGraphics, juce::Image::BitmapData::readOnly),
            b (intoPixels, juce::Image::BitmapData::readOnly);
        int differing = 0;
        juce::String first;
        for (int y = 0; y < bounds.getHeight(); ++y)
        {
            const auto* rowA = reinterpret_cast<const juce::uint32*> (a.getLinePointer (y));
            const auto* rowB = reinterpret_cast<const juce::uint32*> (b.getLinePointer (y));
            for (int x = 0; x < bounds.getWidth(); ++x)
                if (rowA[x] != rowB[x] && differing++ == 0)
                    first = juce::String (x) + ", " + juce::String (y) + ": "
                            + juce::String::toHexString (rowA[x]) + " drawn, "
                            + juce::String::toHexString (rowB[x]) + " blended";
        }
        EXPECT_EQ (differing, 0) << first;
        // The case draws something: the blended image is not the background.
        EXPECT_GT (drawtest::inkBounds (intoPixels, juce::Colour (c.background)).getWidth(), 0);
    }
}

// The spectrogram blended straight into device pixels (ARGB and RGB) against the renderer's own
// drawing of its picture through the same transform: within one level per channel at every pixel,
// for both palettes, on the first frame and after the picture scrolled, its colours changed
// (opacity), it moved by a fraction of a pixel and grew taller, each of which the resampled rows
// must follow.
TEST_F (RendererFixture, SpectrogramPaintIntoFollowsScrollAndChanges)
{
    drawtest::Xorshift random{0x2545f4914f6cdd1dull};
    const auto next = [&random] { return random.unit(); };
    const auto lines = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            for (auto& db : renderer.analyser.liveDb)
                db = -100.0f + 95.0f * next();
            renderer.update (0.0f);
        }
    };
    const auto worstDifference = [&] (float scale, float originX, float height = 120.0f)
    {
        const juce::Rectangle<float> area (18.0f, 48.0f, 300.0f, height);
        const auto device = juce::AffineTransform::translation (originX, 7.0f).scaled (scale);
        const auto pixels = area.transformedBy (device).getSmallestIntegerContainer().expanded (2);
        const auto toImage = device.translated ((float)-pixels.getX(), (float)-pixels.getY());
        juce::Image viaGraphics (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), false,
                                 juce::SoftwareImageType());
        viaGraphics.clear (viaGraphics.getBounds(), juce::Colour (0xff111c21));
        auto intoPixels = viaGraphics.createCopy();
        {
            juce::Graphics g (viaGraphics);
            g.addTransform (toImage);
            renderer.paint (g, area);
        }
        // An opaque target may as well be an RGB image.
        auto intoRgb = intoPixels.convertedToFormat (juce::Image::RGB);
        renderer.paintInto (intoPixels, toImage, area);
        renderer.paintInto (intoRgb, toImage, area);
        int worst = 0;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
            {
                const auto a = viaGraphics.getPixelAt (x, y).getARGB();
                for (const auto b :
                     {intoPixels.getPixelAt (x, y).getARGB(), intoRgb.getPixelAt (x, y).getARGB()})
                    for (int shift = 0; shift < 32; shift += 8)
                        worst = std::max (
                            worst, std::abs ((int)((a >> shift) & 0xffu) - (int)((b >> shift) & 0xffu)));
            }
        return worst;
    };

    for (const int palette : {0, 1})
        for (const float scale : {0.7f, 0.9f, 1.0f, 1.5f})
        {
            SCOPED_TRACE (juce::String (palette) + " at " + juce::String (scale));
            auto s = withMode (3, 0.8f);
            s.gramPalette = palette;
            set (s);
            EXPECT_LE (worstDifference (scale, 3.0f), 1); // sizes the picture, nothing written yet
            lines (40);
            EXPECT_LE (worstDifference (scale, 3.0f), 1);
            lines (7);
            EXPECT_LE (worstDifference (scale, 3.0f), 1);
            s.opacity = 0.5f;
            s.bandColours.fill (juce::Colour (0xff3f8ff0));
            set (s);
            lines (1);
            EXPECT_LE (worstDifference (scale, 3.0f), 1);
            EXPECT_LE (worstDifference (scale, 3.37f), 1);
            // Every row written and the ring wrapped.
            lines (renderer.gramRows + 5);
            EXPECT_LE (worstDifference (scale, 3.37f), 1);
            // A taller picture of the same width starts afresh.
            EXPECT_LE (worstDifference (scale, 3.37f, 200.0f), 1);
            lines (renderer.gramRows + 5);
            EXPECT_LE (worstDifference (scale, 3.37f, 200.0f), 1);
        }
}

TEST_F (RendererFixture, PeakLineOnlyWhenShown)
{
    for (const bool peaks : {false, true})
    {
        SCOPED_TRACE (peaks);
        auto s = withMode (0, 1.0f);
        s.showPeaks = peaks;
        set (s);
        flat (-80.0f, -20.0f);
        const auto image = paint (900, 180);
        // The peak line at -20 dB runs through y = 40 (rows 39 and 40): white at 0.28 alpha.
        const auto p = juce::Colour (drawtest::pixel (image, 450, 40));
        if (peaks)
            EXPECT_GT (p.getRed(), 10);
        else
            EXPECT_EQ (p.getARGB(), black.getARGB());
    }
}

// Bars over 1000 columns at 44.1 kHz: 958 visible columns give 319 groups of three, each
// 3 colW - 1 wide; a group whose columns are all at or below -119 dB draws no bar and no tick.
TEST_F (RendererFixture, BarsGroupThreeColumnsAndSkipSilentGroups)
{
    setRate (44100.0);
    set (withMode (2, 1.0f));
    flat (-45.0f, -18.0f);

    // Silence the bins inside group 900 (columns 900 to 902).
    const double binHz = 44100.0 / 4096.0;
    const double lo = 20.0 * std::pow (1500.0, 900.0 / 1000.0), hi = 20.0 * std::pow (1500.0, 903.0 / 1000.0);
    for (auto k = (std::size_t)std::ceil (lo / binHz); k <= (std::size_t)std::floor (hi / binHz); ++k)
        renderer.analyser.liveDb[k] = -119.5f;

    constexpr int h = 180;
    const auto image = paint (1000, h);
    int groups = 0;
    for (int j = 0; j + 3 <= 1000; j += 3)
        if (drawtest::pixel (image, j + 1, h - 2) != black.getARGB())
            ++groups;
    EXPECT_EQ (groups, 319 - 1);
    EXPECT_PIXEL (image, 901, h - 2, black.getARGB(), 0) << "silent group";
    EXPECT_PIXEL (image, 901, (int)yOf (-18.0f, 0, h) - 1, black.getARGB(), 0) << "no tick over it";
    EXPECT_PIXEL (image, 2, h - 2, black.getARGB(), 0) << "1 px gap after each bar";

    // Group 300: band colour of 20 x 1500^(301.5 / 1000) at the bar's top, its brightened form
    // in the peak tick one pixel above the -18 dB line.
    const auto c = renderer.bandColourAt (20.0f * std::pow (1500.0f, 301.5f / 1000.0f));
    const int top = (int)std::ceil (yOf (-45.0f, 0, h));
    EXPECT_PIXEL (image, 301, top, c.getARGB(), 4);
    auto bright = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (1.0f / 1.6f) * (255.0f - v)); };
    const juce::Colour tick (bright (c.getRed()), bright (c.getGreen()), bright (c.getBlue()));
    EXPECT_PIXEL (image, 301, (int)yOf (-18.0f, 0, h) - 1, tick.getARGB(), 4);
}

// Spectrogram 800 x 300: ten steps fill rows 0 to 9 (newest on top) at the opacity's alpha,
// the rest stays transparent; a change of height erases it.
TEST_F (RendererFixture, SpectrogramScrollsNewestOnTopAndResets)
{
    set (withMode (3, 0.8f));
    const auto clear = juce::Colours::transparentBlack;
    paint (800, 300, clear);
    EXPECT_EQ (renderer.gramWidth, 800);
    EXPECT_EQ (renderer.gramRows, 300);

    for (int step = 0; step < 10; ++step)
    {
        flat (-90.0f + 8.0f * (float)step, -10.0f); // levels 0, 25.5 .. 229.5
        renderer.update (0.0f);
    }
    auto image = paint (800, 300, clear);
    const auto a = (juce::uint8)std::lround (0.8 * 255);
    for (int r = 0; r < 12; ++r)
    {
        SCOPED_TRACE (r);
        EXPECT_EQ (juce::Colour (drawtest::pixel (image, 400, r)).getAlpha(), r < 10 ? a : 0);
    }
    EXPECT_EQ (juce::Colour (drawtest::pixel (image, 400, 299)).getAlpha(), 0);

    // Opaque check of the heat map: row 0 holds the newest line, -18 dB = level 229.5 -> 230.
    auto s = withMode (3, 1.0f);
    set (s);
    image = paint (800, 300, clear);
    const auto newest = mirrak::spectrum::heatColour ((std::uint8_t)std::lround ((-18.0 + 90.0) * 3.1875));
    const auto oldest = mirrak::spectrum::heatColour (0);
    EXPECT_PIXEL (image, 400, 0, newest, 0);
    EXPECT_PIXEL (image, 400, 9, oldest, 0);

    paint (800, 301, clear);
    EXPECT_EQ (renderer.gramFilled, 0);
    image = paint (800, 301, clear);
    EXPECT_TRUE (drawtest::inkBounds (image, clear).isEmpty());
}

// Band palette: level 255 turns ff3f8ff0 60 % of the way to white (b2d2f9); level 0 is black.
TEST_F (RendererFixture, SpectrogramBandPalette)
{
    auto s = withMode (3, 1.0f);
    s.gramPalette = 1;
    s.bandColours.fill (juce::Colour (0xff3f8ff0));
    set (s);
    paint (200, 50);
    flat (-120.0f, -120.0f);
    renderer.update (0.0f);
    flat (0.0f, 0.0f);
    renderer.update (0.0f);
    const auto image = paint (200, 50, juce::Colours::transparentBlack);
    EXPECT_PIXEL (image, 100, 0, 0xffb2d2f9u, 0);
    EXPECT_PIXEL (image, 100, 1, 0xff000000u, 0);
}

// Bad "spectrum" texts: whatever they hold, every field is in range and after updates and paints
// in every mode no trace, column or path holds a NaN and no framework assertion fires.
TEST_F (RendererFixture, BadSettingsTextsDrawSafely)
{
    const char* texts[] = {
        "",
        "1,3,multi",
        "nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan",
        "1,3,multi,1,inf,inf,inf,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff,0,"
        "0",
        "1,3,bars,1,-inf,-inf,-inf,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff",
        "1,99999999999999999999,gram,1,nan,nan,nan,1,,,,,,,,,4294967296,4294967296",
        "1,-4294967297,gram,0,1e999,-1e999,1e-999,1,xyz,#,g,h,i,j,k,l,-99,-99",
        ",,,,,,,,,,,,,,,,,",
    };
    drawtest::AssertionCounter assertions;
    for (const char* text : texts)
    {
        SCOPED_TRACE (text);
        auto s = mirrak::juce_adapter::parseSpectrumSettings (text);
        EXPECT_TRUE (s.fftSizeIndex >= 0 && s.fftSizeIndex <= 5);
        EXPECT_TRUE (s.mode >= 0 && s.mode <= 3);
        EXPECT_TRUE (s.tilt >= -6.0f && s.tilt <= 9.0f);
        EXPECT_TRUE (s.fall >= 2.0f && s.fall <= 200.0f);
        EXPECT_TRUE (s.opacity >= 0.1f && s.opacity <= 1.0f);
        EXPECT_TRUE (s.smoothing >= 0 && s.smoothing <= 48);
        EXPECT_TRUE (s.gramPalette == 0 || s.gramPalette == 1);

        s.enabled = true;
        for (const int mode : {0, 1, 2, 3})
        {
            s.mode = mode;
            set (s);
            paint (400, 120);
            pushSine (1000.0, 4096);
            renderer.update (1.0f / 30.0f);
            paint (400, 120);
            auto finite = [] (const std::vector<float>& v)
            { return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); }); };
            EXPECT_TRUE (finite (renderer.analyser.liveDb) && finite (renderer.analyser.peakDb));
            EXPECT_TRUE (finite (renderer.columns) && finite (renderer.peakColumns));
            for (const auto* path : {&renderer.linePath, &renderer.fillPath, &renderer.peakPath})
            {
                const auto b = path->getBounds();
                EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getBottom())
                             && std::isfinite (b.getRight()));
            }
        }
    }
    EXPECT_EQ (assertions.count(), 0) << assertions.first();
}

// Contact sheet for eyes: every mode with a few tones and noise, written as PNG.
TEST_F (RendererFixture, ContactSheet)
{
    const int w = 1180, h = 260;
    juce::Image sheet (juce::Image::ARGB, w, h * 5, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff10171b));
    const int modes[] = {0, 1, 2, 3, 3};
    for (int row = 0; row < 5; ++row)
    {
        auto s = withMode (modes[row], 0.85f);
        s.gramPalette = row == 4 ? 1 : 0;
        s.smoothing = row == 1 ? 6 : 0;
        set (s);
        const juce::Rectangle<float> area (0.0f, (float)(row * h), (float)w, (float)h - 4.0f);
        renderer.paint (g, area);
        std::uint32_t seed = 1;
        for (int step = 0; step < 120; ++step)
        {
            std::vector<float> block (512);
            const auto base = output->getWritten();
            for (int i = 0; i < 512; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const double t = (double)(base + (std::uint64_t)i) / rate;
                const double sweep = 200.0 * std::pow (2.0, 6.0 * step / 120.0);
                block[(std::size_t)i] = (float)(0.5 * std::sin (2 * std::numbers::pi * sweep * t)
                                                + 0.1 * std::sin (2 * std::numbers::pi * 60.0 * t)
                                                + 0.002 * ((double)(seed >> 8) / 8388608.0 - 1.0));
            }
            const float* ptr = block.data();
            output->push (&ptr, 1, 512);
            renderer.update (1.0f / 30.0f);
        }
        renderer.paint (g, area);
    }
    const auto file = drawtest::writePng (sheet, "spectrum_modes.png");
    EXPECT_TRUE (file.existsAsFile());
}

} // namespace spectrum_renderer_test
