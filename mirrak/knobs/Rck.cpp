// Small black rack-unit knob: a fluted skirt, a satin top with fine rings, a soft contact shadow
// and a bright pointer in the knob colour unless that colour is too dark to show.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RackPointer.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawRck (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.88f * R, r2 = 0.74f * r1;
    const auto pointerColour = rackPointerColour (ctx.colour, juce::Colour (0xFFF6F6F2));

    shadow (ctx, r1, 1.35f);
    barrelWall (ctx, r1, 0.0f, 0.0f, juce::Colour (0xFF45484C), juce::Colour (0xFF060708));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF323538), juce::Colour (0xFF060708)));
    drawRidgeRing (ctx, {64, 0.76f * r1, 0.995f * r1, 2.2f, 1.6f, 0.56f, juce::Colour (0xFF030304),
                         juce::Colour (0xFF686D73)});
    ring (ctx, r1, 1.1f, diagonal (ctx, 0.707f * r1, juce::Colour (0x65FFFFFF), juce::Colour (0xFF000000)));

    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF45484C), juce::Colour (0xFF0D0E10)));
    anisotropicSheen (ctx, r2, 0.22f);
    for (int k = 1; k <= 7; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 7.2f, 0.6f,
              juce::Colour (k % 2 == 1 ? 0x0EFFFFFFu : 0x12000000u));
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, juce::Colour (0x88FFFFFF), juce::Colour (0x66000000)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x40);

    pointerShadow (ctx, 0.12f * r1, 0.97f * r1, 0.075f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.12f * r1, 0.97f * r1, 0.075f * R, pointerColour);
}
} // namespace mirrak::juce_adapter::knobs
