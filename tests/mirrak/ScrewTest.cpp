// Panel screw, drawn at 4x so its sub-pixel rings are whole pixels wide.
#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/Screw.h"

#include <cmath>

TEST (Screw, RingHeadAndSlot)
{
    const juce::Colour background (0xff404040);
    constexpr float scale = 4.0f;
    const auto image = drawtest::render (80, 80, background,
                                         [] (juce::Graphics& g)
                                         {
                                             g.addTransform (juce::AffineTransform::scale (scale));
                                             mirrak::juce_adapter::drawScrew (g, 10.0f, 10.0f);
                                         });
    // Pixel (px, py) has its centre at ((px + 0.5) / 4 - 10, (py + 0.5) / 4 - 10) relative to the screw.
    const auto rel = [] (int p) { return ((float)p + 0.5f) / scale - 10.0f; };

    // Ring fill between the head outline (to 4.55) and the ring outline (from 5.1): radius 4.875.
    EXPECT_PIXEL (image, 40, 20, 0xff090c0e, 2);
    EXPECT_PIXEL (image, 59, 40, 0xff090c0e, 2);
    // Outside the ring outline (to 5.8).
    EXPECT_PIXEL (image, 40, 15, background.getARGB(), 0);
    EXPECT_PIXEL (image, 65, 40, background.getARGB(), 0);

    // Head: the gradient from ff9aa4a8 at (-2.5, -2.5) to ff22272a at (2.5, 2.5), away from the slot.
    {
        const float dx = rel (34), dy = rel (28);
        const float t = ((dx + 2.5f) * 5.0f + (dy + 2.5f) * 5.0f) / 50.0f;
        const auto expected = juce::Colour (0xff9aa4a8).interpolatedWith (juce::Colour (0xff22272a), t);
        EXPECT_PIXEL (image, 34, 28, expected.getARGB(), 3);
    }

    // Slot: 1.4 wide through the centre along (2, -1).
    EXPECT_PIXEL (image, 40, 40, 0xff080b0c, 2);
    // Highlight 0.7 wide along the line through (0, -0.7), over the slot: 44ffffff on ff080b0c.
    const auto highlight = juce::Colour (0xff080b0c).interpolatedWith (juce::Colours::white, 0x44 / 255.0f);
    EXPECT_PIXEL (image, 40, 37, highlight.getARGB(), 3);
}

TEST (Screw, LeavesClipAndTransformAlone)
{
    EXPECT_TRUE (drawtest::leavesStateRestored (20, 20, [] (juce::Graphics& g)
                                                { mirrak::juce_adapter::drawScrew (g, 10, 10); }));
}
