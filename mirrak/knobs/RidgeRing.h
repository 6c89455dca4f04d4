#pragma once

#include "mirrak/knobs/KnobContext.h"

namespace mirrak::juce_adapter::knobs
{
/** One ring of knurl ridges that turns with the knob: count radial segments from distance d1 to
    d2 about the centre, lit from the upper left. Widths in pixels; dark is the ridge colour facing
    away from the light, light the one facing it. */
struct RidgeRing
{
    int count;
    float d1;
    float d2;
    float shadowWidth;
    float ridgeWidth;
    float glintWidth;
    juce::Colour dark;
    juce::Colour light;
};

/** Ridge i lies on the angle a = angle + 2 pi i / count with light L = 0.5 + 0.38 (cos a - sin a)
    clamped to 0..1; it is drawn as a shadow moved by (+0.6, +0.8) px in 0xAA000000, the ridge in
    dark.interpolatedWith (light, L), and for L > 0.38 a glint moved 0.25 px towards the centre in
    0x60FFFFFF. */
void drawRidgeRing (const Ctx& ctx, const RidgeRing& ring);
} // namespace mirrak::juce_adapter::knobs
