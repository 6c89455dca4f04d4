#pragma once

// Headless drawing tests: render a routine into a software image of known size and background,
// probe pixel centres, compare images, write PNGs for a person to look at.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace drawtest
{
using DrawFn = std::function<void (juce::Graphics&)>;

/** An ARGB software image of w x h filled with the background, with draw() run on it. */
juce::Image render (int w, int h, juce::Colour background, const DrawFn& draw);

/** The pixel (unpremultiplied ARGB) at whole-pixel position (x, y). */
juce::uint32 pixel (const juce::Image& image, int x, int y);

/** The pixel whose centre is nearest to the point (x, y) given in image coordinates, i.e. the
    pixel (floor x, floor y). */
juce::uint32 pixelAt (const juce::Image& image, float x, float y);

/** Whether every channel of the pixel at (x, y) lies within tolerance of argb. */
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 argb,
                                    int tolerance = 2);

/** pixelIs at the pixel containing the point (x, y). */
::testing::AssertionResult pixelAtIs (const juce::Image& image, float x, float y, juce::uint32 argb,
                                      int tolerance = 2);

/** Largest channel difference between two images of one size (INT_MAX when sizes differ). */
int maxDifference (const juce::Image& a, const juce::Image& b);

/** Bounding box of the pixels that differ from the background by more than tolerance. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance = 0);

/** Draws into a fresh image, then checks that the routine left the graphics state as it found it:
    clip, transform, opacity and fill are probed by a fill drawn after the routine returns. */
::testing::AssertionResult leavesStateRestored (int w, int h, const DrawFn& draw);

/** Folder for PNGs and contact sheets: $CORVANE_TEST_OUTPUT, else the working directory (the
    test's build folder under ctest). */
juce::File outputFolder();

/** Writes the image as PNG into outputFolder(); returns the file. */
juce::File writePng (const juce::Image& image, const juce::String& name);

/** Counts the framework assertions (jassert, live in every build through JUCE_LOG_ASSERTIONS)
    that fire while it exists; they reach juce::Logger, which this object replaces meanwhile. */
class AssertionCounter : private juce::Logger
{
public:
    AssertionCounter();
    ~AssertionCounter() override;

    int count() const noexcept { return failures; }
    const juce::String& first() const noexcept { return firstMessage; }

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previous = nullptr;
    int failures = 0;
    juce::String firstMessage;
};

/** The colour src (any alpha) painted over the opaque colour dst, by the blending rule
    dst + (src - dst) x alpha / 255 per channel, rounded; the result is opaque. */
juce::uint32 over (juce::uint32 dst, juce::uint32 src);

/** Hex form "ffrrggbb" for messages. */
juce::String hex (juce::uint32 argb);
/** A 64-bit xorshift generator (shifts 13, 7, 17) from a fixed seed: repeatable test data. */
struct Xorshift
{
    std::uint64_t state;

    std::uint64_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    /** A value in [0, 1) from the top 24 bits. */
    float unit() noexcept { return static_cast<float> (next() >> 40) / static_cast<float> (1 << 24); }
};
} // namespace drawtest

#define EXPECT_PIXEL(image, x, y, argb, tolerance)                                                           \
    EXPECT_TRUE (drawtest::pixelIs (image, x, y, argb, tolerance))
#define EXPECT_PIXEL_AT(image, x, y, argb, tolerance)                                                        \
    EXPECT_TRUE (drawtest::pixelAtIs (image, x, y, argb, tolerance))
