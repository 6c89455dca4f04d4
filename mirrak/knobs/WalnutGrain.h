#pragma once

// The walnut grain of the chrome-collared wooden knob, shared by both families.

#include "mirrak/knobs/KnobGeometry.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** Eleven wavy grain lines across the top face of radius r, clipped to it and turned with the
    knob: line k (-5 to 5) runs through x = centre.x - r + j r / 8, y = centre.y + r (0.17 k +
    0.05 sin (0.6 j + k)) for j = 0 to 16, stroked 0.8 px in 0x40201008, mitred, butt ends.
    Restores the graphics state. */
template <typename Ctx>
void walnutGrain (const Ctx& ctx, float r)
{
    auto& g = *ctx.g;
    const float cx = ctx.centre.x, cy = ctx.centre.y;
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path face;
    face.addEllipse (circleBounds (ctx, r));
    g.reduceClipRegion (face);
    g.addTransform (juce::AffineTransform::rotation (ctx.angle, cx, cy));
    g.setColour (juce::Colour (0x40201008));

    const juce::PathStrokeType stroke (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (int k = -5; k <= 5; ++k)
    {
        juce::Path line;
        for (int j = 0; j <= 16; ++j)
        {
            const auto jf = static_cast<float> (j);
            const juce::Point<float> point (
                cx - r + jf * r / 8.0f,
                cy
                    + r
                          * (0.17f * static_cast<float> (k)
                             + 0.05f * std::sin (0.6f * jf + static_cast<float> (k))));
            if (j == 0)
                line.startNewSubPath (point);
            else
                line.lineTo (point);
        }
        g.strokePath (line, stroke);
    }
}
} // namespace mirrak::juce_adapter::knobs
