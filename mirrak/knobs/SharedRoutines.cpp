/*
 * Paints the layers that shaded knobs are stacked from, straight onto ctx.g, so the order of calls
 * decides what stays visible: shadow and wall first, then faces and sheen, the pointer last. No
 * state is kept between calls, but a colour or gradient set here stays set in ctx.g. woodKnob
 * combines several of these layers into a whole knob, while dots and arcStroke pass their
 * arguments on to the common versions.
 */
#include "mirrak/knobs/SharedRoutines.h"

#include "mirrak/knobs/CommonRoutines.h"
#include "mirrak/knobs/KnobGeometry.h"

#include "mirrak/juce_adapter/JuceCompat.h"

namespace mirrak::juce_adapter::knobs
{
void shadow (const Ctx& ctx, float r, float s)
{
    auto& g = *ctx.g;
    g.setColour (juce::Colour (0x38000000u));
    // These are filled discs, so their alphas build up: where all four overlap the black is about
    // 63 % opaque. The body drawn afterwards covers the middle.
    for (const float grow : {1.6f, 1.2f, 0.8f, 0.4f})
        g.fillEllipse (circleBounds (ctx, r + grow).translated (0.0f, 0.5f));

    // Soft rings from the widest (moved furthest) to the narrowest.
    const juce::Point<float> spread (0.05f * r * s, 0.08f * r * s);
    g.setColour (juce::Colour (0x0E000000u));
    for (int k = 6; k >= 1; --k)
    {
        // For r = 50 and s = 1, k = 6 gives radius 54.2 moved by (2.5, 4), and k = 1 gives 50.7
        // moved by about (0.42, 0.67).
        const auto offset = spread * (static_cast<float> (k) / 6.0f);
        g.fillEllipse (
            circleBounds (ctx, r + 0.7f * static_cast<float> (k) * s).translated (offset.x, offset.y));
    }
}

// The whole circle is filled, so this must come before the body's face; called later, it would
// paint over it.
void barrelWall (const Ctx& ctx, float r, float, float, juce::Colour c1, juce::Colour c2)
{
    disc (ctx, r, diagonal (ctx, 0.707f * r, c1, c2));
    ring (ctx, r, 1.0f, c2.darker (0.3f));
}

void anisotropicSheen (const Ctx& ctx, float r, float a)
{
    // Unit directions of the wedge edges, (x, y) with y downwards: about -69 to -21 degrees from
    // straight up, and the opposite wedge at about 111 to 159 degrees.
    static constexpr float wedges[2][4] = {{-0.93384f, -0.35769f, -0.35695f, -0.93412f},
                                           {0.93405f, 0.35714f, 0.35750f, 0.93391f}};
    const auto core = juce::Colours::white.withAlpha (alphaByte (a));
    const auto clear = juce::Colours::white.withAlpha (juce::uint8 (0));
    for (const auto& w : wedges)
    {
        const auto p1 = ctx.centre + juce::Point<float> (w[0], w[1]) * r;
        const auto p2 = ctx.centre + juce::Point<float> (w[2], w[3]) * r;
        const auto mid = (p1 + p2) * 0.5f;
        juce::Path wedge;
        wedge.addTriangle (ctx.centre, p1, p2);
        // The gradient is linear and ends on the straight outer edge, about 0.91 r from the centre
        // for a 48-degree wedge, so the light has no visible rim there.
        ctx.g->setGradientFill (juce::ColourGradient (core, ctx.centre, clear, mid, false));
        ctx.g->fillPath (wedge);
    }
}

void dots (const Ctx& ctx, float k, int n, float d, juce::Colour c)
{
    common::dots (ctx, k, n, d, c);
}

void woodKnob (const Ctx& ctx, juce::Colour c1, juce::Colour c2, juce::Colour c3, juce::Colour c4,
               juce::Colour c5)
{
    const float R = ctx.radius;
    const float r1 = 0.86f * R, r2 = 0.8f * r1;
    shadow (ctx, r1, 1.0f);
    disc (ctx, r1, diagonal (ctx, r1, c1, c2));
    ring (ctx, r1, 1.0f, diagonal (ctx, 0.707f * r1, c1.brighter (0.35f), c2.darker (0.6f)));
    disc (ctx, r2, diagonal (ctx, r2, c3, c4));
    // The grain goes on after the top face, which would otherwise hide it, and before the
    // highlight and pointer, which lie over it.
    common::woodGrain (ctx, r2, c5);
    ring (ctx, r2, 0.9f, diagonal (ctx, 0.707f * r2, juce::Colour (0x77FFFFFFu), juce::Colour (0x44000000u)));
    highlight (ctx, r2, 1.25f, 0.68f, -0.22f, -0.42f, 0x52);
    pointerShadow (ctx, 0.16f * r2, 0.92f * r2, 0.065f * R + 0.6f, juce::Colour (0x60000000u), 0.35f, 0.5f);
    pointerLine (ctx, 0.16f * r2, 0.92f * r2, 0.065f * R, ctx.colour.brighter (0.4f));
}

void rim (const Ctx& ctx, float r, juce::Colour c, float w)
{
    ring (ctx, r, w, diagonal (ctx, 0.707f * r, c.brighter (0.4f), c.darker (0.6f)));
}

void arcStroke (const Ctx& ctx, float r, float a0, float a1, float w, juce::Colour c)
{
    common::arcStroke (ctx, r, a0, a1, w, c);
}
} // namespace mirrak::juce_adapter::knobs
