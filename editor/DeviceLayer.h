#pragma once

#include "editor/DevicePixels.h"

/**
    One layer of a component's picture kept in an image of the device pixels it covers, and drawn
    back pixel for pixel: the image is drawn through the device transform itself (see
    devicepixels::render), so what is drawn from it equals drawing the layer straight. It is made
    when the layer's key (everything the layer depends on besides its place) holds still: while
    the key changes from one paint to the next (a look fading, a knob turning) the layer is drawn
    straight, as it would be without the cache. A layer moved by whole pixels is reused. Where the
    graphics context gives no device placement it is drawn straight. Message thread only.
*/
template <typename Key>
class DeviceLayer
{
public:
    /** Draws the layer covering area (user space of g) into g: from the image when it holds the
        layer for this key and placement; when the key is the one of the previous draw, after
        redrawing the image with paintLayer (juce::Graphics&), which draws in the same user space;
        otherwise straight with paintStraight (juce::Graphics&). Returns whether the image holds
        the layer now. */
    template <typename PaintLayer, typename PaintStraight>
    bool draw (juce::Graphics& g, juce::Rectangle<float> area, const Key& newKey, PaintLayer&& paintLayer,
               PaintStraight&& paintStraight)
    {
        const bool steady = seen && newKey == lastKey;
        lastKey = newKey;
        seen = true;
        const auto device = devicepixels::deviceTransform (g);
        if (!device)
        {
            paintStraight (g);
            return false;
        }
        const auto p = devicepixels::place (*device, area);
        if (p.pixels.isEmpty())
            return false;
        if (!valid || !p.sameUpToWholePixels (where) || !(newKey == key))
        {
            if (!steady)
            {
                valid = false;
                paintStraight (g);
                return false;
            }
            if (image.getWidth() != p.pixels.getWidth() || image.getHeight() != p.pixels.getHeight())
                image = juce::Image (juce::Image::ARGB, p.pixels.getWidth(), p.pixels.getHeight(), true,
                                     juce::SoftwareImageType());
            else
                image.clear (image.getBounds());
            devicepixels::render (image, p, paintLayer);
            key = newKey;
            valid = true;
            ++redraws;
        }
        where = p;
        devicepixels::drawAt (g, image, where);
        return true;
    }

    /** Whether a draw with this key into g now would draw from the image. */
    bool wouldUseImage (juce::Graphics& g, juce::Rectangle<float> area, const Key& newKey) const
    {
        const auto device = devicepixels::deviceTransform (g);
        if (!device)
            return false;
        const auto p = devicepixels::place (*device, area);
        if (p.pixels.isEmpty())
            return false;
        return (valid && p.sameUpToWholePixels (where) && newKey == key) || (seen && newKey == lastKey);
    }

    /** As draw with paintLayer also painting straight. */
    template <typename PaintLayer>
    bool draw (juce::Graphics& g, juce::Rectangle<float> area, const Key& newKey, PaintLayer&& paintLayer)
    {
        return draw (g, area, newKey, paintLayer, paintLayer);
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
    Key key{}, lastKey{};
    bool valid = false, seen = false;
    int redraws = 0;
};
