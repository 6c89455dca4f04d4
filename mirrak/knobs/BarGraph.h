#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::knobs
{
/** The 14 radial bars of the bar-graph knob, shared by its shaded and flat drawers. Bar i
    (b = (i + 0.5) / 14) lies on the angle (1.6 b - 0.8) pi from 0.64 R to 0.64 R + (0.26 b + 0.1) R,
    width 0.1 R; bars 12 and 13 are 0xFFE4412C, the others the knob colour. A bar is lit when
    i / 14 <= v, with v = (angle / pi + 0.8) / 1.6 clamped to 0..1 (the same test as b <= v + 1/28,
    free of its rounding tie at v = 0); an unlit bar keeps its colour with alpha byte 0x24. */
void drawBarGraph (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                   juce::Colour colour);
} // namespace mirrak::juce_adapter::knobs
