/*
 * Paints one of five horizontal slider looks, each built up from back to front. drawSliderH
 * rejects unknown styles, clamps the value and packs the shared measurements into a Geometry,
 * which the chosen drawer reads together with the accent colour. Thumbs, tracks and bars have
 * fixed pixel heights around the centre line, so the height of the bounds only sets where that
 * line lies. Glowing outlines go through glowStroke, while the bar halos and the neon dot test
 * glowEnabled themselves.
 */
#include "mirrak/juce_adapter/retro/RetroSlider.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/retro/Glow.h"

#include <algorithm>
#include <cmath>

namespace mirrak::juce_adapter::retro
{

namespace
{
// Infinity ends at 1, while negative values and NaN fail the comparison and end at 0.
float clampUnit (float v)
{
    return v > 0.0f ? std::min (v, 1.0f) : 0.0f;
} // NaN -> 0

juce::Colour alpha (juce::Colour c, juce::uint8 a)
{
    return c.withAlpha (a);
}

juce::Path line (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}

// Joins the points in the order given and closes the outline, so callers list them around the
// shape without repeating the first.
juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    p.closeSubPath();
    return p;
}

// Bounds, centre line cy, clamped value v and its pixel position tx = x + v * w. drawSliderH fills
// the fields by position, so their order here must match its initialiser.
struct Geometry
{
    float x, y, w, h, cy, v, tx;
};

void drawNeon (juce::Graphics& g, const Geometry& k, juce::Colour c)
{
    glowStroke (g, line (k.x, k.cy, k.x + k.w, k.cy), alpha (c, 0x47), 1.4f, 0.3f);

    // Scale: tenths, with long ticks at the ends and the middle.
    g.setColour (alpha (c, 0x59));
    for (int i = 0; i <= 10; ++i)
    {
        const float xi = k.x + k.w * (float)i / 10.0f;
        g.drawLine (xi, k.cy + 5.0f, xi, k.cy + (i % 5 == 0 ? 11.0f : 8.0f), 0.9f);
    }

    glowStroke (g, line (k.x, k.cy, k.tx, k.cy), c, 2.4f, 1.0f);

    // Blanks the track and value line for 4 pixels on each side of tx before the thumb is drawn.
    // Its height of 18 just covers the widest halo of the value line, 7.4 x 2.4 = 17.76.
    g.setColour (juce::Colour (0xff04090c));
    g.fillRect (k.tx - 4.0f, k.cy - 9.0f, 8.0f, 18.0f);

    // Two triangles share the vertical diagonal at tx. Stroking the path therefore also draws that
    // shared edge, a glowing line down the middle of the thumb.
    juce::Path diamond;
    diamond.addTriangle (k.tx, k.cy - 10.0f, k.tx + 6.0f, k.cy, k.tx, k.cy + 10.0f);
    diamond.addTriangle (k.tx, k.cy - 10.0f, k.tx - 6.0f, k.cy, k.tx, k.cy + 10.0f);
    g.setColour (juce::Colour (0xff06161c));
    g.fillPath (diamond);
    glowStroke (g, diamond, c.brighter (0.2f), 1.3f, 0.9f);

    const auto dot = [&] (float diameter, juce::uint32 argb)
    {
        g.setColour (juce::Colour (argb));
        g.fillEllipse (k.tx - diameter * 0.5f, k.cy - diameter * 0.5f, diameter, diameter);
    };
    if (glowEnabled)
    {
        // Largest and faintest first, so the opaque centre stays on top; without glow a single,
        // slightly larger opaque dot replaces all three.
        dot (9.6f, 0x2effffff);
        dot (5.76f, 0x59ffffff);
        dot (2.24f, 0xffffffff);
    }
    else
    {
        dot (3.2f, 0xffffffff);
    }
}

void drawBar (juce::Graphics& g, const Geometry& k, juce::Colour c, float phase)
{
    constexpr int bars = 30;
    const float pitch = k.w / (float)bars;
    // Each cell keeps 0.8 free to the left of its bar and 1.0 to the right: a width of 300 gives a
    // pitch of 10 and bars 8.2 wide.
    const float bw = pitch - 1.8f;

    for (int i = 0; i < bars; ++i)
    {
        const float f = (float)i / (float)(bars - 1);
        const float bh = 12.0f + 10.0f * f;
        const juce::Rectangle<float> bar (k.x + (float)i * pitch + 0.8f, k.cy - bh * 0.5f, bw, bh);

        // Top 15 % red (bars 25-29), the 19 % below amber (bars 20-24), the rest in the accent.
        const auto barColour = f > 0.85f   ? juce::Colour (0xffff3b2a)
                               : f > 0.66f ? juce::Colour (0xffffcf2a)
                                           : c;
        // Lit up to the value, with half a bar's slack: at 0 the first bar is lit.
        const bool lit = k.v + 1.0f / 60.0f >= f;

        if (lit && glowEnabled)
        {
            const float t = f + phase;
            // The product of sines stays within -1..1, so the alpha moves only between about 0.194
            // and 0.22. Adding phase to f shifts the pattern along the bars.
            const float a = 0.22f * (0.94f + 0.06f * std::sin (31.0f * t) * std::sin (7.3f * t));
            g.setColour (withAlpha (barColour, a));
            g.fillRect (juce::Rectangle<float> (bar.getX() - 2.0f, bar.getY() - 2.0f,
                                                std::max (bw + 4.0f, 0.0f), std::max (bh + 4.0f, 0.0f)));
        }
        g.setColour (lit ? barColour : alpha (barColour, 0x1a));
        g.fillRect (bar);
    }

    g.setColour (juce::Colour (0xfff6f6f0));
    // At 28 high the marker stands 3 pixels above and below the tallest bar, which is 22.
    g.fillRect (k.tx - 1.25f, k.cy - 14.0f, 2.5f, 28.0f);
}

void drawChamfer (juce::Graphics& g, const Geometry& k, juce::Colour c)
{
    const float x = k.x, w = k.w, cy = k.cy, tx = k.tx;

    // Track 12 high with 4-pixel chamfers.
    const auto track = polygon ({{x + 4, cy - 6},
                                 {x + w - 4, cy - 6},
                                 {x + w, cy - 2},
                                 {x + w, cy + 2},
                                 {x + w - 4, cy + 6},
                                 {x + 4, cy + 6},
                                 {x, cy + 2},
                                 {x, cy - 2}});
    g.setColour (juce::Colour (0xff04080b));
    g.fillPath (track);

    // At value 0 there is nothing to fill, and the gradient's two end points would coincide.
    if (tx > x)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip gives the rectangular fill the track's chamfered corners. It must end with this
        // block, or it would also cut off the outline's halos and the thumb.
        g.reduceClipRegion (track);
        // The gradient ends at tx, so its brightest colour sits at the thumb whatever the value.
        g.setGradientFill (juce::ColourGradient (c.darker (0.2f), x, cy, c.brighter (0.3f), tx, cy, false));
        g.fillRect (juce::Rectangle<float> (x, cy - 6.0f, tx - x, 12.0f));
    }

    glowStroke (g, track, c, 1.2f, 0.7f);

    // Thumb 16 x 22 with 5-pixel chamfers.
    const auto thumb = polygon ({{tx - 3, cy - 11},
                                 {tx + 3, cy - 11},
                                 {tx + 8, cy - 6},
                                 {tx + 8, cy + 6},
                                 {tx + 3, cy + 11},
                                 {tx - 3, cy + 11},
                                 {tx - 8, cy + 6},
                                 {tx - 8, cy - 6}});
    g.setColour (juce::Colour (0xff0a1218));
    g.fillPath (thumb);
    glowStroke (g, thumb, c.brighter (0.3f), 1.4f, 1.0f);

    g.setColour (c.brighter (0.6f));
    g.fillRect (tx - 1.0f, cy - 5.0f, 2.0f, 10.0f);
}

void drawWedge (juce::Graphics& g, const Geometry& k, juce::Colour c)
{
    const float x = k.x, w = k.w, cy = k.cy, tx = k.tx;

    // Rising from 7 below the centre line at the left to 11 above it at the right.
    const auto wedge = polygon ({{x, cy + 7}, {x + w, cy - 11}, {x + w, cy + 7}});
    // A faint fill of the whole wedge keeps the part above the value visible.
    g.setColour (alpha (c, 0x1f));
    g.fillPath (wedge);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (wedge);
        if (tx > x)
        {
            // Spans the full width, not just the filled part, so a given position keeps its colour
            // as the value moves.
            g.setGradientFill (juce::ColourGradient (c, x, cy, juce::Colour (0xffff4a2a), x + w, cy, false));
            // Taller than the wedge on purpose; the clip trims it to the sloping edge.
            g.fillRect (juce::Rectangle<float> (x, k.y - 14.0f, tx - x, std::max (k.h + 28.0f, 0.0f)));
        }

        // Segment lines every 4 pixels from x, on whole pixel columns.
        g.setColour (juce::Colour (0x66000000));
        for (int n = 0;; ++n)
        {
            const float xs = x + 4.0f * (float)n;
            // Written as a negation so that a NaN coordinate also ends the loop. A width of 10
            // gives lines at offsets 0, 4 and 8.
            if (!(xs < x + w))
                break;
            g.fillRect (juce::Rectangle<float> (std::trunc (xs), cy - 12.0f, 1.0f, 20.0f));
        }
    }

    g.setColour (alpha (c, 0xb2));
    // Stroked after the clip is restored, since half of the line's width lies outside the wedge.
    g.strokePath (wedge,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colours::white);
    g.fillRect (tx - 1.25f, cy - 13.0f, 2.5f, 22.0f);
}

void drawFlat (juce::Graphics& g, const Geometry& k, juce::Colour c)
{
    g.setColour (juce::Colour (0xff0b0d0e));
    g.fillRoundedRectangle (k.x, k.cy - 3.0f, k.w, 6.0f, 1.5f);

    g.setColour (c);
    g.fillRoundedRectangle (k.x, k.cy - 3.0f, std::max (k.tx - k.x, 0.0f), 6.0f, 1.5f);

    const juce::Rectangle<float> knob (k.tx - 3.5f, k.cy - 10.0f, 7.0f, 20.0f);
    g.setColour (juce::Colour (0xfff1f1ec));
    g.fillRoundedRectangle (knob, 1.5f);
    g.setColour (juce::Colour (0xff1b1d1e));
    g.drawRoundedRectangle (knob, 1.5f, 0.8f);
}
} // namespace

void drawSliderH (juce::Graphics& g, juce::Rectangle<float> bounds, float value, SliderStyle style,
                  juce::Colour colour, float phase)
{
    // The enum has int as its underlying type and can hold any int, so the range is checked before
    // the switch, which has no default.
    const int s = static_cast<int> (style);
    if (s < 0 || s > 4)
        return;

    const float v = clampUnit (value);
    const Geometry k{bounds.getX(),
                     bounds.getY(),
                     bounds.getWidth(),
                     bounds.getHeight(),
                     bounds.getY() + bounds.getHeight() * 0.5f,
                     v,
                     bounds.getX() + v * bounds.getWidth()};

    switch (style)
    {
        case SliderStyle::Neon:
            drawNeon (g, k, colour);
            break;
        case SliderStyle::Bar:
            drawBar (g, k, colour, phase);
            break;
        case SliderStyle::Chamfer:
            drawChamfer (g, k, colour);
            break;
        case SliderStyle::Wedge:
            drawWedge (g, k, colour);
            break;
        case SliderStyle::Flat:
            drawFlat (g, k, colour);
            break;
    }
}

} // namespace mirrak::juce_adapter::retro
