// The console knob face (knob style 0): a dark knurled knob with a coloured cap, a white pointer and
// a 13-mark scale, shaded or flat. Plain ellipses, lines and two-stop linear gradients, all in
// single precision, nothing rounded to pixels. Geometry in units of the face radius r around M.

#include "editor/RotaryKnob.h"

#include <algorithm>
#include <cmath>

namespace
{
using Point = juce::Point<float>;

constexpr float pi = juce::MathConstants<float>::pi;
// 2 pi as the single-precision constant the ridges are spaced with.
constexpr float twoPi = 6.2831855f;

// Scale mark colours: dark marks for bright panels, light marks otherwise; active, inactive.
constexpr juce::uint32 darkMarkActive = 0xff2a2f32, darkMarkInactive = 0xff7d8788;
constexpr juce::uint32 lightMarkActive = 0xffc5cabf, lightMarkInactive = 0xff707a7b;

struct MarkStroke
{
    float reach, thickness;
};
// Marks run from 0.88 r outwards to reach x r: minor, major.
constexpr MarkStroke shadedMarks[2] = {{0.95f, 0.8f}, {1.0f, 1.3f}};
constexpr MarkStroke flatMarks[2] = {{0.95f, 0.7f}, {1.0f, 1.2f}};

// Shaded face: contact shadow growth, and the drop shadow's steps j / 6 as single-precision constants.
constexpr float contactGrowth[] = {1.8f, 1.35f, 0.9f, 0.45f};
constexpr float dropFraction[] = {1.0f, 0.8333333f, 0.6666667f, 0.5f, 0.3333333f, 0.1666667f};
// Flat face: shadow growth.
constexpr float flatShadowGrowth[] = {3.5f, 2.8f, 2.1f, 1.4f, 0.7f};

/** The unit vector at angle a: 0 up, positive clockwise, y downwards. */
Point dir (float a)
{
    return {std::sin (a), -std::cos (a)};
}

juce::Rectangle<float> circle (Point z, float rho)
{
    return {z.x - rho, z.y - rho, 2.0f * rho, 2.0f * rho};
}

void gradient (juce::Graphics& g, juce::Colour c1, Point a, juce::Colour c2, Point b)
{
    g.setGradientFill (juce::ColourGradient (c1, a, c2, b, false));
}

void line (juce::Graphics& g, Point a, Point b, float t)
{
    g.drawLine ({a, b}, t);
}

/** A pointer from distance d1 to d2 from m along angle a, of width w in colour c, over its shadow:
    the same line moved by offset, of width shadowWidth in colour shadow. */
void pointer (juce::Graphics& g, Point m, float a, float d1, float d2, Point offset, juce::Colour shadow,
              float shadowWidth, juce::Colour c, float w)
{
    const auto u = dir (a);
    const auto pa = m + u * d1;
    const auto pb = m + u * d2;
    g.setColour (shadow);
    line (g, pa + offset, pb + offset, shadowWidth);
    g.setColour (c);
    line (g, pa, pb, w);
}

/** Adds the outline drawLine fills: the 13 scale marks, of one colour and far apart, are filled
    together in one path (the same pixels at a fraction of the cost). */
void addLine (juce::Path& path, Point a, Point b, float t)
{
    path.addLineSegment ({a, b}, t);
}

void drawMarks (const mirrak::juce_adapter::knobs::Ctx& ctx, bool active, bool flat)
{
    auto& g = *ctx.g;
    const auto m = ctx.centre;
    const float r = ctx.radius;
    if (ctx.darkMarks)
        g.setColour (juce::Colour (active ? darkMarkActive : darkMarkInactive));
    else
        g.setColour (juce::Colour (active ? lightMarkActive : lightMarkInactive));
    const auto* strokes = flat ? flatMarks : shadedMarks;
    juce::Path marks;
    for (int i = 0; i <= 12; ++i)
    {
        const float alpha = (static_cast<float> (i) * 1.6f / 12.0f - 0.8f) * pi;
        const auto& s = strokes[i % 3 == 0 ? 1 : 0];
        const auto u = dir (alpha);
        addLine (marks, m + u * (0.88f * r), m + u * (s.reach * r), s.thickness);
    }
    g.fillPath (marks);
}

void drawShaded (const mirrak::juce_adapter::knobs::Ctx& ctx, int layers)
{
    auto& g = *ctx.g;
    const auto m = ctx.centre;
    const float r = ctx.radius;
    const auto k = ctx.colour;
    // Skirt, knurled ring, well, cap, cap top.
    const float a = 0.38f * (2.0f * r);
    const float a1 = 0.9f * a;
    const float a2 = 0.76f * a1;
    const float a3 = 0.88f * a2;
    const float a4 = 0.82f * a3;

    if ((layers & RotaryKnob::faceBase) != 0)
    {
        g.setColour (juce::Colour (0x38000000));
        for (float grow : contactGrowth)
            g.fillEllipse (circle ({m.x, m.y + 0.6f}, a + grow));

        const Point o (0.05f * a, 0.08f * a);
        g.setColour (juce::Colour (0x0e000000));
        for (int j = 6; j >= 1; --j)
            g.fillEllipse (circle (m + o * dropFraction[6 - j], a + 0.8f * static_cast<float> (j)));

        gradient (g, juce::Colour (0xff555b5f), m - Point (a, a), juce::Colour (0xff0c0e10),
                  m + Point (a, a));
        g.fillEllipse (circle (m, a));

        const float ad = 0.707f * a;
        gradient (g, juce::Colour (0x75ffffff), m - Point (ad, ad), juce::Colour (0xaa000000),
                  m + Point (ad, ad));
        g.drawEllipse (circle (m, a), 1.2f);

        gradient (g, juce::Colour (0xff2d3134), m - Point (a1, a1), juce::Colour (0xff090b0d),
                  m + Point (a1, a1));
        g.fillEllipse (circle (m, a1));

        // 32 ridges turning with the pointer, lit from the upper left: per ridge its shadow, the
        // ridge in a shade between dark and light, and on the lit side a thin highlight. On small faces
        // a ridge's shadow reaches its neighbour, so the ridges are drawn one after the other.
        for (int i = 0; i < 32; ++i)
        {
            const float beta = static_cast<float> (i) * twoPi / 32.0f + ctx.angle;
            const auto u = dir (beta);
            const auto p = m + u * (0.72f * a1);
            const auto q = m + u * (0.98f * a1);
            const float s = std::clamp (0.5f - 0.38f * (std::sin (beta) - std::cos (beta)), 0.0f, 1.0f);
            const Point shadow (0.4f, 0.6f);
            g.setColour (juce::Colour (0x88050607));
            line (g, p + shadow, q + shadow, 2.2f);
            g.setColour (juce::Colour (0xff08090b).interpolatedWith (juce::Colour (0xff7a8286), s));
            line (g, p, q, 1.8f);
            if (s > 0.38f)
            {
                g.setColour (juce::Colour (0x55ffffff));
                line (g, p - u * 0.25f, q - u * 0.25f, 0.7f);
            }
        }

        gradient (g, juce::Colour (0xff181b1d), m - Point (a2, a2), juce::Colour (0xff3a4044),
                  m + Point (a2, a2));
        g.fillEllipse (circle (m, a2));
        g.setColour (juce::Colour (0x66000000));
        g.drawEllipse (circle (m, a2), 1.0f);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawEllipse (circle (m, 0.92f * a2), 0.5f);
    }

    if ((layers & RotaryKnob::faceCap) != 0)
    {
        const float c3 = 0.707f * a3;
        gradient (g, k.brighter (0.4f), m - Point (c3, c3), k.darker (0.6f), m + Point (c3, c3));
        g.fillEllipse (circle (m, a3));
        gradient (g, k.brighter (0.65f), m - Point (c3, c3), k.darker (0.85f), m + Point (c3, c3));
        g.drawEllipse (circle (m, a3), 1.0f);

        gradient (g, k.brighter (0.18f), m + Point (-0.4f * a4, -0.5f * a4), k.darker (0.35f),
                  m + Point (0.6f * a4, 0.7f * a4));
        g.fillEllipse (circle (m, a4));
        g.setColour (juce::Colour (0x40ffffff));
        g.drawEllipse (circle (m, a4), 0.7f);
        g.setColour (juce::Colour (0x44000000));
        g.drawEllipse (circle (m, a4 - 0.6f), 0.6f);

        // Highlight: an ellipse 1.5 a4 x 0.75 a4 above and left of the centre, fading downwards.
        const Point h = m + Point (-0.18f * a4, -0.32f * a4);
        const Point t = h - Point (0.75f * a4, 0.375f * a4);
        gradient (g, juce::Colour (0x38ffffff), t, juce::Colour (0x00ffffff), {t.x, t.y + 0.75f * a4});
        g.fillEllipse (t.x, t.y, 1.5f * a4, 0.75f * a4);
    }

    if ((layers & RotaryKnob::facePointer) == 0)
        return;
    pointer (g, m, ctx.angle, 0.15f * a4, 0.94f * a4, {0.4f, 0.6f}, juce::Colour (0x66000000), 3.0f,
             juce::Colour (0xfff8f6ed), 2.4f);
}

void drawFlat (const mirrak::juce_adapter::knobs::Ctx& ctx, int layers)
{
    auto& g = *ctx.g;
    const auto m = ctx.centre;
    const float r = ctx.radius;
    const auto k = ctx.colour;
    // Body, cap and top: concentric circles given by diameter and top-left corner.
    const float side = 2.0f * r;
    const float u1 = 0.13f * side;
    const float d1 = std::max (0.0f, side - 2.0f * u1);
    const Point t1 = m - Point (r, r) + Point (u1, u1);
    const float u2 = 0.055f * side;
    const float d2 = std::max (0.0f, d1 - 2.0f * u2);
    const Point t2 = t1 + Point (u2, u2);
    const float u3 = 0.032f * side;
    const float d3 = std::max (0.0f, d2 - 2.0f * u3);
    const Point t3 = t2 + Point (u3, u3);

    if ((layers & RotaryKnob::faceBase) != 0)
    {
        g.setColour (juce::Colour (0x09000000));
        for (float grow : flatShadowGrowth)
        {
            const float size = std::max (0.0f, d1 + 2.0f * grow);
            g.fillEllipse (t1.x - grow + 1.0f, t1.y - grow + 3.0f, size, size);
        }

        gradient (g, juce::Colour (0xff565c60), m - Point (r, r), juce::Colour (0xff080a0c),
                  m + Point (r, r));
        g.fillEllipse (t1.x, t1.y, d1, d1);

        const float ridgeRadius = d1 / 2.0f;
        for (int i = 0; i < 28; ++i)
        {
            const float beta = static_cast<float> (i) * twoPi / 28.0f + ctx.angle;
            const auto u = dir (beta);
            const float s = std::clamp (0.5f - 0.35f * (std::sin (beta) - std::cos (beta)), 0.0f, 1.0f);
            g.setColour (juce::Colour (0xff080a0b).interpolatedWith (juce::Colour (0xff61686b), s));
            line (g, m + u * (0.73f * ridgeRadius), m + u * (0.92f * ridgeRadius), 2.2f);
        }
    }

    if ((layers & RotaryKnob::faceCap) != 0)
    {
        gradient (g, k.brighter (0.28f), t2, k.darker (0.42f), t2 + Point (d2, d2));
        g.fillEllipse (t2.x, t2.y, d2, d2);
        g.setColour (k.darker (0.6f));
        g.drawEllipse (t2.x, t2.y, d2, d2, 0.8f);

        gradient (g, k.brighter (0.08f), t3, k.darker (0.1f), t3 + Point (d3, d3));
        g.fillEllipse (t3.x, t3.y, d3, d3);
        g.setColour (juce::Colour (0x27ffffff));
        g.drawEllipse (t3.x, t3.y, d3, d3, 0.7f);
    }

    if ((layers & RotaryKnob::facePointer) == 0)
        return;
    pointer (g, m, ctx.angle, 0.12f * d3, 0.43f * d3, {0.7f, 0.7f}, juce::Colour (0x77000000), 3.4f,
             juce::Colour (0xfff5f2df), 2.5f);
}
} // namespace

void RotaryKnob::drawConsoleKnob (const mirrak::juce_adapter::knobs::Ctx& ctx, bool active, bool flat)
{
    drawConsoleLayers (ctx, active, flat, faceBase | faceCap | facePointer);
}

void RotaryKnob::drawConsoleLayers (const mirrak::juce_adapter::knobs::Ctx& ctx, bool active, bool flat,
                                    int layers)
{
    if ((layers & faceBase) != 0)
        drawMarks (ctx, active, flat);
    if (flat)
        drawFlat (ctx, layers);
    else
        drawShaded (ctx, layers);
}
