#pragma once

// The perspective grid and horizon glow of the neon grid knob, shared by both families.

#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs
{
/** Draws, clipped to the face circle of radius r about the centre, in the knob colour: nine lines
    converging on the horizon 0.05 r below the centre, five cross lines on whole pixel rows at
    y = centre.y + 0.05 r + 0.95 r (j/5)^2 (j = 1 to 5, truncated), and a glow fading upwards from
    the horizon over 0.65 r. Restores the graphics state. */
template <typename Ctx>
void gridFace (const Ctx& ctx, float r)
{
    auto& g = *ctx.g;
    const float cx = ctx.centre.x, cy = ctx.centre.y;
    const float horizon = cy + 0.05f * r;

    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path face;
    face.addEllipse (circleBounds (ctx, r));
    g.reduceClipRegion (face);

    g.setColour (ctx.colour.withAlpha (static_cast<juce::uint8> (0x47)));
    for (int k = -4; k <= 4; ++k)
    {
        const auto kf = static_cast<float> (k);
        g.drawLine (cx + 0.09f * kf * r, horizon, cx + 0.5f * kf * r, cy + r, 0.8f);
    }
    for (int j = 1; j <= 5; ++j)
    {
        const float t = static_cast<float> (j) / 5.0f;
        const auto row = static_cast<int> (horizon + 0.95f * r * t * t);
        g.drawHorizontalLine (row, cx - r, cx + r);
    }

    g.setGradientFill (juce::ColourGradient (ctx.colour.withAlpha (static_cast<juce::uint8> (0x59)), cx,
                                             horizon, juce::Colour (0x00000000), cx, cy - 0.6f * r, false));
    g.fillRect (juce::Rectangle<float> (cx - r, cy - 0.6f * r, 2.0f * r, 0.65f * r));
}
} // namespace mirrak::juce_adapter::knobs
