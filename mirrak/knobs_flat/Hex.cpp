// Flat hexagonal knob: fixed frame with a point at the top, tinted glass, glowing outline, inner
// hexagon, light pointer line.

#include "mirrak/knobs/Hexagons.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawHex (const Ctx& ctx)
{
    auto& g = *ctx.g;
    const float R = ctx.radius;
    const float e = 0.92f * R;
    const auto c = ctx.colour;
    // Both hexagons are built from the centre and R alone, without ctx.angle, so the frame stays
    // put while the knob turns.
    const auto outer = knobs::outerHexagon (ctx.centre, R);
    const auto inner = knobs::innerHexagon (ctx.centre, R);
    const juce::PathStrokeType::JointStyle mitred = juce::PathStrokeType::mitered;

    // The shadow is the outline itself moved by 1.5 and 3 px whatever R is; it goes down before
    // the glass, which leaves it showing only along the lower right.
    g.setColour (juce::Colour (0x55000000));
    g.fillPath (outer, juce::AffineTransform::translation (1.5f, 3.0f));
    g.setGradientFill (diagonal (ctx, e, c.darker (0.8f), juce::Colour (0xFF050607)));
    g.fillPath (outer);
    // A 4 px stroke at a quarter opacity under the 1.3 px one leaves about 1.35 px of glow on
    // either side of the line.
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x40)));
    g.strokePath (outer, juce::PathStrokeType (4.0f, mitred, juce::PathStrokeType::butt));
    g.setColour (c);
    g.strokePath (outer, juce::PathStrokeType (1.3f, mitred, juce::PathStrokeType::butt));
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x73)));
    g.strokePath (inner, juce::PathStrokeType (0.9f, mitred, juce::PathStrokeType::butt));

    pointerShadow (ctx, 0.12f * e, 0.6f * e, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.12f * e, 0.6f * e, 0.07f * R, c.brighter (0.5f));
}
} // namespace mirrak::juce_adapter::knobs_flat
