#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    Pixel-exact image layers for components drawn through the canvas transform. A layer drawn into
    an image whose pixels are the device pixels the component covers (with the device transform's
    fraction of a pixel kept in the image's own transform) shows the same pixels as drawing the
    layer straight onto the device, and is drawn back without resampling. Message thread only.
*/
namespace devicepixels
{
/** The transform from g's user space to its device pixels, when g draws with the framework's
    software renderer under a positive scale and a translation; nullopt otherwise. */
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

/** An area of user space on the device. */
struct Placement
{
    /** User space to device pixels. */
    juce::AffineTransform device;
    /** The device pixels the area touches: the smallest integer rectangle holding it. */
    juce::Rectangle<int> pixels;
    /** User space to the pixels of an image of pixels' size placed at pixels' origin. */
    juce::AffineTransform toImage;

    bool operator== (const Placement& other) const noexcept;

    /** Whether other is this placement moved by whole pixels: the same scale, size and fraction
        of a pixel (the window paints each region at the region's own origin, so a component's
        device transform moves by whole pixels from one repaint to the next). */
    bool sameUpToWholePixels (const Placement& other) const noexcept;
};

/** Where area (user space) lies on a device reached through `device`. */
Placement place (const juce::AffineTransform& device, juce::Rectangle<float> area);

/** Paints into an image of placement's pixels what paint (juce::Graphics&) draws in user space,
    pixel for pixel as it would come out straight on the device: through the device transform
    itself, on a scratch image addressed in device pixels (shared, message thread only), then
    copied. Where the placement's pixels lie at negative device coordinates it draws through
    placement.toImage instead (which the renderer may round a little differently). */
template <typename Paint>
void render (juce::Image& image, const Placement& placement, Paint&& paint);

/** A scratch image addressed in device pixels that covers `pixels` (which must lie at
    non-negative coordinates), shared by every caller on the message thread; what it holds outside
    what a caller has just drawn is undefined. */
juce::Image& deviceScratch (juce::Rectangle<int> pixels);

/** result = from tweened towards to by round (t x 255) / 256 pixel by pixel, premultiplied
    channels and alpha alike (as juce::Colour::interpolatedWith tweens two colours); from and to
    of one size and format (ARGB or RGB), result made so when it is not. */
void blend (const juce::Image& from, const juce::Image& to, float t, juce::Image& result);

/** As blend, for the pixels of region only (result keeps the others; it must already have the
    size and format of from). */
void blend (const juce::Image& from, const juce::Image& to, float t, juce::Image& result,
            const juce::RectangleList<int>& region);

/** Writes from tweened towards to at t (as blend) straight into the pixels g draws on, with the
    images' pixel (0, 0) on g's user point origin, wherever g's clip lets it: the same pixels as
    drawing their blend with drawImageAt where both images are opaque, in one pass and without
    the renderer's blending fill. Only for ARGB images of one size, a context of the framework's
    software renderer drawing through a translation by whole pixels, at full opacity, clipped by
    rectangles onto an ARGB or RGB image; returns false having drawn nothing otherwise. */
bool blendOnto (juce::Graphics& g, const juce::Image& from, const juce::Image& to, float t,
                juce::Point<int> origin);

/** Draws an image made for placement onto g, each image pixel onto its device pixel (g must
    reach the device through placement.device). Where g is the framework's software renderer at
    full opacity, clipped by rectangles onto an ARGB or RGB image through placement.device, the
    pixels are blended (or, from an RGB image, copied) straight into its image as its image fill
    would blend them; otherwise through the renderer. */
void drawAt (juce::Graphics& g, const juce::Image& image, const Placement& placement);

/** The pixels a graphics context draws on, reached directly. */
struct Target
{
    /** Shares the context's pixels: ARGB or RGB. */
    juce::Image image;
    /** User space to the image's pixels. */
    juce::AffineTransform device;
    /** The context's clip in the image's pixels, within its bounds (empty when nothing shows). */
    juce::RectangleList<int> clip;

    /** Whether the image's pixels are the device pixels of placement (the same transform). */
    bool reaches (const Placement& placement) const noexcept;
};

/** The image g draws on, its transform and clip, when g is the framework's software renderer at
    full opacity, with a positive scale and a translation, clipped by rectangles onto an ARGB or
    RGB image; nullopt otherwise. What is written into the image inside the clip shows as if g
    had drawn it. */
std::optional<Target> target (juce::Graphics& g);

/** The ARGB image g draws on and the part of placement's pixels its clip lets through (empty
    when none), when g's target reaches placement's device pixels and is clipped by one rectangle
    at most: what is drawn there through placement.device within that part shows as if g had
    drawn it. Nullopt otherwise. */
struct Reached
{
    juce::Image image;
    juce::Rectangle<int> area;
};
std::optional<Reached> reachArgb (juce::Graphics& g, const Placement& placement);

/** Copies the pixels of `from` (placed at fromOrigin on the device) that fall into `into`'s
    device rectangle (placed at intoOrigin) into `into`; both images ARGB. */
void copyPixels (const juce::Image& from, juce::Point<int> fromOrigin, juce::Image& into,
                 juce::Point<int> intoOrigin);

/** As copyPixels, only for the device pixels within `within`. */
void copyPixels (const juce::Image& from, juce::Point<int> fromOrigin, juce::Image& into,
                 juce::Point<int> intoOrigin, juce::Rectangle<int> within);
template <typename Paint>
void render (juce::Image& image, const Placement& placement, Paint&& paint)
{
    const auto& p = placement.pixels;
    if (p.getX() < 0 || p.getY() < 0)
    {
        juce::Graphics layer (image);
        layer.addTransform (placement.toImage);
        paint (layer);
        return;
    }
    auto& scratch = deviceScratch (p);
    scratch.clear (p);
    {
        juce::Graphics device (scratch);
        device.reduceClipRegion (p);
        device.addTransform (placement.device);
        paint (device);
    }
    copyPixels (scratch, {}, image, p.getPosition());
}
} // namespace devicepixels
