#pragma once

#include "mirrak/knobs/KnobContext.h"

namespace mirrak::juce_adapter::knobs_flat
{
/** One ring of knurl ridges that turns with the knob, flat form: count radial segments from
    distance d1 to d2 about the centre, width in pixels, shaded from dark to light towards the
    upper left; no shadows and no glints. */
struct RidgeRing
{
    int count;
    float d1;
    float d2;
    float width;
    juce::Colour dark;
    juce::Colour light;
};

/** Ridge i lies on the angle a = angle + 2 pi i / count, drawn in dark.interpolatedWith (light, L)
    with L = 0.5 + 0.35 (cos a - sin a) clamped to 0..1. */
void drawRidgeRing (const Ctx& ctx, const RidgeRing& ring);
} // namespace mirrak::juce_adapter::knobs_flat
