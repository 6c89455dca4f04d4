// Slot fader: slot and cap sizes probed at edges computed from the geometry, over a transparent
// background where a pixel's alpha is the covered share of each layer composited in order.
#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/meters/SlotFader.h"

#include <cmath>

namespace slot_fader_test
{

using mirrak::juce_adapter::meters::drawSlotFader;
using mirrak::juce_adapter::meters::FaderCap;

namespace
{
const juce::Colour transparent (0x00000000);

juce::Image draw (juce::Rectangle<float> bounds, float value, FaderCap cap,
                  juce::Colour colour = juce::Colour (0xffdde1d5), int w = 220, int h = 44)
{
    return drawtest::render (w, h, transparent,
                             [&] (juce::Graphics& g) { drawSlotFader (g, bounds, value, cap, colour); });
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return (int)(drawtest::pixel (image, x, y) >> 24);
}

// Alpha after compositing layers of (alpha, coverage) in drawing order.
int over (std::initializer_list<std::pair<double, double>> layers)
{
    double a = 0.0;
    for (auto [alpha, coverage] : layers)
        a = alpha * coverage + a * (1.0 - alpha * coverage);
    return (int)std::lround (255.0 * a);
}
} // namespace

TEST (SlotFader, SlotIsFortyTwoHundredthsOfTheHeightUpToTwelve)
{
    // Height 20: s = 8.4, slot rows 5.8 to 14.2, outline 1 wide on the edge. Column 60 is clear of
    // ticks (every 25) and of the cap at value 1.
    const auto small = draw ({0, 0, 200, 20}, 1.0f, FaderCap::Console);
    EXPECT_EQ (alphaAt (small, 60, 4), 0);
    EXPECT_NEAR (alphaAt (small, 60, 5), over ({{1.0, 0.2}, {1.0, 0.7}}), 4);
    EXPECT_EQ (alphaAt (small, 60, 10), 255);
    EXPECT_PIXEL (small, 60, 10, 0xff030405, 1);
    EXPECT_NEAR (alphaAt (small, 60, 14), over ({{1.0, 0.2}, {1.0, 0.7}}), 4);
    EXPECT_EQ (alphaAt (small, 60, 15), 0);

    // Height 40: 0.42 x 40 = 16.8, held at 12: rows 14 to 26, outline half outside.
    const auto large = draw ({0, 0, 200, 40}, 1.0f, FaderCap::Console);
    EXPECT_EQ (alphaAt (large, 60, 12), 0);
    EXPECT_NEAR (alphaAt (large, 60, 13), over ({{1.0, 0.5}}), 4);
    EXPECT_EQ (alphaAt (large, 60, 14), 255);
    EXPECT_NEAR (alphaAt (large, 60, 26), over ({{1.0, 0.5}}), 4);
    EXPECT_EQ (alphaAt (large, 60, 27), 0);
}

TEST (SlotFader, TicksUnderTheSlot)
{
    // Height 40: slot bottom 26; ticks from 27.5 to 31 (ends and middle) or 29, at x + w i / 8.
    const auto image = draw ({0.5f, 0, 200, 40}, 1.0f, FaderCap::Console);
    for (int i = 0; i <= 7; ++i)
    {
        const int column = (int)(0.5f + 25.0f * (float)i); // 0.9 wide around x + 25 i + 0.5
        SCOPED_TRACE (i);
        EXPECT_GT (alphaAt (image, column, 28), 0x60);
        if (i % 4 == 0)
        {
            EXPECT_GT (alphaAt (image, column, 30), 0x60);
        }
        else
        {
            EXPECT_EQ (alphaAt (image, column, 30), 0);
        }
        EXPECT_EQ (alphaAt (image, column + 5, 28), 0);
    }
}

TEST (SlotFader, ConsoleCapIsOneAndAHalfByTwoPointTwoSlots)
{
    // Height 20, value 0.5 in (0, 0, 200, 20): cap 12.6 x 18.48 centred on (100, 10), so x 93.7 to
    // 106.3 and y 0.76 to 19.24; shadow moved by (1, 2); outline 0.8 wide at alpha 0x55.
    const auto image = draw ({0, 0, 200, 20}, 0.5f, FaderCap::Console, juce::Colour (0xffdde1d5), 220, 24);
    const double outline = 0x55 / 255.0, shadow = 0x77 / 255.0;
    EXPECT_NEAR (alphaAt (image, 97, 0), over ({{1.0, 0.24}, {outline, 0.64}}), 4);
    EXPECT_NEAR (alphaAt (image, 97, 19), over ({{shadow, 1.0}, {1.0, 0.24}, {outline, 0.64}}), 4);
    EXPECT_NEAR (alphaAt (image, 97, 21), over ({{shadow, 0.24}}), 4);
    EXPECT_EQ (alphaAt (image, 97, 22), 0);
    EXPECT_NEAR (alphaAt (image, 93, 3), over ({{1.0, 0.3}, {outline, 0.7}}), 4);
    EXPECT_EQ (alphaAt (image, 92, 3), 0);
    // The centre line runs from 2.76 to 17.24 at x 100, 1.4 wide, over the cap body.
    const auto centreLine = juce::Colour (drawtest::pixel (image, 100, 10));
    const auto beside = juce::Colour (drawtest::pixel (image, 97, 10));
    EXPECT_GT (centreLine.getBrightness(), beside.getBrightness());
}

TEST (SlotFader, OvalCapIsAPillWithAHighlightRow)
{
    // Height 20, value 0.5: cap 17.64 x 8.82 centred on (100, 10): x 91.18 to 108.82, y 5.59 to
    // 14.41. Grey 0xff808080 makes the body run from brighter (0.3) = 157 at the top edge to
    // darker (0.35) = 94 at the bottom edge. The highlight (alpha 0x55 white) lies on row
    // int (5.59 + 1.5) = 7, from 91.18 + 3.528 to 108.82 - 3.528.
    const auto image = draw ({0, 0, 200, 20}, 0.5f, FaderCap::Oval, juce::Colour (0xff808080));
    const auto body = [] (double y) { return 157.0 + (94.0 - 157.0) * (y - 5.59) / 8.82; };
    const auto lit = [] (double base, double coverage)
    { return base + (255.0 - base) * (0x55 / 255.0) * coverage; };

    const auto red = [&] (int x, int y) { return juce::Colour (drawtest::pixel (image, x, y)).getRed(); };
    EXPECT_NEAR (red (100, 7), lit (body (7.5), 1.0), 4);
    EXPECT_NEAR (red (95, 7), lit (body (7.5), 1.0), 4);
    EXPECT_NEAR (red (93, 7), body (7.5), 4) << "left of the highlight, inside the pill";
    EXPECT_NEAR (red (105, 7), lit (body (7.5), 108.82 - 3.528 - 105.0), 4) << "the highlight ends at 105.29";
    EXPECT_NEAR (red (100, 8), body (8.5), 4) << "one row only";
    EXPECT_NEAR (red (100, 12), body (12.5), 4);
}

TEST (SlotFader, ValueIsClampedAndEveryNonZeroCapIsTheConsoleCap)
{
    for (auto cap : {FaderCap::Oval, FaderCap::Console})
    {
        EXPECT_EQ (drawtest::maxDifference (draw ({10, 10, 182, 15}, -0.3f, cap),
                                            draw ({10, 10, 182, 15}, 0.0f, cap)),
                   0);
        EXPECT_EQ (drawtest::maxDifference (draw ({10, 10, 182, 15}, 1.7f, cap),
                                            draw ({10, 10, 182, 15}, 1.0f, cap)),
                   0);
        EXPECT_EQ (drawtest::maxDifference (draw ({10, 10, 182, 15}, std::nanf (""), cap),
                                            draw ({10, 10, 182, 15}, 0.0f, cap)),
                   0);
    }
    const auto console = draw ({10, 10, 182, 15}, 0.3f, FaderCap::Console);
    EXPECT_GT (drawtest::maxDifference (console, draw ({10, 10, 182, 15}, 0.3f, FaderCap::Oval)), 0);
    for (int cap : {2, -1, 7})
        EXPECT_EQ (drawtest::maxDifference (console, draw ({10, 10, 182, 15}, 0.3f, (FaderCap)cap)), 0)
            << cap;
}

TEST (SlotFader, ZeroHeightAndStateRestored)
{
    drawtest::AssertionCounter assertions;
    for (auto cap : {FaderCap::Oval, FaderCap::Console})
    {
        const auto image = draw ({10, 20, 182, 0}, 0.5f, cap);
        // Nothing reaches above the slot line but the zero-size shapes' strokes.
        EXPECT_LE (drawtest::inkBounds (image, transparent).getY(), 20);
        EXPECT_TRUE (drawtest::leavesStateRestored (
            220, 44, [&] (juce::Graphics& g)
            { drawSlotFader (g, {10, 10, 182, 15}, 0.5f, cap, juce::Colours::white); }));
    }
    EXPECT_EQ (assertions.count(), 0) << assertions.first();
}

} // namespace slot_fader_test
