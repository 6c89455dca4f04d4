// The harness itself and the JUCE-version adapter, checked against hand-made images.

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <cmath>
#include <limits>

TEST (DrawingHarness, ProbesAndBoundsFollowTheGeometry)
{
    const auto image = drawtest::render (20, 10, juce::Colour (0xff000000),
                                         [] (juce::Graphics& g)
                                         {
                                             g.setColour (juce::Colour (0xffff8000));
                                             g.fillRect (3, 2, 4, 5);
                                         });
    EXPECT_PIXEL (image, 3, 2, 0xffff8000, 0);
    EXPECT_PIXEL (image, 6, 6, 0xffff8000, 0);
    EXPECT_PIXEL (image, 7, 6, 0xff000000, 0);
    EXPECT_PIXEL_AT (image, 6.9f, 6.9f, 0xffff8000, 0);
    EXPECT_FALSE (drawtest::pixelIs (image, 2, 2, 0xffff8000, 2));
    EXPECT_FALSE (drawtest::pixelIs (image, 25, 2, 0xffff8000, 2));
    EXPECT_EQ (drawtest::inkBounds (image, juce::Colour (0xff000000)), juce::Rectangle<int> (3, 2, 4, 5));
}

TEST (DrawingHarness, DetectsALeftoverTransformClipOrLayer)
{
    EXPECT_TRUE (drawtest::leavesStateRestored (8, 8,
                                                [] (juce::Graphics& g)
                                                {
                                                    juce::Graphics::ScopedSaveState saved (g);
                                                    g.addTransform (
                                                        juce::AffineTransform::translation (2.0f, 1.0f));
                                                    g.reduceClipRegion (0, 0, 3, 3);
                                                    g.beginTransparencyLayer (0.5f);
                                                    g.fillAll (juce::Colours::red);
                                                    g.endTransparencyLayer();
                                                }));
    EXPECT_FALSE (drawtest::leavesStateRestored (
        8, 8, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (2.0f, 1.0f)); }));
    EXPECT_FALSE (
        drawtest::leavesStateRestored (8, 8, [] (juce::Graphics& g) { g.reduceClipRegion (0, 0, 3, 3); }));
    EXPECT_FALSE (
        drawtest::leavesStateRestored (8, 8, [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); }));
}

TEST (JuceCompat, AlphaByteRoundsAndSaturates)
{
    struct Case
    {
        float q;
        int byte;
    };
    const Case cases[] = {{-1.0f, 0},
                          {0.0f, 0},
                          {0.05f, 13},
                          {0.1f, 26},
                          {0.15f, 38},
                          {0.2f, 51},
                          {0.5f, 128},
                          {1.0f, 255},
                          {5.0f, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.q);
        // round (255 q) computed independently of the helper
        EXPECT_EQ (mirrak::juce_adapter::alphaByte (c.q), c.byte);
        EXPECT_EQ (mirrak::juce_adapter::withAlpha (juce::Colour (0xff102030), c.q).getAlpha(), c.byte);
    }
}

TEST (JuceCompat, FontsArePinnedToTheBundledFamily)
{
    // The test main points JUCE at the DejaVu folder, so text is drawn with the same faces on
    // every machine.
    EXPECT_EQ (mirrak::juce_adapter::boldFont (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_TRUE (mirrak::juce_adapter::boldFont (12.0f).isBold());
}

TEST (DrawingHarness, CountsFrameworkAssertions)
{
    drawtest::AssertionCounter assertions;
    (void)juce::Colour (0xff102030).withAlpha (0.5f);
    EXPECT_EQ (assertions.count(), 0);
    // An opacity outside 0..1 trips the colour's range assertion.
    (void)juce::Colour (0xff102030).withAlpha (2.0f);
    EXPECT_EQ (assertions.count(), 1);
    EXPECT_TRUE (assertions.first().contains ("juce_Colour.cpp")) << assertions.first();
}
