#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::knobs
{
/** The knob position recovered from its angle: (angle / pi + 0.8) / 1.6, clamped to 0..1. */
double positionFromAngle (float angle);

/** The fixed arc of 21 segments of the digital segment knob, shared by its shaded and flat
    drawers. Segment k lies on the angle (1.6 f - 0.8) pi with f = (k + 0.5) / 21; segments with
    f > 0.88 (18 to 20) are 0xFFE4412C, the others the knob colour. Segment k is lit when
    k / 21 <= v (v from positionFromAngle; the same test as f <= v + 1/42 without its rounding tie
    at v = 0): a glow from 0.7 R to 0.99 R, width 0.187 R, at alpha 0x47, then the segment from
    0.74 R to 0.96 R, width 0.11 R; an unlit segment is the latter at alpha 0x21. */
void drawSegmentArc (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                     juce::Colour colour);

/** The fixed fan of 17 lines of the phosphor knob, shared by its shaded and flat drawers. Line k
    (f = k / 16) runs on the angle (1.6 f - 0.8) pi from 0.22 R to (0.4 + 0.46 f) R; it is lit when
    f <= v + 1/34: width 3.0 in the knob colour at alpha 0x40, then width 1.1 in
    colour.brighter (0.2); an unlit line is width 1.1 at alpha 0x29. */
void drawPhosphorFan (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                      juce::Colour colour);

/** The fixed ring of 15 LED dots of the LED knob, shared by its shaded and flat drawers. LED i
    (u = i / 14) sits at 0.86 R on the angle (1.6 u - 0.8) pi; it is lit when u <= v + 1/30: a disc
    of radius 0.1 R at alpha 0x4C, then one of radius 0.05 R in colour.brighter (0.3); an unlit LED
    is the small disc at alpha 0x29. */
void drawLedRing (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                  juce::Colour colour);

/** The track and value glow of the neon knob, shared by its shaded and flat drawers: arcs of radius
    0.88 R about centre, mitred joints and butt ends. The track runs over the whole sweep, width
    0.07 R, at alpha 0x24; when the angle is more than 0.01 rad past the start of the sweep the arc
    from the start to the angle is stroked at widths 0.28, 0.21 and 0.14 R at alpha 0x12, 0x24 and
    0x36, then 0.07 R in the colour and 0.025 R in colour.brighter (0.8). */
void drawNeonArcs (juce::Graphics& g, juce::Point<float> centre, float radius, float angle,
                   juce::Colour colour);

/** The fixed chamfered octagon of the frame knob, h its half width: the closed path through
    (-e, -h), (e, -h), (h, -e), (h, e), (e, h), (-e, h), (-h, e), (-h, -e) about centre, e = 0.62 h. */
juce::Path chamferedFrame (juce::Point<float> centre, float h);

/** The closed path through the n points at distance r about centre on the angles a0 + 2 pi j / n. */
juce::Path regularPolygon (juce::Point<float> centre, float r, float a0, int n);
} // namespace mirrak::juce_adapter::knobs
