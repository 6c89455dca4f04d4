// Layers kept at device pixels: drawn from their image they give exactly the pixels of drawing
// them straight, under the canvas's scales and fractional offsets (edges near 45 degrees, which
// the renderer draws differently at another device origin, included); they are made only once
// their key holds still, and reused when moved by whole pixels.
#include "editor/DevicePixels.h"
#include "editor/DeviceLayer.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"
#include "tests/mirrak/DrawingHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace device_pixels_test
{
namespace
{
// A panel with the hazard stripes finish (edges at 45 degrees) and a title over an opaque backdrop,
// in a 290 x 132 area: an opaque layer, as the editor keeps them.
void paintPanel (juce::Graphics& g, juce::Colour top)
{
    g.fillAll (juce::Colour (0xff10171b));
    mirrak::juce_adapter::drawPanel (g, {1.0f, 1.0f, 288.0f, 130.0f}, top, juce::Colour (0xff202020), 4);
    g.setColour (juce::Colour (0xffdde1d5));
    g.setFont (mirrak::juce_adapter::boldFont (11.5f));
    g.drawText ("LEVEL", juce::Rectangle<int> (18, 8, 100, 20), juce::Justification::centredLeft, true);
}

/** The panel at (852, 726) of a canvas drawn at scale on a window of w x h, into a fresh image. */
template <typename Paint>
juce::Image onWindow (float scale, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale),
                       juce::roundToInt (880.0f * scale), false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff10171b));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setOrigin ({852, 726});
    g.reduceClipRegion (0, 0, 290, 132);
    paint (g);
    return image;
}
} // namespace

TEST (DeviceLayer, DrawnFromItsImageEqualsDrawingStraight)
{
    for (const float scale : {0.9f, 1.0f, 1.5f})
    {
        SCOPED_TRACE (scale);
        const auto straight =
            onWindow (scale, [] (juce::Graphics& g) { paintPanel (g, juce::Colour (0xff394247)); });

        DeviceLayer<int> layer;
        const auto draw = [&] (int key)
        {
            return onWindow (scale,
                             [&] (juce::Graphics& g)
                             {
                                 layer.draw (g, {0.0f, 0.0f, 290.0f, 132.0f}, key, [] (juce::Graphics& l)
                                             { paintPanel (l, juce::Colour (0xff394247)); });
                             });
        };
        // The first draw of a key is straight; the second makes the image and draws from it.
        EXPECT_EQ (drawtest::maxDifference (draw (1), straight), 0);
        EXPECT_EQ (layer.redrawCount(), 0);
        EXPECT_EQ (drawtest::maxDifference (draw (1), straight), 0);
        EXPECT_EQ (layer.redrawCount(), 1);
        EXPECT_EQ (drawtest::maxDifference (draw (1), straight), 0);
        EXPECT_EQ (layer.redrawCount(), 1);
        // A key that changes at every draw is drawn straight, without making images.
        for (int key = 2; key < 5; ++key)
            draw (key);
        EXPECT_EQ (layer.redrawCount(), 1);
    }
}

TEST (DevicePixels, PlacementsMovedByWholePixelsMatch)
{
    const auto device = juce::AffineTransform::translation (852.0f, 726.0f).scaled (0.9f);
    const juce::Rectangle<float> area (0.0f, 0.0f, 290.0f, 132.0f);
    const auto p = devicepixels::place (device, area);
    EXPECT_TRUE (p.sameUpToWholePixels (devicepixels::place (device.translated (-300.0f, 17.0f), area)));
    EXPECT_FALSE (p.sameUpToWholePixels (devicepixels::place (device.translated (0.5f, 0.0f), area)));
    EXPECT_FALSE (p.sameUpToWholePixels (devicepixels::place (device.scaled (1.001f), area)));
}
// A blend written straight onto the target gives the pixels of drawing the blended image there,
// on ARGB and RGB targets, inside the clip only, at an offset by whole pixels; under a scale it
// draws nothing and says so.
TEST (DevicePixels, BlendOntoTheTargetEqualsDrawingTheBlend)
{
    const auto opaque = [] (juce::Colour top)
    {
        juce::Image image (juce::Image::ARGB, 290, 132, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintPanel (g, top);
        return image;
    };
    const auto from = opaque (juce::Colour (0xff394247)), to = opaque (juce::Colour (0xfff6efd9));
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const float t : {0.0f, 0.3f, 1.0f})
        {
            SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB " : "ARGB ") + juce::String (t));
            const auto onTarget = [&] (auto&& draw)
            {
                juce::Image target (format, 400, 200, false, juce::SoftwareImageType());
                target.clear (target.getBounds(), juce::Colour (0xff802040));
                juce::Graphics g (target);
                g.setOrigin ({30, 20});
                g.reduceClipRegion (10, 5, 200, 100);
                g.excludeClipRegion ({50, 40, 20, 20});
                draw (g);
                return target.convertedToFormat (juce::Image::ARGB);
            };
            juce::Image blended;
            devicepixels::blend (from, to, t, blended);
            const auto expected = onTarget ([&] (juce::Graphics& g) { g.drawImageAt (blended, 7, 3); });
            bool written = false;
            const auto straight = onTarget ([&] (juce::Graphics& g)
                                            { written = devicepixels::blendOnto (g, from, to, t, {7, 3}); });
            EXPECT_TRUE (written);
            EXPECT_EQ (drawtest::maxDifference (straight, expected), 0);
            // Outside the clip the target keeps its colour.
            EXPECT_EQ (straight.getPixelAt (90, 70).getARGB(), 0xff802040u);
        }
    juce::Image target (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (0.9f));
    EXPECT_FALSE (devicepixels::blendOnto (g, from, to, 0.5f, {}));
    EXPECT_EQ (target.getPixelAt (20, 20).getARGB(), 0u);
}
// An image drawn at its placement straight into the target's pixels gives exactly the pixels of
// the renderer's own image fill: semi-transparent and transparent ARGB pixels and opaque RGB ones,
// onto ARGB and RGB targets, under the canvas's scales, clipped by several rectangles. The
// renderer's fill is reached through a clip of the same pixels given as a path, which the
// straight path does not take.
TEST (DevicePixels, DrawnStraightOntoTheTargetEqualsTheRenderersImageFill)
{
    for (const auto targetFormat : {juce::Image::ARGB, juce::Image::RGB})
        for (const auto imageFormat : {juce::Image::ARGB, juce::Image::RGB})
            for (const float scale : {0.9f, 1.0f, 1.5f})
            {
                SCOPED_TRACE (juce::String (targetFormat == juce::Image::RGB ? "onto RGB, " : "onto ARGB, ")
                              + (imageFormat == juce::Image::RGB ? "RGB " : "ARGB ") + juce::String (scale));
                const juce::Rectangle<float> area (3.0f, 2.0f, 120.0f, 70.0f);
                const auto draw = [&] (bool asPath, bool& straight)
                {
                    juce::Image target (targetFormat, 300, 200, false, juce::SoftwareImageType());
                    target.clear (target.getBounds(), juce::Colour (0xff802040));
                    juce::Graphics g (target);
                    juce::RectangleList<int> clip ({10, 5, 200, 150});
                    clip.subtract ({60, 40, 30, 20});
                    if (asPath)
                    {
                        juce::Path region;
                        for (const auto& r : clip)
                            region.addRectangle (r);
                        g.reduceClipRegion (region);
                    }
                    else
                    {
                        g.reduceClipRegion (clip);
                    }
                    g.addTransform (juce::AffineTransform::translation (17.3f, 8.6f).scaled (scale));
                    const auto placement = devicepixels::place (*devicepixels::deviceTransform (g), area);
                    juce::Image image (juce::Image::ARGB, placement.pixels.getWidth(),
                                       placement.pixels.getHeight(), true, juce::SoftwareImageType());
                    {
                        juce::Graphics l (image);
                        l.setGradientFill (juce::ColourGradient (juce::Colour (0xc0ff9020), 0.0f, 0.0f,
                                                                 juce::Colour (0x3020a0ff), 120.0f, 90.0f,
                                                                 false));
                        l.fillEllipse (image.getBounds().toFloat().reduced (4.0f));
                        l.setColour (juce::Colours::white);
                        l.fillRect (0, 0, 20, 10);
                    }
                    if (imageFormat == juce::Image::RGB)
                        image = image.convertedToFormat (juce::Image::RGB);
                    straight = devicepixels::target (g).has_value();
                    devicepixels::drawAt (g, image, placement);
                    return target.convertedToFormat (juce::Image::ARGB);
                };
                bool straight = false, viaPath = true;
                const auto expected = draw (true, viaPath);
                const auto drawn = draw (false, straight);
                EXPECT_TRUE (straight);
                EXPECT_FALSE (viaPath);
                EXPECT_EQ (drawtest::maxDifference (drawn, expected), 0);
                // The picture reached the target, and the clip's hole kept its colour.
                EXPECT_NE (drawn.getPixelAt (30, 15).getARGB(), 0xff802040u);
                EXPECT_EQ (drawn.getPixelAt (70, 45).getARGB(), 0xff802040u);
            }
}
// The blend of two images is the framework's pixel tween at round (t x 255), pixel by pixel, for
// any ARGB pixels (premultiplied or not) and widths that leave a tail beyond whole groups of four.
TEST (DevicePixels, BlendIsThePixelTween)
{
    drawtest::Xorshift random{0x6a09e667f3bcc908ull};
    for (const int width : {1, 3, 4, 7, 9, 64})
        for (const float t : {0.0f, 0.07f, 0.5f, 0.93f, 1.0f})
        {
            SCOPED_TRACE (juce::String (width) + " at " + juce::String (t));
            juce::Image from (juce::Image::ARGB, width, 5, false, juce::SoftwareImageType());
            auto to = from.createCopy();
            for (auto* image : {&from, &to})
            {
                juce::Image::BitmapData data (*image, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        const auto v = static_cast<juce::uint32> (random.next() >> 32);
                        std::memcpy (data.getPixelPointer (x, y), &v, sizeof (v));
                    }
            }
            juce::Image blended;
            devicepixels::blend (from, to, t, blended);
            const auto amount = static_cast<juce::uint32> (juce::roundToInt (t * 255.0f));
            const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData r (blended, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < width; ++x)
                {
                    auto expected = *reinterpret_cast<const juce::PixelARGB*> (a.getPixelPointer (x, y));
                    expected.tween (*reinterpret_cast<const juce::PixelARGB*> (b.getPixelPointer (x, y)),
                                    amount);
                    ASSERT_EQ (
                        reinterpret_cast<const juce::PixelARGB*> (r.getPixelPointer (x, y))->getNativeARGB(),
                        expected.getNativeARGB())
                        << "at " << x << ", " << y;
                }
        }
}
} // namespace device_pixels_test
