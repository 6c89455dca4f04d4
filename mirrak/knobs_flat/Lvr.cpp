// Flat black bar lever turning over a round black hub, coloured stripe at the outer end, fixed
// dotted scale.

#include "mirrak/knobs/Drawers.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawLvr (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float cx = ctx.centre.x;
    const float cy = ctx.centre.y;

    dots (ctx, 0.95f, 11, 0.04f * R, juce::Colour (0xFFC7CCCE));
    shadow (ctx, 0.5f * R);

    {
        // Lever, drawn upright about the centre in a frame rotated by the knob's angle.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (ctx.angle, cx, cy));
        const juce::Rectangle<float> lever (cx - 0.17f * R, cy - 0.93f * R, 0.34f * R, 1.3f * R);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4C4D51), cx - 0.17f * R, cy,
                                                 juce::Colour (0xFF050506), cx + 0.17f * R, cy, false));
        g.fillRoundedRectangle (lever, 0.08f * R);
        g.setColour (juce::Colour (0x40FFFFFF));
        g.drawRoundedRectangle (lever, 0.08f * R, 0.7f);
        g.setColour (ctx.colour);
        g.fillRect (juce::Rectangle<float> (cx - 0.04f * R, cy - 0.9f * R, 0.08f * R, 0.32f * R));
    }

    const float hub = 0.3f * R;
    disc (ctx, hub, diagonal (ctx, hub, juce::Colour (0xFF3E3F43), juce::Colour (0xFF060607)));
    ring (ctx, hub, 0.8f, juce::Colour (0x44FFFFFF));
}
} // namespace mirrak::juce_adapter::knobs_flat
