#pragma once

#include "engine/FloatCompare.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

/**
    A component's static layers kept in an image at the physical pixel scale of the context it is
    drawn into, redrawn only when the key (everything the layers depend on) or the size or the
    scale changes. The image is transparent where the layers leave it so, and drawn over whatever
    lies below. Message thread only.
*/
template <typename Key>
class CachedLayer
{
public:
    /** Draws the layers of a w x h component into g, from the image when key, size and scale are
        those of the last call; otherwise paintLayers (juce::Graphics&) first redraws the image. */
    template <typename PaintLayers>
    void draw (juce::Graphics& g, int w, int h, const Key& newKey, PaintLayers&& paintLayers)
    {
        if (update (g, w, h, newKey, std::forward<PaintLayers> (paintLayers)))
            drawImage (g, image);
    }

    /** Redraws the image as draw would, without drawing it into g; false when there is nothing
        to draw (an empty size). */
    template <typename PaintLayers>
    bool update (juce::Graphics& g, int w, int h, const Key& newKey, PaintLayers&& paintLayers)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int pw = juce::roundToInt (static_cast<float> (w) * scale);
        const int ph = juce::roundToInt (static_cast<float> (h) * scale);
        if (pw <= 0 || ph <= 0)
            return false;
        if (!valid || image.getWidth() != pw || image.getHeight() != ph || !exactlyEqual (imageScale, scale)
            || !(key == newKey))
        {
            image = juce::Image (juce::Image::ARGB, pw, ph, true, juce::SoftwareImageType());
            juce::Graphics layers (image);
            layers.addTransform (juce::AffineTransform::scale (scale));
            std::forward<PaintLayers> (paintLayers) (layers);
            imageScale = scale;
            key = newKey;
            valid = true;
            ++redraws;
        }
        return true;
    }

    /** Draws an image made like this layer's (at the context's physical pixel scale) into g. */
    static void drawImage (juce::Graphics& g, const juce::Image& picture)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (exactlyEqual (scale, 1.0f))
            g.drawImageAt (picture, 0, 0);
        else
            g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
    }

    /** The image as last drawn. */
    const juce::Image& getImage() const noexcept { return image; }

    /** Number of times the image was redrawn. */
    int redrawCount() const noexcept { return redraws; }

    /** Whether the image holds the layers for this key. */
    bool holds (const Key& k) const { return valid && key == k; }

private:
    juce::Image image;
    float imageScale = 0.0f;
    Key key{};
    bool valid = false;
    int redraws = 0;
};
