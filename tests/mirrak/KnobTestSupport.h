#pragma once

// Knob drawers in tests, the contact sheet and the benchmarks: draw one table entry the way the
// knob widget does (an inactive knob in grey inside a 0.55 transparency layer), the pointer angle
// of a knob position, points on an angle, and fast whole-image scans.

#include "mirrak/knobs/Drawers.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace knobtest
{
enum class Family
{
    shaded,
    flat
};

inline const char* familyName (Family family)
{
    return family == Family::shaded ? "shaded" : "flat";
}

/** The colour of an inactive knob. */
inline constexpr juce::uint32 inactiveGrey = 0xFF697170;

/** Default background of knob images: opaque and unlike any knob part. */
inline constexpr juce::uint32 background = 0xFF3A4552;

/** The pointer angle of knob position v: (v 1.6 - 0.8) pi, in double, stored as float. */
inline float angleFor (double v)
{
    return static_cast<float> ((v * 1.6 - 0.8) * juce::MathConstants<double>::pi);
}

/** centre + d (sin a, -cos a). */
inline juce::Point<float> pointOn (juce::Point<float> centre, double d, double a)
{
    return {static_cast<float> (centre.x + d * std::sin (a)),
            static_cast<float> (centre.y - d * std::cos (a))};
}

inline bool hasDrawer (Family family, int id)
{
    return family == Family::shaded
               ? mirrak::juce_adapter::knobs::drawers[static_cast<std::size_t> (id)] != nullptr
               : mirrak::juce_adapter::knobs_flat::drawers[static_cast<std::size_t> (id)] != nullptr;
}

/** Every (family, id) with a drawer in the tables, shaded first, in id order. */
struct DrawerId
{
    Family family;
    int id;
};

inline std::vector<DrawerId> tabledDrawers()
{
    std::vector<DrawerId> ids;
    for (const auto family : {Family::shaded, Family::flat})
        for (int id = 1; id < 47; ++id)
            if (hasDrawer (family, id))
                ids.push_back ({family, id});
    return ids;
}

/** Calls a table entry with a context filled as the knob widget fills it. */
inline void drawKnobInto (juce::Graphics& g, Family family, int id, juce::Point<float> centre, float radius,
                          float angle, juce::Colour colour, bool darkMarks, bool active)
{
    if (!active)
    {
        g.beginTransparencyLayer (0.55f);
        colour = juce::Colour (inactiveGrey);
    }
    const auto index = static_cast<std::size_t> (id);
    if (family == Family::shaded)
        mirrak::juce_adapter::knobs::drawers[index]({&g, centre, radius, angle, colour, darkMarks});
    else
        mirrak::juce_adapter::knobs_flat::drawers[index]({&g, centre, radius, angle, colour, darkMarks});
    if (!active)
        g.endTransparencyLayer();
}

/** Margin around the knob that the drawers may ink: 1.1 R + 10 px. */
inline float inkReach (float radius)
{
    return 1.1f * radius + 10.0f;
}

struct KnobImage
{
    juce::Image image;
    juce::Point<float> centre;
};

/** A knob of radius R at position v in a square image reaching 8 px beyond the ink bound on every
    side; the centre lies on a pixel corner. */
inline KnobImage drawKnob (Family family, int id, float radius, double v, juce::Colour colour, bool darkMarks,
                           bool active, juce::Colour backgroundColour = juce::Colour (background))
{
    const int half = static_cast<int> (std::ceil (inkReach (radius))) + 8;
    KnobImage k{juce::Image (juce::Image::ARGB, 2 * half, 2 * half, true, juce::SoftwareImageType()),
                {static_cast<float> (half), static_cast<float> (half)}};
    juce::Graphics g (k.image);
    g.fillAll (backgroundColour);
    drawKnobInto (g, family, id, k.centre, radius, angleFor (v), colour, darkMarks, active);
    return k;
}

/** Bounding box of the pixels that differ from the background in any channel (empty when none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour backgroundColour)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto bg = backgroundColour.getARGB();
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y).getARGB() != bg)
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
    if (x0 > x1)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

/** Whether two images have the same size and identical pixels. */
inline bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         static_cast<std::size_t> (da.width * da.pixelStride))
            != 0)
            return false;
    return true;
}

/** Largest difference between two colours over the four channels. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                      std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())});
}
} // namespace knobtest
