// Neon grid knob: a dark face with a fixed perspective grid and a horizon glow in the knob colour,
// a ring and dotted ring in the knob colour and a light pointer.

#include "mirrak/knobs/GridFace.h"
#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs_flat/Drawers.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs_flat
{
void drawGrd (const Ctx& ctx)
{
    const float R = ctx.radius;
    const float r1 = 0.8f * R;

    dots (ctx, 0.95f, 21, 0.04f * R, ctx.colour.withAlpha (static_cast<juce::uint8> (0xCC)));
    disc (ctx, r1, diagonal (ctx, r1, juce::Colour (0xFF0A0F16), juce::Colour (0xFF020306)));
    knobs::gridFace (ctx, r1);
    ring (ctx, r1, 1.3f, ctx.colour);

    pointerShadow (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R + 0.6f, juce::Colour (0x66000000), 0.6f, 0.8f);
    pointerLine (ctx, 0.1f * r1, 0.96f * r1, 0.07f * R, ctx.colour.brighter (0.8f));
}
} // namespace mirrak::juce_adapter::knobs_flat
