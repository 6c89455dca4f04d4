// Black bar lever turning over a round black hub, a coloured stripe at the lever's outer end,
// fixed dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs
{
void drawLvr (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float cx = ctx.centre.x;
    const float cy = ctx.centre.y;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, 0.5f * R, 1.25f);

    {
        // Lever, drawn upright about the centre in a frame rotated by the knob's angle.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (ctx.angle, cx, cy));
        const juce::Rectangle<float> lever (cx - 0.17f * R, cy - 0.93f * R, 0.34f * R, 1.3f * R);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF52555A), cx - 0.17f * R, cy,
                                                 juce::Colour (0xFF08090A), cx + 0.17f * R, cy, false));
        g.fillRoundedRectangle (lever, 0.08f * R);
        g.setColour (juce::Colour (0x50FFFFFF));
        g.drawRoundedRectangle (lever, 0.08f * R, 0.8f);
        g.setColour (ctx.colour);
        g.fillRect (juce::Rectangle<float> (cx - 0.045f * R, cy - 0.91f * R, 0.09f * R, 0.34f * R));
    }

    const float hub = 0.32f * R;
    disc (ctx, hub, diagonal (ctx, hub, juce::Colour (0xFF45484C), juce::Colour (0xFF08090A)));
    ring (ctx, hub, 1.0f, diagonal (ctx, 0.707f * hub, juce::Colour (0x66FFFFFF), juce::Colour (0x88000000)));
}
} // namespace mirrak::juce_adapter::knobs
