#pragma once

// What a knob drawer is told: where to draw, how large, at which angle, in which colour. The
// shaded family (knobs) and the flat family (knobs_flat) each take their own record; the two
// have the same fields in the same order.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mirrak::juce_adapter
{
/** The context of one knob drawing in the family Family. Drawers take it by constant reference
    and never change it. */
template <typename Family>
struct KnobCtx
{
    /** Where to draw; not owned. */
    juce::Graphics* g;
    /** Centre of the knob, in the component's pixels. */
    juce::Point<float> centre;
    /** Half the smaller side of the knob's square area, in pixels (R). */
    float radius;
    /** Pointer angle in radians, 0 straight up, positive clockwise, -0.8 pi to +0.8 pi. */
    float angle;
    /** The knob's design colour (0xFF697170 for an inactive knob). */
    juce::Colour colour;
    /** Scale marks are to be dark (true) or light (false). */
    bool darkMarks;
};

/** A family's drawers indexed by knob style id; entry 0 is null (the knob widget draws style 0). */
template <typename Ctx>
using KnobDrawerTable = std::array<void (*) (const Ctx&), 47>;
} // namespace mirrak::juce_adapter

namespace mirrak::juce_adapter::knobs
{
/** Tag of the shaded family. */
struct Shaded;
/** The context of one shaded knob drawing. */
using Ctx = KnobCtx<Shaded>;
/** A shaded knob drawer. */
using Drawer = void (*) (const Ctx&);
/** The shaded drawers indexed by knob style id. */
extern const KnobDrawerTable<Ctx> drawers;
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
/** Tag of the flat family. */
struct Flat;
/** The context of one flat knob drawing. */
using Ctx = KnobCtx<Flat>;
/** A flat knob drawer. */
using Drawer = void (*) (const Ctx&);
/** The flat drawers indexed by knob style id. */
extern const KnobDrawerTable<Ctx> drawers;
} // namespace mirrak::juce_adapter::knobs_flat
