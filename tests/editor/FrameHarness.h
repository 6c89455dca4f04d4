#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <memory>

/**
    Shows a component on a window of its own that exists only in memory, and paints it the way the
    X11 window of the standalone application does: every repaint a component asks for is collected
    by the window; flush() then clears the collected region of a frame kept between flushes and
    paints the whole component hierarchy into it, clipped to that region. So the frame shows what
    the screen would show after the same sequence of repaints, and paintFull() what a full repaint
    would show. Message thread only; needs no display.

    Unlike the X11 window, which paints each region into an image of the region's bounds, every
    flush here paints at the window's own origin: the framework's software renderer does not draw
    everything alike at every whole-pixel offset (an edge near a 45 degree slope can come out
    several values apart), and a fixed origin keeps that variation out of comparisons between two
    builds.
*/
class FrameHarness : public juce::Component
{
public:
    /** Hosts content (not owned) at (0, 0) with the content's size, visible, on the in-memory
        window. */
    explicit FrameHarness (juce::Component& content);
    ~FrameHarness() override;

    /** Paints the region collected since the last flush into the frame; returns its area in pixels. */
    juce::int64 flush();

    /** The frame as the repaints so far have left it (after flush()). */
    const juce::Image& frame() const noexcept { return liveFrame; }

    /** A fresh repaint of the whole window into a new image. */
    juce::Image paintFull();

    /** The region collected since the last flush. */
    const juce::RectangleList<int>& pendingRegion() const noexcept { return pending; }

    /** The total area in pixels that the flushes have painted since the last reset. */
    juce::int64 paintedPixels = 0;

private:
    class Peer;
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindow) override;
    void resized() override;
    /** Clears region of image and paints the hierarchy into it, clipped to the region. */
    void paintRegion (juce::Image& image, const juce::RectangleList<int>& region);

    juce::Component& content;
    juce::RectangleList<int> pending;
    juce::Image liveFrame;
};

/** The largest difference of any channel (alpha, red, green, blue) between two images of the same
    size, and the number of pixels that differ by more than the given tolerance; -1 and the pixel
    count when the sizes differ. */
struct ImageDifference
{
    int maxChannel = 0;
    juce::int64 pixelsOver = 0;
    /** One pixel where maxChannel is reached. */
    juce::Point<int> worst;
    /** The smallest rectangle holding every pixel that differs by more than the tolerance. */
    juce::Rectangle<int> bounds;
};
ImageDifference compareImages (const juce::Image& a, const juce::Image& b, int tolerance);

/** As compareImages, per pixel from the nearer of two pictures of the same size as image. */
ImageDifference compareWithEither (const juce::Image& image, const juce::Image& a, const juce::Image& b,
                                   int tolerance);

/** Gaussian noise of a given RMS level from a fixed seed (xorshift64, Box-Muller). */
class SeededNoise
{
public:
    explicit SeededNoise (std::uint64_t seed)
        : state (seed)
    {
    }

    float next (float rms)
    {
        const double u1 = uniform(), u2 = uniform();
        return static_cast<float> (rms * std::sqrt (-2.0 * std::log (u1))
                                   * std::cos (6.283185307179586 * u2));
    }

private:
    double uniform()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (static_cast<double> (state >> 11) + 1.0) * 0x1.0p-53;
    }
    std::uint64_t state;
};
