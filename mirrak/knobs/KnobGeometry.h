#pragma once

// Geometry every knob drawer uses, for both families (the context type is a template parameter):
// points on an angle, discs and rings about the centre, the diagonal gradient, the highlight
// ellipse and pointer lines. Angles are radians, 0 straight up, positive clockwise; the direction
// of angle a is (sin a, -cos a) with y downwards.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace mirrak::juce_adapter::knobs
{
/** The colour an inactive knob is drawn in (inside a 0.55 transparency layer). */
inline constexpr juce::uint32 inactiveGrey = 0xFF697170;

/** The unit vector of angle a: (sin a, -cos a). */
inline juce::Point<float> direction (float a)
{
    return {std::sin (a), -std::cos (a)};
}

/** The point at distance d on angle a: centre + d (sin a, -cos a). */
template <typename Ctx>
juce::Point<float> pointAt (const Ctx& ctx, float d, float a)
{
    return ctx.centre + direction (a) * d;
}

/** The rectangle of the circle of radius r about the centre. */
template <typename Ctx>
juce::Rectangle<float> circleBounds (const Ctx& ctx, float r)
{
    return {ctx.centre.x - r, ctx.centre.y - r, 2.0f * r, 2.0f * r};
}

/** A linear gradient with A at centre + (-e, -e) and B at centre + (e, e): light at the top left,
    dark at the bottom right. */
template <typename Ctx>
juce::ColourGradient diagonal (const Ctx& ctx, float e, juce::Colour a, juce::Colour b)
{
    return juce::ColourGradient (a, ctx.centre.x - e, ctx.centre.y - e, b, ctx.centre.x + e, ctx.centre.y + e,
                                 false);
}

/** Fills the circle of radius r about the centre with the current colour or fill. */
template <typename Ctx>
void disc (const Ctx& ctx, float r)
{
    ctx.g->fillEllipse (circleBounds (ctx, r));
}

/** Fills the circle of radius r about the centre with a colour or gradient. */
template <typename Ctx>
void disc (const Ctx& ctx, float r, const juce::FillType& fill)
{
    ctx.g->setFillType (fill);
    disc (ctx, r);
}

/** Strokes the circle of radius r about the centre, line thickness w, with the current fill. */
template <typename Ctx>
void ring (const Ctx& ctx, float r, float w)
{
    ctx.g->drawEllipse (circleBounds (ctx, r), w);
}

/** Strokes the circle of radius r about the centre, line thickness w, with a colour or gradient. */
template <typename Ctx>
void ring (const Ctx& ctx, float r, float w, const juce::FillType& fill)
{
    ctx.g->setFillType (fill);
    ring (ctx, r, w);
}

/** The highlight ellipse (wf, hf, dx, dy, alpha) of radius q: width wf q, height hf q, centred at
    centre + (dx q, dy q), filled with a vertical gradient from white at the alpha byte at its top
    edge to transparent white at its bottom edge. */
template <typename Ctx>
void highlight (const Ctx& ctx, float q, float wf, float hf, float dx, float dy, juce::uint8 alpha)
{
    const float w = wf * q, h = hf * q;
    const float cx = ctx.centre.x + dx * q, cy = ctx.centre.y + dy * q;
    const float top = cy - 0.5f * h, bottom = cy + 0.5f * h;
    ctx.g->setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (alpha), cx, top,
                                                  juce::Colours::white.withAlpha (juce::uint8 (0)), cx,
                                                  bottom, false));
    ctx.g->fillEllipse (cx - 0.5f * w, top, w, h);
}

/** Draws the segment from distance d1 to distance d2 on angle a, moved by offset, thickness w. */
template <typename Ctx>
void segment (const Ctx& ctx, float d1, float d2, float a, float w, juce::Colour colour,
              juce::Point<float> offset = {})
{
    const auto u = direction (a);
    const auto p1 = ctx.centre + u * d1 + offset, p2 = ctx.centre + u * d2 + offset;
    ctx.g->setColour (colour);
    ctx.g->drawLine (p1.x, p1.y, p2.x, p2.y, w);
}

/** The pointer line from distance d1 to d2 on ctx.angle, thickness w. */
template <typename Ctx>
void pointerLine (const Ctx& ctx, float d1, float d2, float w, juce::Colour colour)
{
    segment (ctx, d1, d2, ctx.angle, w, colour);
}

/** A pointer's shadow: the pointer line from d1 to d2 moved by (dx, dy) pixels, thickness w
    (callers pass the pointer's width plus a little), in a translucent black. */
template <typename Ctx>
void pointerShadow (const Ctx& ctx, float d1, float d2, float w, juce::Colour colour, float dx, float dy)
{
    segment (ctx, d1, d2, ctx.angle, w, colour, {dx, dy});
}
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
using knobs::circleBounds;
using knobs::diagonal;
using knobs::direction;
using knobs::disc;
using knobs::highlight;
using knobs::inactiveGrey;
using knobs::pointAt;
using knobs::pointerLine;
using knobs::pointerShadow;
using knobs::ring;
using knobs::segment;
} // namespace mirrak::juce_adapter::knobs_flat
