// Faceplate panels and key caps, probed at pixel centres chosen clear of antialiased edges.
// Expected colours are composed in the test from the documented layers.

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/Panels.h"

#include <cmath>
#include <cstdint>

namespace panels_test
{

namespace
{
using drawtest::over;
using mirrak::juce_adapter::drawKey;
using mirrak::juce_adapter::drawPanel;

juce::Image panel (juce::Rectangle<float> area, int w, int h, juce::uint32 top, juce::uint32 bottom,
                   int finish, juce::uint32 background = 0xff202830)
{
    return drawtest::render (w, h, juce::Colour (background), [&] (juce::Graphics& g)
                             { drawPanel (g, area, juce::Colour (top), juce::Colour (bottom), finish); });
}

// The framework's brighter and darker, per channel with truncation, alpha kept.
juce::uint32 brighter (juce::uint32 c, float a)
{
    juce::uint32 out = c & 0xff000000u;
    for (int s = 0; s < 24; s += 8)
        out |=
            static_cast<juce::uint32> (255.0f - (255.0f - static_cast<float> ((c >> s) & 0xff)) / (1.0f + a))
            << s;
    return out;
}

juce::uint32 darker (juce::uint32 c, float a)
{
    juce::uint32 out = c & 0xff000000u;
    for (int s = 0; s < 24; s += 8)
        out |= static_cast<juce::uint32> (static_cast<float> ((c >> s) & 0xff) / (1.0f + a)) << s;
    return out;
}

juce::uint32 mix (juce::uint32 a, juce::uint32 b, double t)
{
    juce::uint32 out = 0xff000000u;
    for (int s = 0; s < 24; s += 8)
    {
        const double ca = (a >> s) & 0xff, cb = (b >> s) & 0xff;
        out |= static_cast<juce::uint32> (std::lround (ca + (cb - ca) * t)) << s;
    }
    return out;
}
} // namespace

TEST (Panel, LayersShadowBevelAndOutlineSitWhereTheGeometryPutsThem)
{
    // Half-pixel position: the 1-px outline then covers rows/columns 10 and 110 (and 70) exactly,
    // and the bevel rows trunc (y + 0.5) = 11 and trunc (y + h - 1) = 69 are whole pixels.
    constexpr juce::uint32 bg = 0xff202830, body = 0xff6a7078;
    const auto image = panel ({10.5f, 10.5f, 100.0f, 60.0f}, 130, 90, body, body, 0, bg);
    EXPECT_PIXEL (image, 50, 40, body, 1);
    EXPECT_PIXEL (image, 50, 11, over (body, 0x40ffffff), 2);
    EXPECT_PIXEL (image, 11, 40, over (body, 0x25ffffff), 2);
    EXPECT_PIXEL (image, 50, 69, over (body, 0x80000000), 2);
    EXPECT_PIXEL (image, 109, 40, over (body, 0x60000000), 2);
    EXPECT_PIXEL (image, 50, 10, 0xff0c0f11, 2);
    EXPECT_PIXEL (image, 10, 40, 0xff0c0f11, 2);
    EXPECT_PIXEL (image, 50, 70, 0xff0c0f11, 2);
    // Shadow: 1 px right, 2.5 px down, so rows 71 and 72 below the outline are shadow only.
    EXPECT_PIXEL (image, 50, 72, over (bg, 0x66000000), 2);
    EXPECT_PIXEL (image, 50, 74, bg, 0);
    EXPECT_PIXEL (image, 5, 40, bg, 0);
}

TEST (Panel, BodyIsAVerticalGradientFromTopToBottom)
{
    const auto image = panel ({10.5f, 10.5f, 100.0f, 60.0f}, 130, 90, 0xff000000, 0xffffffff, 0);
    for (int row : {20, 40, 60})
    {
        SCOPED_TRACE (row);
        const double t = (row + 0.5 - 10.5) / 60.0;
        EXPECT_PIXEL (image, 50, row, mix (0xff000000, 0xffffffff, t), 3);
        EXPECT_PIXEL (image, 90, row, mix (0xff000000, 0xffffffff, t), 3);
    }
}

TEST (Panel, BrushedStreaksFollowTheRowHash)
{
    // Panel at y = 3: the streaks depend on the absolute row number r, through k = r x 0x9E3779B1.
    constexpr juce::uint32 body = 0xff808080;
    const juce::Rectangle<float> area (0.0f, 3.0f, 80.0f, 40.0f);
    const auto plain = panel (area, 90, 50, body, body, 0);
    const auto brushed = panel (area, 90, 50, body, body, 1);
    int streaked = 0;
    for (int r = 4; r <= 41; ++r) // rows clear of bevel and outline
    {
        const std::uint32_t k = static_cast<std::uint32_t> (r) * 2654435761u;
        const juce::uint32 shade = (k & 128u) != 0 ? 0x0dffffffu : 0x0d000000u;
        const int left = static_cast<int> (k % 9u);
        const int right = 80 - static_cast<int> ((k >> 5) % 13u);
        for (int c = 3; c <= 76; ++c)
        {
            const auto base = drawtest::pixel (plain, c, r);
            const bool inside = c >= left && c + 1 <= right;
            streaked += inside ? 1 : 0;
            ASSERT_TRUE (drawtest::pixelIs (brushed, c, r, inside ? over (base, shade) : base, 1))
                << "row " << r << " column " << c;
        }
    }
    EXPECT_GT (streaked, 38 * 60);
}

TEST (Panel, FinishesBelowOneDrawNoTextureAndFiveAndAboveSevenDrawTheGrid)
{
    const juce::Rectangle<float> area (5.5f, 5.5f, 120.0f, 90.0f);
    const auto draw = [&] (int finish) { return panel (area, 140, 110, 0xff4a5560, 0xff262c33, finish); };
    const auto none = draw (0);
    EXPECT_EQ (drawtest::maxDifference (draw (-1), none), 0);
    EXPECT_EQ (drawtest::maxDifference (draw (INT_MIN), none), 0);
    const auto gridImage = draw (5);
    EXPECT_EQ (drawtest::maxDifference (draw (8), gridImage), 0);
    EXPECT_EQ (drawtest::maxDifference (draw (100), gridImage), 0);
    EXPECT_EQ (drawtest::maxDifference (draw (INT_MAX), gridImage), 0);

    std::vector<juce::Image> finishes;
    for (int f = 1; f <= 7; ++f)
        finishes.push_back (draw (f));
    for (size_t i = 0; i < finishes.size(); ++i)
    {
        SCOPED_TRACE (i + 1);
        EXPECT_GT (drawtest::maxDifference (finishes[i], none), 4);
        for (size_t j = i + 1; j < finishes.size(); ++j)
            EXPECT_GT (drawtest::maxDifference (finishes[i], finishes[j]), 4) << "finish " << j + 1;
    }
}

TEST (Panel, FinishTexturesAtProbePoints)
{
    constexpr juce::uint32 body = 0xff505a64;
    const juce::Rectangle<float> area (0.0f, 0.0f, 80.0f, 60.0f);

    // Grid: 14-px lines; where two cross the faint white is laid twice.
    const auto gridImage = panel (area, 90, 70, body, body, 5);
    EXPECT_PIXEL (gridImage, 14, 30, over (body, 0x12ffffff), 1);
    EXPECT_PIXEL (gridImage, 40, 28, over (body, 0x12ffffff), 1);
    EXPECT_PIXEL (gridImage, 28, 42, over (over (body, 0x12ffffff), 0x12ffffff), 2);
    EXPECT_PIXEL (gridImage, 13, 30, body, 1);

    // Scan lines every third row from the top, under a sheen fading from 0x14 white to 0 at 60 px.
    const auto scan = panel (area, 90, 70, body, body, 3);
    const auto sheen = [] (int row)
    {
        const auto a = static_cast<juce::uint32> (std::lround (0x14 * (1.0 - (row + 0.5) / 60.0)));
        return (a << 24) | 0x00ffffffu;
    };
    EXPECT_PIXEL (scan, 40, 30, over (over (body, 0x1c000000), sheen (30)), 2);
    EXPECT_PIXEL (scan, 40, 31, over (body, sheen (31)), 2);

    // Hazard stripes: in the bottom band (rows 53 to 59) stripe i spans x = s + 6f .. s + 6 + 6f at
    // height fraction f above y + h - 1, s = -8 + 12 i; the top band is dimmed.
    const auto hazard = panel (area, 90, 70, body, body, 4);
    const double f = (59.0 - 55.5) / 6.0;
    EXPECT_PIXEL_AT (hazard, static_cast<float> (4.0 + 6.0 * f + 3.0), 55.5f, 0xffe8c820, 2);
    EXPECT_PIXEL (hazard, 3, 55, body, 2);
    EXPECT_PIXEL_AT (hazard, static_cast<float> (4.0 + 6.0 * (1.0 - f) + 3.0), 4.5f,
                     over (0xffe8c820, 0x55000000), 2);

    // Neon edge: the magenta accent, 2 px wide, over (2, 2)-(22, 2).
    const auto neon = panel (area, 90, 70, body, body, 6);
    EXPECT_PIXEL (neon, 12, 1, 0xffff4fd8, 2);
    EXPECT_PIXEL (neon, 12, 2, 0xffff4fd8, 2);
    EXPECT_PIXEL (neon, 67, 58, 0xffff4fd8, 2);
}

TEST (Key, LitCapSitsTwoPixelsLowerWithoutShadowInAnUnmovedWell)
{
    constexpr juce::uint32 bg = 0xff303840, well = 0xff060809, colour = 0xff3a6ea5;
    const juce::Rectangle<float> area (20.5f, 20.5f, 40.0f, 20.0f);
    const auto draw = [&] (bool lit)
    {
        return drawtest::render (80, 60, juce::Colour (bg),
                                 [&] (juce::Graphics& g) { drawKey (g, area, juce::Colour (colour), lit); });
    };
    // Face: linear gradient from the cap's top-left to its bottom-right corner.
    const auto face = [&] (bool lit, int px, int py)
    {
        const double cx = 20.5, cy = lit ? 22.5 : 20.5, w = 40.0, h = 20.0;
        const double t = ((px + 0.5 - cx) * w + (py + 0.5 - cy) * h) / (w * w + h * h);
        return lit ? mix (brighter (colour, 0.05f), darker (colour, 0.45f), t)
                   : mix (brighter (colour, 0.28f), darker (colour, 0.22f), t);
    };

    const auto unlit = draw (false);
    EXPECT_PIXEL (unlit, 40, 30, face (false, 40, 30), 3);
    EXPECT_PIXEL (unlit, 40, 21, over (face (false, 40, 21), 0x77ffffff), 3);
    EXPECT_PIXEL (unlit, 40, 39, over (face (false, 40, 39), 0x55000000), 3);
    EXPECT_PIXEL (unlit, 40, 41, over (well, 0x99000000), 2); // shadow 2.5 px down

    const auto lit = draw (true);
    EXPECT_PIXEL (lit, 40, 21, well, 2); // no shadow, cap moved down
    EXPECT_PIXEL (lit, 40, 23, over (face (true, 40, 23), 0x77ffffff), 3);
    EXPECT_PIXEL (lit, 40, 32, face (true, 40, 32), 3);
    EXPECT_PIXEL (lit, 40, 41, over (face (true, 40, 41), 0x55000000), 3);

    for (const auto* image : {&unlit, &lit})
    {
        EXPECT_PIXEL (*image, 19, 30, well, 1);
        EXPECT_PIXEL (*image, 40, 19, well, 1);
        EXPECT_PIXEL (*image, 40, 16, bg, 0);
        // The well reaches 2.5 px beyond the area on every side, plus its 0.35-px rim.
        EXPECT_EQ (drawtest::inkBounds (*image, juce::Colour (bg)), juce::Rectangle<int> (17, 17, 47, 27));
    }
}

} // namespace panels_test
