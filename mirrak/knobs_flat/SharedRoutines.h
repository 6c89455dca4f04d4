#pragma once

// Drawing routines shared by the flat knob drawers. Lengths in pixels unless called a factor.

#include "mirrak/knobs/KnobContext.h"

namespace mirrak::juce_adapter::knobs_flat
{
/** Flat drop shadow under a round body of radius r: five black circles (alpha 0x0B) of radius
    r + 4.0 down to r + 0.8, each moved by (+1, +3) px. */
void shadow (const Ctx& ctx, float r);

/** The dotted scale ring: n >= 2 dots of diameter d at distance k R across the 288-degree sweep,
    in c, turned dark or light to suit ctx.darkMarks. */
void dots (const Ctx& ctx, float k, int n, float d, juce::Colour c);

/** A flat turned wooden knob of radius 0.86 R: body c1 to c2, top face c3 to c4, grain lines in
    c5 turning with the knob, and a pointer line in ctx.colour.brighter (0.3). */
void woodKnob (const Ctx& ctx, juce::Colour c1, juce::Colour c2, juce::Colour c3, juce::Colour c4,
               juce::Colour c5);

/** The arc of radius r from angle a0 to a1, width w, curved joints and butt ends; nothing when
    a1 <= a0 + 0.001. */
void arcStroke (const Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c);
} // namespace mirrak::juce_adapter::knobs_flat
