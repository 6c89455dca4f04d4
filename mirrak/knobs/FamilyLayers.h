#pragma once

// The layers the shaded and the flat family draw each in their own way, as overloads on the
// family's context. A drawing written once over the context type, in this namespace, draws the
// shaded knob with a knobs::Ctx and the flat knob with a knobs_flat::Ctx.

#include "mirrak/knobs/KnobGeometry.h"
#include "mirrak/knobs/SharedRoutines.h"
#include "mirrak/knobs_flat/SharedRoutines.h"

namespace mirrak::juce_adapter::knobs::family
{
using knobs::arcStroke;
using knobs::dots;
using knobs::woodKnob;
using knobs_flat::arcStroke;
using knobs_flat::dots;
using knobs_flat::woodKnob;

/** Contact shadow under a round body of radius r: the shaded shadow with spread s, or the flat
    drop shadow (which has no spread). */
inline void bodyShadow (const knobs::Ctx& ctx, float r, float s = 1.0f)
{
    knobs::shadow (ctx, r, s);
}

inline void bodyShadow (const knobs_flat::Ctx& ctx, float r, float /*s*/ = 1.0f)
{
    knobs_flat::shadow (ctx, r);
}

/** Edge ring r of width w in c: shaded, the rim's diagonal gradient from c.brighter (0.4) to
    c.darker (0.6); flat, solid c. */
inline void edgeRing (const knobs::Ctx& ctx, float r, juce::Colour c, float w)
{
    rim (ctx, r, c, w);
}

inline void edgeRing (const knobs_flat::Ctx& ctx, float r, juce::Colour c, float w)
{
    ring (ctx, r, w, c);
}

/** The highlight ellipse of radius q at the alpha byte: shaded (1.25, 0.68, -0.22, -0.42), flat
    (1.2, 0.7, -0.25, -0.45). */
inline void gloss (const knobs::Ctx& ctx, float q, juce::uint8 alpha)
{
    highlight (ctx, q, 1.25f, 0.68f, -0.22f, -0.42f, alpha);
}

inline void gloss (const knobs_flat::Ctx& ctx, float q, juce::uint8 alpha)
{
    highlight (ctx, q, 1.2f, 0.7f, -0.25f, -0.45f, alpha);
}

/** The shadow of the pointer line from d1 to d2 of thickness w: shaded 0x60000000 moved by
    (+0.35, +0.5) px, flat 0x66000000 moved by (+0.6, +0.8) px. */
inline void pointerDropShadow (const knobs::Ctx& ctx, float d1, float d2, float w)
{
    pointerShadow (ctx, d1, d2, w, juce::Colour (0x60000000), 0.35f, 0.5f);
}

inline void pointerDropShadow (const knobs_flat::Ctx& ctx, float d1, float d2, float w)
{
    pointerShadow (ctx, d1, d2, w, juce::Colour (0x66000000), 0.6f, 0.8f);
}
} // namespace mirrak::juce_adapter::knobs::family
