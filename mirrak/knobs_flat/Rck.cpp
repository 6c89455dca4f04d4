// Small black rack-unit knob: a fluted skirt, a satin top with fine rings, a soft contact shadow
// and a bright pointer in the knob colour unless that colour is too dark to show.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RackPointer.h"
#include "mirrak/knobs_flat/RidgeRing.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawRck (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.78f * r1;
    const auto c = ctx.centre;
    const auto pointerColour = knobs::rackPointerColour (ctx.colour, juce::Colour (0xFFF2F2F0));

    // Contact shadow: six discs about one centre 2.6 px low, largest first.
    g.setColour (juce::Colour (0x12000000));
    for (const float grow : {5.4f, 4.5f, 3.6f, 2.7f, 1.8f, 0.9f})
        g.fillEllipse (circleBounds (ctx, r1 + grow) + juce::Point<float> (0.8f, 2.6f));

    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF2B2C2E), juce::Colour (0xFF050506)));
    drawRidgeRing (ctx,
                   {72, 0.8f * r1, 0.995f * r1, 0.9f, juce::Colour (0xFF030304), juce::Colour (0xFF4A4C50)});
    ring (ctx, r1, 1.0f, juce::Colour (0xFF000000));

    disc (ctx, r2,
          juce::ColourGradient (juce::Colour (0xFF4A4B4F), c + juce::Point<float> (-0.35f * r2, -0.45f * r2),
                                juce::Colour (0xFF0D0D0F), c + juce::Point<float> (0.7f * r2, 0.8f * r2),
                                true));
    for (int k = 1; k <= 7; ++k)
        ring (ctx, static_cast<float> (k) * r2 / 7.5f, 0.6f,
              juce::Colour (k % 2 == 1 ? 0x0CFFFFFFu : 0x0C000000u));
    ring (ctx, r2, 1.0f, juce::Colour (0x55000000));
    ring (ctx, r2 - 0.8f, 0.7f, juce::Colour (0x22FFFFFF));

    pointerShadow (ctx, 0.16f * r1, 0.96f * r1, 0.115f * R, juce::Colour (0x99000000), 0.7f, 0.9f);
    pointerLine (ctx, 0.16f * r1, 0.96f * r1, 0.085f * R, pointerColour);
}
} // namespace mirrak::juce_adapter::knobs_flat
