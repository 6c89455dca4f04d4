#pragma once

// The flared crown of style "A", turning with the knob: a blade towards the pointer and two round
// side lobes, around a body disc of radius r1 = 0.74 R.

#include "mirrak/knobs/KnobGeometry.h"

namespace mirrak::juce_adapter::knobs
{
/** The blade: the closed path through centre + 0.92 r1 p, centre + 0.97 R u + 0.2 R p,
    centre + 0.97 R u - 0.2 R p and centre - 0.92 r1 p, with u the pointer direction and p the
    direction 90 degrees clockwise from it. */
template <typename Ctx>
juce::Path crownOutline (const Ctx& ctx)
{
    const float R = ctx.radius, r1 = 0.74f * R;
    const auto u = direction (ctx.angle);
    const juce::Point<float> p (-u.y, u.x); // (cos a, sin a)
    juce::Path crown;
    crown.startNewSubPath (ctx.centre + p * (0.92f * r1));
    crown.lineTo (ctx.centre + u * (0.97f * R) + p * (0.2f * R));
    crown.lineTo (ctx.centre + u * (0.97f * R) - p * (0.2f * R));
    crown.lineTo (ctx.centre - p * (0.92f * r1));
    crown.closeSubPath();
    return crown;
}

/** The two side lobes: circles of radius 0.17 r1 about the points at distance r1 on angle +- 1.72. */
template <typename Ctx>
std::array<juce::Rectangle<float>, 2> crownLobes (const Ctx& ctx)
{
    const float r1 = 0.74f * ctx.radius, lobe = 0.17f * r1;
    return {
        juce::Rectangle<float> (2.0f * lobe, 2.0f * lobe).withCentre (pointAt (ctx, r1, ctx.angle + 1.72f)),
        juce::Rectangle<float> (2.0f * lobe, 2.0f * lobe).withCentre (pointAt (ctx, r1, ctx.angle - 1.72f))};
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
using knobs::crownLobes;
using knobs::crownOutline;
} // namespace mirrak::juce_adapter::knobs_flat
