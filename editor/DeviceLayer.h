#pragma once

#include "editor/DevicePixels.h"

#include <utility>

/**
    One layer of a component's picture kept in an image of the device pixels it covers, redrawn
    only when its placement on the device or its key (everything else it depends on) changes, and
    drawn back pixel for pixel: what is drawn from it equals what drawing the layer straight onto
    the device gives, where the layer is opaque, and differs by the rounding of one compositing
    step where it is not. Where the graphics context gives no placement it paints straight.
    Message thread only.
*/
template <typename Key>
class DeviceLayer
{
public:
    /** Draws the layer covering area (user space of g) into g: from the image when placement and
        key are those it was made for; otherwise paintLayer (juce::Graphics&), which draws in the
        same user space onto a transparent image, redraws it first. Returns whether the image
        holds the layer now. */
    template <typename PaintLayer>
    bool draw (juce::Graphics& g, juce::Rectangle<float> area, const Key& newKey, PaintLayer&& paintLayer)
    {
        const auto device = devicepixels::deviceTransform (g);
        if (!device)
        {
            std::forward<PaintLayer> (paintLayer) (g);
            return false;
        }
        const auto p = devicepixels::place (*device, area);
        if (p.pixels.isEmpty())
            return false;
        if (!valid || !p.sameUpToWholePixels (where) || !(newKey == key))
        {
            if (image.getWidth() != p.pixels.getWidth() || image.getHeight() != p.pixels.getHeight())
                image = juce::Image (juce::Image::ARGB, p.pixels.getWidth(), p.pixels.getHeight(), true,
                                     juce::SoftwareImageType());
            else
                image.clear (image.getBounds());
            devicepixels::render (image, p, std::forward<PaintLayer> (paintLayer));
            key = newKey;
            valid = true;
            ++redraws;
        }
        where = p;
        devicepixels::drawAt (g, image, where);
        return true;
    }

    /** The image as last drawn and where it lay on the device then. */
    const juce::Image& getImage() const noexcept { return image; }
    const devicepixels::Placement& getPlacement() const noexcept { return where; }

    /** Number of times the image was redrawn. */
    int redrawCount() const noexcept { return redraws; }

    /** Forgets the image: the next draw redraws it. */
    void invalidate() noexcept { valid = false; }

private:
    juce::Image image;
    devicepixels::Placement where;
    Key key{};
    bool valid = false;
    int redraws = 0;
};
