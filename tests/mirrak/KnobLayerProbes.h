#pragma once

// Expected colours and positions for knob style probes, computed here from the stated formulas
// (not by the drawing code): brighter and darker, a point on a diagonal gradient, alpha blending
// over an opaque pixel, distances to a segment, and a knob drawn at a chosen centre.

#include "tests/mirrak/KnobTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace layerprobe
{
using knobtest::Family;

/** brighter (k): each of r, g, b maps x to 255 - (255 - x) / (1 + k), truncated; alpha kept. */
inline juce::Colour brighter (juce::Colour c, double k)
{
    const auto f = [k] (int x) { return static_cast<juce::uint8> (255.0 - (255.0 - x) / (1.0 + k)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

/** darker (k): each of r, g, b maps x to x / (1 + k), truncated; alpha kept. */
inline juce::Colour darker (juce::Colour c, double k)
{
    const auto f = [k] (int x) { return static_cast<juce::uint8> (x / (1.0 + k)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

/** Linear interpolation of two colours channel by channel (alpha included) at t in 0..1. */
inline juce::Colour mix (juce::Colour a, juce::Colour b, double t)
{
    const auto f = [t] (int x, int y) { return static_cast<juce::uint8> (std::lround (x + (y - x) * t)); };
    return juce::Colour (f (a.getRed(), b.getRed()), f (a.getGreen(), b.getGreen()),
                         f (a.getBlue(), b.getBlue()), f (a.getAlpha(), b.getAlpha()));
}

/** The colour at p of a linear gradient from a at centre - (e, e) to b at centre + (e, e). */
inline juce::Colour diagonalAt (juce::Point<float> centre, double e, juce::Colour a, juce::Colour b,
                                juce::Point<float> p)
{
    const double t = ((p.x - centre.x) + (p.y - centre.y) + 2.0 * e) / (4.0 * e);
    return mix (a, b, std::clamp (t, 0.0, 1.0));
}

/** A translucent colour over an opaque one. */
inline juce::Colour over (juce::Colour under, juce::Colour top)
{
    const double a = top.getAlpha() / 255.0;
    return mix (under, top.withAlpha (static_cast<juce::uint8> (255)), a)
        .withAlpha (static_cast<juce::uint8> (255));
}

/** Distance from p to the segment a-b. */
inline double distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp (t, 0.0, 1.0);
    return std::hypot (p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** The pixel containing the point. */
inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (static_cast<int> (std::floor (p.x)), static_cast<int> (std::floor (p.y)));
}

/** A knob drawn by table entry id (active, so ctx.colour is the given colour) into a square image of
    the given side on the default background, centred at the given point. */
inline juce::Image drawAt (Family family, int id, float radius, double v, juce::Colour colour,
                           juce::Point<float> centre = {80.0f, 80.0f}, int side = 160, bool darkMarks = true)
{
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (knobtest::background));
    knobtest::drawKnobInto (g, family, id, centre, radius, knobtest::angleFor (v), colour, darkMarks, true);
    return image;
}

/** One pointer as its style draws it: the segment from d1 R to d2 R on the pointer angle, its width
    as a fraction of R, and its colour for a given knob colour. */
struct PointerCase
{
    Family family;
    int id;
    const char* name;
    double d1, d2, width;
    juce::Colour (*colour) (juce::Colour knob);
};

/** A region of the image that a change of the knob colour may change, as a predicate on pixel
    centres, for a knob of radius R about centre at angle theta. */
struct ColourUseCase
{
    Family family;
    int id;
    const char* name;
    bool (*mayChange) (juce::Point<float> p, juce::Point<float> centre, double R, double theta);
};

/** Whether p lies within margin of the segment from distance d1 to d2 on angle a. */
inline bool nearSegment (juce::Point<float> p, juce::Point<float> centre, double d1, double d2, double a,
                         double margin)
{
    return distanceToSegment (p, knobtest::pointOn (centre, d1, a), knobtest::pointOn (centre, d2, a))
           <= margin;
}

/** Whether p lies on the pointer of (family, id) in table, widened by half its pixel line width and
    1.5 px of anti-aliasing, for a knob of radius R about centre at angle theta; false when the
    table has no such pointer. */
template <std::size_t n>
bool nearTabledPointer (const PointerCase (&table)[n], Family family, int id, juce::Point<float> p,
                        juce::Point<float> centre, double R, double theta)
{
    for (const auto& c : table)
        if (c.id == id && c.family == family)
            return nearSegment (p, centre, c.d1 * R, c.d2 * R, theta, 0.5 * c.width * R + 1.5);
    return false;
}

/** Whether p lies within margin of any of n dots of diameter d at distance k R across the sweep. */
inline bool nearDots (juce::Point<float> p, juce::Point<float> centre, double kR, int n, double d,
                      double margin)
{
    for (int i = 0; i < n; ++i)
    {
        const double a = (i * 1.6 / (n - 1) - 0.8) * juce::MathConstants<double>::pi;
        if (p.getDistanceFrom (knobtest::pointOn (centre, kR, a)) <= 0.5 * d + margin)
            return true;
    }
    return false;
}

/** Whether p lies at least margin inside the butt-ended bar from distance d1 to d2 on angle a, of
    the given half width: a pixel whose centre passes is wholly covered by the bar. */
inline bool insideBar (juce::Point<float> p, juce::Point<float> centre, double d1, double d2, double a,
                       double halfWidth, double margin)
{
    const double ux = std::sin (a), uy = -std::cos (a);
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double along = dx * ux + dy * uy, across = dx * uy - dy * ux;
    return along >= d1 + margin && along <= d2 - margin && std::abs (across) <= halfWidth - margin;
}

/** Whether p lies within margin of the outline of the closed polygon (its edges only). */
inline bool nearOutline (juce::Point<float> p, std::initializer_list<juce::Point<float>> corners,
                         double margin)
{
    const std::vector<juce::Point<float>> q (corners);
    for (std::size_t i = 0; i < q.size(); ++i)
        if (distanceToSegment (p, q[i], q[(i + 1) % q.size()]) <= margin)
            return true;
    return false;
}

/** One probe of a colour change: the point at distance d R on angle a (radians) of a knob drawn at
    R 60, v 0.3 in two colours, and whether the two drawings differ there. */
struct ColourProbe
{
    int id;
    double d, a;
    bool changes;
    const char* what;
};

/** Runs colour probes for both families: a probe that changes must differ by more than 3 in some
    channel somewhere in the 3 x 3 pixels about its point; one that does not must be equal there. */
inline void expectColourProbes (std::initializer_list<ColourProbe> probes, juce::Colour a, juce::Colour b)
{
    const double R = 60.0, v = 0.3;
    const juce::Point<float> centre (80.0f, 80.0f);
    for (const auto family : {Family::shaded, Family::flat})
        for (const auto& probe : probes)
        {
            SCOPED_TRACE (std::string (knobtest::familyName (family)) + " " + std::to_string (probe.id) + " "
                          + probe.what);
            const auto imageA = drawAt (family, probe.id, static_cast<float> (R), v, a);
            const auto imageB = drawAt (family, probe.id, static_cast<float> (R), v, b);
            const auto p = knobtest::pointOn (centre, probe.d * R, probe.a);
            const int x0 = static_cast<int> (std::floor (p.x)), y0 = static_cast<int> (std::floor (p.y));
            int largest = 0;
            for (int y = y0 - 1; y <= y0 + 1; ++y)
                for (int x = x0 - 1; x <= x0 + 1; ++x)
                    largest = std::max (largest, knobtest::colourDistance (imageA.getPixelAt (x, y),
                                                                           imageB.getPixelAt (x, y)));
            if (probe.changes)
                EXPECT_GT (largest, 3);
            else
                EXPECT_EQ (largest, 0);
        }
}

/** Runs a colour-use case: the knob drawn in two colours at R 60, v 0.3; every pixel that differs
    must lie where the style may show its colour, and some pixel must differ. */
inline void expectColourUse (const ColourUseCase& c, juce::Colour a, juce::Colour b)
{
    SCOPED_TRACE (std::string (knobtest::familyName (c.family)) + " " + c.name);
    const double R = 60.0, v = 0.3, theta = (v * 1.6 - 0.8) * juce::MathConstants<double>::pi;
    const juce::Point<float> centre (80.0f, 80.0f);
    const auto imageA = drawAt (c.family, c.id, static_cast<float> (R), v, a);
    const auto imageB = drawAt (c.family, c.id, static_cast<float> (R), v, b);
    int changed = 0, stray = 0;
    juce::Point<int> firstStray;
    for (int y = 0; y < imageA.getHeight(); ++y)
        for (int x = 0; x < imageA.getWidth(); ++x)
            if (imageA.getPixelAt (x, y) != imageB.getPixelAt (x, y))
            {
                ++changed;
                if (!c.mayChange ({static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f}, centre, R,
                                  theta))
                    if (stray++ == 0)
                        firstStray = {x, y};
            }
    EXPECT_GT (changed, 0);
    EXPECT_EQ (stray, 0) << "first at " << firstStray.toString();
}

/** Runs a pointer case at R 60 about (80, 80): at v = 0 and v = 1 the pixel at the pointer's
    mid-point has the pointer colour, and the pixel at the point mirrored about the vertical
    through the centre does not. */
inline void expectPointer (const PointerCase& c, juce::Colour knob)
{
    SCOPED_TRACE (std::string (knobtest::familyName (c.family)) + " " + c.name);
    const double R = 60.0;
    const juce::Point<float> centre (80.0f, 80.0f);
    const auto expected = c.colour (knob);
    // The pointer at the two ends of the sweep, -0.8 pi and +0.8 pi.
    const double end = 0.8 * juce::MathConstants<double>::pi;
    for (const auto& [v, a] : {std::pair{0.0, -end}, std::pair{1.0, end}})
    {
        SCOPED_TRACE ("v " + std::to_string (v));
        const auto image = drawAt (c.family, c.id, static_cast<float> (R), v, knob, centre);
        const auto mid = knobtest::pointOn (centre, 0.5 * (c.d1 + c.d2) * R, a);
        const juce::Point<float> mirror (2.0f * centre.x - mid.x, mid.y);
        EXPECT_LE (knobtest::colourDistance (pixelAt (image, mid), expected), 3)
            << drawtest::hex (pixelAt (image, mid).getARGB()) << " expected "
            << drawtest::hex (expected.getARGB());
        EXPECT_GT (knobtest::colourDistance (pixelAt (image, mirror), expected), 24)
            << drawtest::hex (pixelAt (image, mirror).getARGB());
    }
}
} // namespace layerprobe

namespace layerprobe
{
/** Whether p lies inside the convex polygon or within margin of its edges. */
inline bool nearPolygon (juce::Point<float> p, std::initializer_list<juce::Point<float>> corners,
                         double margin)
{
    const std::vector<juce::Point<float>> q (corners);
    int positive = 0, negative = 0;
    for (std::size_t i = 0; i < q.size(); ++i)
    {
        const auto a = q[i], b = q[(i + 1) % q.size()];
        if (distanceToSegment (p, a, b) <= margin)
            return true;
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        (cross >= 0.0 ? positive : negative) += 1;
    }
    return positive == 0 || negative == 0;
}
} // namespace layerprobe
