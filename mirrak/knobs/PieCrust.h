#pragma once

// The serrated pie-crust outline shared by both families' pie-crust knobs.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** Closed path through 48 points turning with the knob: point k (0 to 47) lies on the angle
    ctx.angle + k pi / 24, at distance r for even k (the teeth) and q for odd k (the notches). */
template <typename Ctx>
juce::Path pieCrust (const Ctx& ctx, float r, float q)
{
    juce::Path path;
    for (int k = 0; k < 48; ++k)
    {
        const float a = ctx.angle + static_cast<float> (k) * juce::MathConstants<float>::pi / 24.0f;
        const float d = (k % 2 == 0) ? r : q;
        const juce::Point<float> point (ctx.centre.x + d * std::sin (a), ctx.centre.y - d * std::cos (a));
        if (k == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    path.closeSubPath();
    return path;
}
} // namespace mirrak::juce_adapter::knobs
