#pragma once

// The routines both knob families draw identically: the dotted scale ring and the arc stroke.
// knobs::dots / knobs_flat::dots and knobs::arcStroke / knobs_flat::arcStroke forward here.

#include "mirrak/knobs/KnobGeometry.h"

#include <cmath>

namespace mirrak::juce_adapter::knobs::common
{
/** The colour of scale marks drawn in c: a light colour (perceived brightness
    sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2) above 0.45) turns 0x252A2D when the marks are to be
    dark, a dark one (below 0.3) turns 0xE6EAEC when they are to be light; the alpha of c is kept. */
inline juce::Colour markColour (juce::Colour c, bool darkMarks)
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const float brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    if (darkMarks && brightness > 0.45f)
        return juce::Colour (0x252A2Du).withAlpha (c.getAlpha());
    if (!darkMarks && brightness < 0.3f)
        return juce::Colour (0xE6EAECu).withAlpha (c.getAlpha());
    return c;
}

/** n dots of diameter d at distance k R, dot i at angle (i 1.6 / (n - 1) - 0.8) pi: one dot at
    each end of the 288-degree sweep. Fixed; draws nothing for n < 2. */
template <typename Ctx>
void dots (const Ctx& ctx, float k, int n, float d, juce::Colour c)
{
    if (n < 2)
        return;
    ctx.g->setColour (markColour (c, ctx.darkMarks));
    const float distance = k * ctx.radius;
    for (int i = 0; i < n; ++i)
    {
        const double a = (i * 1.6 / (n - 1) - 0.8) * juce::MathConstants<double>::pi;
        const auto p = pointAt (ctx, distance, static_cast<float> (a));
        ctx.g->fillEllipse (p.x - 0.5f * d, p.y - 0.5f * d, d, d);
    }
}

/** The arc of radius r about the centre from angle a0 to a1, stroked at thickness w with curved
    joints and butt ends; nothing when a1 <= a0 + 0.001. */
template <typename Ctx>
void arcStroke (const Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c)
{
    if (!(a1 > a0 + 0.001f))
        return;
    juce::Path arc;
    arc.addCentredArc (ctx.centre.x, ctx.centre.y, r, r, 0.0f, a0, a1, true);
    ctx.g->setColour (c);
    ctx.g->strokePath (arc,
                       juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace mirrak::juce_adapter::knobs::common

namespace mirrak::juce_adapter::knobs::common
{
/** The grain of a wooden top of radius r2, turning with the knob: eleven wavy lines in c, clipped
    to the top. Line k (-5 to 5) runs through the 17 points x = -r2 + j r2 / 8,
    y = r2 (0.17 k + 0.045 sin (0.55 j + k)) about the centre (j = 0 to 16), 0.9 px thick for odd k
    and 0.7 px for even k, mitred joints, butt ends. */
template <typename Ctx>
void woodGrain (const Ctx& ctx, float r2, juce::Colour c)
{
    juce::Graphics::ScopedSaveState saved (*ctx.g);
    juce::Path top;
    top.addEllipse (circleBounds (ctx, r2));
    ctx.g->reduceClipRegion (top);
    ctx.g->addTransform (juce::AffineTransform::rotation (ctx.angle, ctx.centre.x, ctx.centre.y));
    ctx.g->setColour (c);
    for (int k = -5; k <= 5; ++k)
    {
        juce::Path line;
        for (int j = 0; j <= 16; ++j)
        {
            const float x = ctx.centre.x - r2 + static_cast<float> (j) * r2 / 8.0f;
            const float y =
                ctx.centre.y
                + r2
                      * (0.17f * static_cast<float> (k)
                         + 0.045f * std::sin (0.55f * static_cast<float> (j) + static_cast<float> (k)));
            if (j == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        const float width = (k % 2 != 0) ? 0.9f : 0.7f;
        ctx.g->strokePath (
            line, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
} // namespace mirrak::juce_adapter::knobs::common
