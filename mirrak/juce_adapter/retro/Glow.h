#pragma once

// Neon-like strokes for the retro meter faces and sliders. Message thread only; no state.

#include "mirrak/juce_adapter/DrawingSwitches.h"

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter::retro
{
/** Strokes path as a glowing line. With glowEnabled: four halos in colour at widths 7.4, 5.8, 4.2
    and 2.6 x width with alpha 0.05, 0.10, 0.15 and 0.20 x intensity (saturating at 0 and 1), the
    core in colour at width, and a highlight at 0.35 x width in colour.brighter (0.7) with alpha
    0xE6; all with curved joints and rounded ends. Without glowEnabled only the core, with mitred
    joints and butt ends. An empty path draws nothing. */
void glowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width,
                 float intensity);

/** Strokes bands of a half-circle gauge that opens downwards around a fixed centre. A position
    along the gauge runs from 0 (left end) over 0.5 (top) to 1 (right end). Holds the graphics
    context by reference: use it within the paint call that made it. */
class ArcGauge
{
public:
    ArcGauge (juce::Graphics& g, juce::Point<float> gaugeCentre) noexcept
        : graphics (g)
        , centre (gaugeCentre)
    {
    }

    /** Strokes the arc of the given radius from position from to position to (backwards when from
        is greater), width wide with curved joints and butt ends. Equal positions draw nothing; a
        non-finite position is taken as 0. */
    void operator() (float from, float to, float radius, float width, juce::Colour colour) const;

private:
    juce::Graphics& graphics;
    juce::Point<float> centre;
};

/** The arc gauge around centre, drawing into g. */
inline ArcGauge drawArcGauge (juce::Graphics& g, juce::Point<float> gaugeCentre) noexcept
{
    return ArcGauge (g, gaugeCentre);
}
} // namespace mirrak::juce_adapter::retro
