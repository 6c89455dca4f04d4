#include "tests/mirrak/DrawingHarness.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace drawtest
{
juce::Image render (int w, int h, juce::Colour background, const DrawFn& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    if (draw)
        draw (g);
    return image;
}

juce::uint32 pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

juce::uint32 pixelAt (const juce::Image& image, float x, float y)
{
    return pixel (image, static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y)));
}

juce::String hex (juce::uint32 argb)
{
    return juce::String::toHexString (static_cast<juce::int64> (argb)).paddedLeft ('0', 8);
}

juce::uint32 over (juce::uint32 dst, juce::uint32 src)
{
    const double alpha = static_cast<double> (src >> 24) / 255.0;
    juce::uint32 out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double d = static_cast<double> ((dst >> shift) & 0xff);
        const double s = static_cast<double> ((src >> shift) & 0xff);
        out |= static_cast<juce::uint32> (std::lround (d + (s - d) * alpha)) << shift;
    }
    return out;
}

static int channelDifference (juce::uint32 a, juce::uint32 b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max (worst, std::abs (static_cast<int> ((a >> shift) & 0xff)
                                           - static_cast<int> ((b >> shift) & 0xff)));
    return worst;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 argb, int tolerance)
{
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside the image";
    const auto got = pixel (image, x, y);
    if (channelDifference (got, argb) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hex (got)
                                         << ", expected " << hex (argb) << " +-" << tolerance;
}

::testing::AssertionResult pixelAtIs (const juce::Image& image, float x, float y, juce::uint32 argb,
                                      int tolerance)
{
    return pixelIs (image, static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y)), argb,
                    tolerance);
}

int maxDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return INT_MAX;
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            worst = std::max (worst, channelDifference (pixel (a, x, y), pixel (b, x, y)));
    return worst;
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance)
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    const auto bg = background.getARGB();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (channelDifference (pixel (image, x, y), bg) > tolerance)
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
    if (x1 < x0)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

::testing::AssertionResult leavesStateRestored (int w, int h, const DrawFn& draw)
{
    // After the routine, a full-image fill of an opaque colour must cover every pixel exactly: a
    // leftover clip leaves pixels uncovered, an open transparency layer keeps the fill off the
    // image, and a leftover transform moves a 1x1 rectangle. (Opacity and fill type belong to the
    // fill, which the next setColour replaces.)
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto clipBefore = g.getClipBounds();
    draw (g);
    const auto clipAfter = g.getClipBounds();
    if (clipBefore != clipAfter)
        return ::testing::AssertionFailure()
               << "clip bounds changed from " << clipBefore.toString() << " to " << clipAfter.toString();
    const juce::Colour probe (0xff123456);
    g.setColour (probe);
    g.fillRect (0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel (image, x, y) != probe.getARGB())
                return ::testing::AssertionFailure()
                       << "a fill after the routine gives " << hex (pixel (image, x, y)) << " at (" << x
                       << ", " << y << "): state not restored";
    g.setColour (juce::Colour (0xff00ff00));
    g.fillRect (1, 1, 1, 1);
    if (pixel (image, 1, 1) != 0xff00ff00u || pixel (image, 2, 1) != probe.getARGB()
        || pixel (image, 1, 2) != probe.getARGB())
        return ::testing::AssertionFailure()
               << "a 1x1 rectangle after the routine is misplaced: transform not restored";
    return ::testing::AssertionSuccess();
}

AssertionCounter::AssertionCounter()
    : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

AssertionCounter::~AssertionCounter()
{
    juce::Logger::setCurrentLogger (previous);
}

void AssertionCounter::logMessage (const juce::String& message)
{
    if (!message.startsWith ("JUCE Assertion failure"))
    {
        juce::Logger::outputDebugString (message);
        return;
    }
    if (failures++ == 0)
        firstMessage = message;
}

juce::File outputFolder()
{
    if (const char* dir = std::getenv ("CORVANE_TEST_OUTPUT"))
        return juce::File (juce::String (juce::CharPointer_UTF8 (dir)));
    return juce::File::getCurrentWorkingDirectory();
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    auto file = outputFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace drawtest
