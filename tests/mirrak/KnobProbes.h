#pragma once

// Probe arithmetic for knob drawings, computed independently of the drawers: colour derivations by
// their defining formulas, compositing over an opaque background, and the pixel of a point.

#include "tests/mirrak/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace knobprobe
{
/** brighter (k): each of r, g, b maps to 255 - (255 - x) / (1 + k), truncated; alpha kept. */
inline juce::uint32 brighter (juce::uint32 argb, double k)
{
    auto channel = [k] (juce::uint32 x)
    { return static_cast<juce::uint32> (255.0 - (255.0 - x) / (1.0 + k)); };
    return (argb & 0xFF000000u) | (channel ((argb >> 16) & 0xFFu) << 16)
           | (channel ((argb >> 8) & 0xFFu) << 8) | channel (argb & 0xFFu);
}

/** darker (k): each of r, g, b maps to x / (1 + k), truncated; alpha kept. */
inline juce::uint32 darker (juce::uint32 argb, double k)
{
    auto channel = [k] (juce::uint32 x) { return static_cast<juce::uint32> (x / (1.0 + k)); };
    return (argb & 0xFF000000u) | (channel ((argb >> 16) & 0xFFu) << 16)
           | (channel ((argb >> 8) & 0xFFu) << 8) | channel (argb & 0xFFu);
}

/** The colour argb (with its own alpha) painted over the opaque colour under. */
inline juce::uint32 over (juce::uint32 argb, juce::uint32 under)
{
    const double a = ((argb >> 24) & 0xFFu) / 255.0;
    auto mix = [a] (juce::uint32 top, juce::uint32 bottom)
    { return static_cast<juce::uint32> (std::lround (top * a + bottom * (1.0 - a))); };
    juce::uint32 out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= mix ((argb >> shift) & 0xFFu, (under >> shift) & 0xFFu) << shift;
    return out;
}

/** The pixel containing point p. */
inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (static_cast<int> (std::floor (p.x)), static_cast<int> (std::floor (p.y)));
}

/** The mirror image of p across the vertical through the centre. */
inline juce::Point<float> mirrored (juce::Point<float> centre, juce::Point<float> p)
{
    return {2.0f * centre.x - p.x, p.y};
}

/** Number of pixels whose channels lie within tolerance of argb. */
inline int countNear (const juce::Image& image, juce::uint32 argb, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (knobtest::colourDistance (image.getPixelAt (x, y), juce::Colour (argb)) <= tolerance)
                ++n;
    return n;
}

/** Bounding box of the pixels where two images of one size differ in any channel. */
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    int x0 = a.getWidth(), y0 = a.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
    if (x1 < 0)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
} // namespace knobprobe
