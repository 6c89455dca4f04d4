/*
 * Draws the value scales and outlines of the digital knobs straight onto a juce::Graphics. The
 * segment, line and LED scales turn the knob angle back into a position from 0 to 1, then compare
 * each mark's own fraction of the sweep with it to choose lit or unlit. The neon arcs work on the
 * angle itself, and the two path builders only return geometry. No state is kept between calls.
 */
#include "mirrak/knobs/DigitalScales.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::knobs
{
namespace
{
// Unit vector for an angle measured clockwise from straight up, with y growing downwards: 0 gives
// (0, -1) and pi / 2 gives (1, 0).
juce::Point<float> towards (float a)
{
    return {std::sin (a), -std::cos (a)};
}

// Inverse of positionFromAngle within the sweep: 0 gives -0.8 pi, 0.5 gives 0 (straight up) and 1
// gives 0.8 pi. f is not clamped here.
float sweepAngle (double f)
{
    return static_cast<float> ((1.6 * f - 0.8) * juce::MathConstants<double>::pi);
}
} // namespace

double positionFromAngle (float angle)
{
    return std::clamp ((static_cast<double> (angle) / juce::MathConstants<double>::pi + 0.8) / 1.6, 0.0, 1.0);
}

void drawSegmentArc (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                     juce::Colour colour)
{
    constexpr int segments = 21;
    const double v = positionFromAngle (angle);
    const auto red = juce::Colour (0xFFE4412C);

    for (int k = 0; k < segments; ++k)
    {
        const double f = (k + 0.5) / segments;
        const auto u = towards (sweepAngle (f));
        const auto c = f > 0.88 ? red : colour;
        // Tests the segment's start, not its middle, so segment 0 is lit even at the minimum. At v
        // = 0.5 segments 0 to 10 are lit, as 10 / 21 = 0.476 and 11 / 21 = 0.524.
        if (static_cast<double> (k) / segments <= v)
        {
            g.setColour (c.withAlpha (static_cast<juce::uint8> (0x47)));
            // The wide glow goes down first; the narrower segment below is then painted over it in
            // whichever colour the branch left set.
            g.drawLine ({centre + u * (0.7f * radius), centre + u * (0.99f * radius)}, 0.187f * radius);
            g.setColour (c);
        }
        else
        {
            g.setColour (c.withAlpha (static_cast<juce::uint8> (0x21)));
        }
        g.drawLine ({centre + u * (0.74f * radius), centre + u * (0.96f * radius)}, 0.11f * radius);
    }
}

void drawPhosphorFan (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                      juce::Colour colour)
{
    constexpr int lines = 17;
    const double t = positionFromAngle (angle) + 1.0 / 34.0;

    for (int k = 0; k < lines; ++k)
    {
        const double f = k / 16.0;
        const auto u = towards (sweepAngle (f));
        const juce::Line<float> line (centre + u * (0.22f * radius),
                                      centre + u * (static_cast<float> (0.4 + 0.46 * f) * radius));
        if (f <= t)
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x40)));
            g.drawLine (line, 3.0f);
            g.setColour (colour.brighter (0.2f));
        }
        else
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x29)));
        }
        g.drawLine (line, 1.1f);
    }
}

void drawLedRing (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                  juce::Colour colour)
{
    constexpr int leds = 15;
    // Again just under half a step, here 1/14: at position 0.5, t is 0.533 and LEDs 0 to 7 are
    // lit.
    const double t = positionFromAngle (angle) + 1.0 / 30.0;
    const auto dot = [&g] (juce::Point<float> p, float r)
    { g.fillEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r); };

    for (int i = 0; i < leds; ++i)
    {
        const double u = i / 14.0;
        const auto p = centre + towards (sweepAngle (u)) * (0.86f * radius);
        if (u <= t)
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x4C)));
            dot (p, 0.1f * radius);
            g.setColour (colour.brighter (0.3f));
        }
        else
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x29)));
        }
        dot (p, 0.05f * radius);
    }
}

void drawNeonArcs (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                   juce::Colour colour)
{
    const float start = -0.8f * juce::MathConstants<float>::pi;
    const float r = 0.88f * radius;
    // Each stroke begins at the start of the sweep; only its end, width and colour vary.
    const auto stroke = [&] (float to, float width, juce::Colour c)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, start, to, true);
        g.setColour (c);
        g.strokePath (
            arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    // The sweep is symmetric about straight up, so -start is its far end.
    stroke (-start, 0.07f * radius, colour.withAlpha (static_cast<juce::uint8> (0x24)));
    // This limit is start + 0.01 written out as a number, so it must change along with start.
    if (angle > -2.5032742f)
    {
        // Widest and faintest first: the translucent strokes add up towards the middle, and the
        // solid core must come after them to stay on top.
        stroke (angle, 0.28f * radius, colour.withAlpha (static_cast<juce::uint8> (0x12)));
        stroke (angle, 0.21f * radius, colour.withAlpha (static_cast<juce::uint8> (0x24)));
        stroke (angle, 0.14f * radius, colour.withAlpha (static_cast<juce::uint8> (0x36)));
        stroke (angle, 0.07f * radius, colour);
        stroke (angle, 0.025f * radius, colour.brighter (0.8f));
    }
}

juce::Path chamferedFrame (juce::Point<float> centre, float h)
{
    // Cuts 0.38 h off both sides of each corner, giving 45-degree chamfers: h = 10 joins (6.2,
    // -10) to (10, -6.2).
    const float e = 0.62f * h;
    const juce::Point<float> corners[] = {{-e, -h}, {e, -h}, {h, -e}, {h, e},
                                          {e, h},   {-e, h}, {-h, e}, {-h, -e}};
    juce::Path path;
    path.startNewSubPath (centre + corners[0]);
    for (int j = 1; j < 8; ++j)
        path.lineTo (centre + corners[j]);
    path.closeSubPath();
    return path;
}

juce::Path regularPolygon (juce::Point<float> centre, float r, float a0, int n)
{
    juce::Path path;
    // With a0 = 0 and n = 6 the first point is straight up and the others follow clockwise every
    // 60 degrees.
    for (int j = 0; j < n; ++j)
    {
        const auto p =
            centre
            + towards (a0
                       + static_cast<float> (j) * juce::MathConstants<float>::twoPi / static_cast<float> (n))
                  * r;
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    path.closeSubPath();
    return path;
}
} // namespace mirrak::juce_adapter::knobs
