#include "mirrak/spectrum/SpectrumColumns.h"
#include "mirrak/spectrum/Analyser.h"
#include "mirrak/spectrum/HeatColour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace mirrak::spectrum;

// 48 kHz and N = 512: bins are 93.75 Hz apart. With a rising trace (bin k at -100 + k / 4 dB),
// columns below the first bin centre interpolate between bins 0 and 1 at their centre, columns
// holding bin centres take the highest one (bin 0 never), and columns from Nyquist up are -120.
TEST (SpectrumColumns, ReduceInterpolatesTakesMaximaAndStopsAtNyquist)
{
    Analyser a;
    a.configure (512, 48000.0);
    std::vector<float> trace (257);
    for (int k = 0; k <= 256; ++k)
        trace[(std::size_t)k] = -100.0f + 0.25f * (float)k;

    constexpr int n = 512;
    std::vector<float> cols (n);
    reduceColumns (a, trace.data(), cols.data(), n, 20.0f, 30000.0f);

    const double binHz = 93.75;
    int interpolated = 0, silent = 0;
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE (i);
        const double lo = 20.0 * std::pow (1500.0, (double)i / n);
        const double hi = 20.0 * std::pow (1500.0, (double)(i + 1) / n);
        if (lo >= 24000.0)
        {
            EXPECT_EQ (cols[(std::size_t)i], -120.0f);
            ++silent;
        }
        else if (hi < binHz)
        {
            const double pos = (lo + hi) / 2.0 / binHz;
            EXPECT_NEAR (cols[(std::size_t)i], -100.0 + 0.25 * pos, 1e-4);
            ++interpolated;
        }
        else if (std::floor (std::min (hi, 24000.0) / binHz) >= std::ceil (lo / binHz))
        {
            const double top = std::min (std::floor (std::min (hi, 24000.0) / binHz), 256.0);
            EXPECT_NEAR (cols[(std::size_t)i], -100.0 + 0.25 * top, 1e-4);
        }
    }
    // 20 Hz to 93.75 Hz is log(4.6875) / log(1500) of 512 columns; 24 kHz up the last 16.
    EXPECT_EQ (interpolated, (int)std::floor (n * std::log (93.75 / 20.0) / std::log (1500.0)));
    EXPECT_EQ (silent, n - (int)std::ceil (n * std::log (1200.0) / std::log (1500.0)));
}

struct SmoothFixture : ::testing::Test
{
    static constexpr int n = 512;
    const float octaves = (float)std::log2 (1500.0);
    std::vector<float> source = std::vector<float> (n, -120.0f), out = std::vector<float> (n);
    std::vector<float> scratch = std::vector<float> (n);
    std::vector<double> prefix = std::vector<double> (n + 1);

    void smooth (int fraction)
    {
        smoothColumns (source.data(), out.data(), n, octaves, fraction, scratch.data(), prefix.data());
    }
};

// Fraction 3 over 512 columns of log2 (1500) octaves: w = round (8.09) = 8, half = 4, so each
// pass averages 9 columns. A 0 dB impulse: 1/9 of its power at the centre after two passes,
// 8/81 one column away, 1/81 eight away and nothing nine away.
TEST_F (SmoothFixture, ImpulseSpreadsTriangularly)
{
    source[256] = 0.0f;
    smooth (3);
    EXPECT_NEAR (out[256], 10.0 * std::log10 (1.0 / 9.0), 1e-4);  // -9.5424
    EXPECT_NEAR (out[255], 10.0 * std::log10 (8.0 / 81.0), 1e-4); // -10.0540
    EXPECT_NEAR (out[257], 10.0 * std::log10 (8.0 / 81.0), 1e-4);
    EXPECT_NEAR (out[248], 10.0 * std::log10 (1.0 / 81.0), 1e-4);
    EXPECT_NEAR (out[264], 10.0 * std::log10 (1.0 / 81.0), 1e-4);
    // Outside the reach only the -120 dB background is left (prefix-sum rounding aside).
    EXPECT_NEAR (out[247], -120.0f, 1e-3);
    EXPECT_NEAR (out[265], -120.0f, 1e-3);
}

TEST_F (SmoothFixture, FineFractionsAndNonPositiveFractionsCopy)
{
    for (int i = 0; i < n; ++i)
        source[(std::size_t)i] = (float)((i * 37) % 90) - 100.0f;
    for (const int fraction : {48, 0, -3})
    {
        SCOPED_TRACE (fraction);
        smooth (fraction); // 48: w = round (0.505) = 1
        EXPECT_EQ (out, source);
    }
}

TEST_F (SmoothFixture, ConstantStaysConstantUpToTheEnds)
{
    std::fill (source.begin(), source.end(), -37.5f);
    smooth (3);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (out[(std::size_t)i], -37.5f, 1e-4) << i;
}

TEST (HeatColour, StopsAndSegments)
{
    struct Case
    {
        int level;
        std::uint32_t argb;
    };
    // 46 / 255 = 0.1804 lies just past stop 1 (0.18): t = 0.0018 from 0a145a towards 8c1496.
    // 102 / 255 = 0.4 is stop 2 exactly; 153 / 255 = 0.6: t = 0.2 / 0.22 from 8c1496 to f55a1e.
    const Case cases[] = {
        {0, 0xff000000u},
        {46, 0xff0a145au},
        {102, 0xff8c1496u},
        {153, 0xff000000u | ((std::uint32_t)std::lround (140 + 105 * (0.6 - 0.4) / 0.22) << 16)
                  | ((std::uint32_t)std::lround (20 + 70 * (0.6 - 0.4) / 0.22) << 8)
                  | (std::uint32_t)std::lround (150 - 120 * (0.6 - 0.4) / 0.22)},
        {255, 0xffffffebu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        EXPECT_EQ (heatColour ((std::uint8_t)c.level), c.argb);
    }
}
