// Flat lit band in the knob colour along a fixed track from the start of the sweep to the pointer,
// red over the last part of the sweep, around a small dark cap with a pointer line.

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

#include <algorithm>

namespace mirrak::juce_adapter::knobs_flat
{
void drawArc (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.84f * R;
    const float w = 0.17f * R;
    const float r2 = 0.6f * R;
    // Sweep start and the angle of v = 0.86, where the band turns red.
    constexpr float a0 = -0.8f * juce::MathConstants<float>::pi;
    constexpr float aRed = 0.576f * juce::MathConstants<float>::pi;
    const float bandEnd = std::min (ctx.angle, aRed);

    arcStroke (ctx, r1, a0, -a0, w, ctx.colour.withAlpha (static_cast<juce::uint8> (0x24)));
    arcStroke (ctx, r1, a0, bandEnd, 1.6f * w, ctx.colour.withAlpha (static_cast<juce::uint8> (0x38)));
    arcStroke (ctx, r1, a0, bandEnd, w, ctx.colour);
    arcStroke (ctx, r1, aRed, ctx.angle, w, juce::Colour (0xFFE4412C));

    shadow (ctx, r2);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF2A2C30), juce::Colour (0xFF08090A)));
    ring (ctx, r2, 0.8f, juce::Colour (0xFF000000));
    highlight (ctx, r2, 1.2f, 0.7f, -0.25f, -0.45f, 0x12);
    pointerShadow (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.14f * r2, 0.84f * r2, 0.07f * R, ctx.colour.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs_flat
