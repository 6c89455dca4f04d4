#pragma once

// What a flat knob drawer is told: where to draw, how large, at which angle, in which colour.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mirrak::juce_adapter::knobs_flat
{
/** The context of one flat knob drawing. Drawers take it by constant reference and never change it. */
struct Ctx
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

/** A flat knob drawer. */
using Drawer = void (*) (const Ctx&);

/** The flat drawers indexed by knob style id; entry 0 is null (the knob widget draws style 0),
    and so is the entry of a style that has no drawer yet. */
extern const std::array<Drawer, 47> drawers;
} // namespace mirrak::juce_adapter::knobs_flat
