// Silver skirt carrying 21 dark dots, a dark fluted cylinder and a silver cap with a dark pointer.
// No layer takes the knob colour.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/RidgeRing.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
// Paints three tiers back to front, skirt, cylinder and cap, each covering the middle of the one
// below, so the order of the calls decides what stays visible. Radii scale with ctx.radius, while
// the rim widths are fixed.
void drawSlv (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.95f * R, r2 = 0.66f * R, r3 = 0.74f * r2;

    shadow (ctx, r1, 1.25f);
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFFECEFF0), juce::Colour (0xFF727A7E)));
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, juce::Colour (0x88FFFFFF), juce::Colour (0x66000000)));
    // Must follow the skirt disc, which would paint over the dots. At 0.82 R they fall between the
    // cylinder's edge, 0.66 R, and the skirt's, 0.95 R.
    dots (ctx, 0.82f, 21, 0.045f * R, juce::Colour (0xFF15181A));

    shadow (ctx, r2, 1.05f);
    disc (ctx, r2, diagonal (ctx, r2, juce::Colour (0xFF303437), juce::Colour (0xFF090B0C)));
    drawRidgeRing (ctx, {48, 0.82f * r2, 0.98f * r2, 1.9f, 1.3f, 0.455f, juce::Colour (0xFF060809),
                         juce::Colour (0xFF555D62)});
    ring (ctx, r2, 1.0f, diagonal (ctx, 0.707f * r2, juce::Colour (0x40FFFFFF), juce::Colour (0xFF000000)));

    disc (ctx, r3, diagonal (ctx, r3, juce::Colour (0xFFFFFFFF), juce::Colour (0xFF98A0A4)));
    anisotropicSheen (ctx, r3, 0.28f);
    ring (ctx, r3, 0.8f, diagonal (ctx, 0.707f * r3, juce::Colour (0x99FFFFFF), juce::Colour (0x55000000)));
    highlight (ctx, r3, 1.25f, 0.68f, -0.22f, -0.42f, 0x33);

    // The pointer ends at 0.8 * 0.66 R = 0.528 R, past the cap's rim at about 0.488 R but short of
    // the fluting, which starts near 0.541 R.
    pointerShadow (ctx, 0.12f * r3, 0.8f * r2, 0.065f * R + 0.6f, juce::Colour (0x60000000), 0.35f, 0.5f);
    pointerLine (ctx, 0.12f * r3, 0.8f * r2, 0.065f * R, juce::Colour (0xFF0C0E10));
}
} // namespace mirrak::juce_adapter::knobs
