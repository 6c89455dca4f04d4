#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::knobs
{
/** The fixed outer hexagon of the hexagonal knob (both families): the closed path through the
    points at distance 0.92 R on the angles 0, 60, ..., 300 degrees, the first straight above the
    centre. */
juce::Path outerHexagon (juce::Point<float> centre, float radius);

/** The inner hexagon: Path::addPolygon about the centre, 6 sides, radius 0.62 x 0.92 R, start
    angle 0 (same orientation as the outer one). */
juce::Path innerHexagon (juce::Point<float> centre, float radius);
} // namespace mirrak::juce_adapter::knobs
