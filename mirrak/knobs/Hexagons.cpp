/*
 * Builds two concentric, closed hexagon paths from a centre and a radius alone, so neither turns
 * with the knob's angle.
 */
#include "mirrak/knobs/Hexagons.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
juce::Path outerHexagon (juce::Point<float> centre, float radius)
{
    const float d = 0.92f * radius;
    juce::Path path;
    for (int k = 0; k < 6; ++k)
    {
        const float a = static_cast<float> (k) * juce::MathConstants<float>::pi / 3.0f;
        // With radius 100, k = 1 lands 79.7 right of and 46 above the centre, so the corners run
        // clockwise.
        const juce::Point<float> point (centre.x + d * std::sin (a), centre.y - d * std::cos (a));
        if (k == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    path.closeSubPath();
    return path;
}

juce::Path innerHexagon (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addPolygon (centre, 6, 0.62f * 0.92f * radius, 0.0f);
    return path;
}
} // namespace mirrak::juce_adapter::knobs
