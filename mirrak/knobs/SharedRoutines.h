#pragma once

// Drawing routines shared by the shaded knob drawers. Lengths in pixels unless called a factor.

#include "mirrak/knobs/KnobContext.h"

namespace mirrak::juce_adapter::knobs
{
/** Contact shadow under a round body of radius r with spread s: four tight black rings (alpha
    0x38) of radius r + 1.6 down to r + 0.4, moved 0.5 px down, then six soft ones (alpha 0x0E) of
    radius r + 4.2 s down to r + 0.7 s, moved by (0.05, 0.08) r s times 1 down to 1/6. */
void shadow (const Ctx& ctx, float r, float s);

/** The side wall of a cylinder: disc r with a diagonal gradient over 0.707 r from c1 to c2, then
    a 1 px ring in c2.darker (0.3). The two middle parameters have no effect. */
void barrelWall (const Ctx& ctx, float r, float unusedX, float unusedY, juce::Colour c1, juce::Colour c2);

/** Two fixed wedges of brushed-metal light out to radius r (upper left and lower right), each
    fading from white at opacity a at the centre to transparent at the middle of its outer edge. */
void anisotropicSheen (const Ctx& ctx, float r, float a);

/** The dotted scale ring: n >= 2 dots of diameter d at distance k R across the 288-degree sweep,
    in c, turned dark or light to suit ctx.darkMarks. */
void dots (const Ctx& ctx, float k, int n, float d, juce::Colour c);

/** A turned wooden knob of radius 0.86 R: body c1 to c2, top face c3 to c4, grain lines in c5
    turning with the knob, and a pointer line in ctx.colour.brighter (0.4). */
void woodKnob (const Ctx& ctx, juce::Colour c1, juce::Colour c2, juce::Colour c3, juce::Colour c4,
               juce::Colour c5);

/** Ring r of width w with a diagonal gradient over 0.707 r from c.brighter (0.4) to c.darker (0.6). */
void rim (const Ctx& ctx, float r, juce::Colour c, float w);

/** The arc of radius r from angle a0 to a1, width w, curved joints and butt ends; nothing when
    a1 <= a0 + 0.001. */
void arcStroke (const Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c);
} // namespace mirrak::juce_adapter::knobs
