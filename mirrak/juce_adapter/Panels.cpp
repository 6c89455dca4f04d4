#include "mirrak/juce_adapter/Panels.h"

#include <cmath>
#include <cstdint>

namespace mirrak::juce_adapter
{
namespace
{
// Rows and columns of the 1-pixel lines are the float positions truncated towards zero.
int whole (float v) noexcept
{
    return static_cast<int> (v);
}

juce::ColourGradient verticalGradient (juce::Colour c1, float y1, juce::Colour c2, float y2, float x)
{
    return juce::ColourGradient (c1, x, y1, c2, x, y2, false);
}

// Brushed metal: one streak per integer row. The row number times the golden-ratio constant
// 0x9E3779B1 (wrapping 32-bit product) picks the streak's shade (bit 7) and how far it stops short
// of the left edge (k mod 9) and of the right edge ((k >> 5) mod 13), so the pattern is fixed to
// the pixel grid and repeats exactly on every repaint. The rows never overlap, so each shade's
// rows go to the clipped renderer as one rectangle list.
void brushed (juce::Graphics& g, float x, float y, float w, float h)
{
    juce::RectangleList<float> light, dark;
    const int firstRow = whole (y);
    const int endRow = whole (y + h);
    for (int r = firstRow; r < endRow; ++r)
    {
        const std::uint32_t k = static_cast<std::uint32_t> (r) * 0x9E3779B1u;
        const float left = x + static_cast<float> (k % 9u);
        const float right = (x + w) - static_cast<float> ((k >> 5) % 13u);
        if (right > left)
            ((k & 0x80u) != 0 ? light : dark)
                .addWithoutMerging (
                    juce::Rectangle<float> (left, static_cast<float> (r), right - left, 1.0f));
    }
    g.setColour (juce::Colour (0x0DFFFFFFu));
    g.fillRectList (light);
    g.setColour (juce::Colour (0x0D000000u));
    g.fillRectList (dark);
}

// A 1-pixel-high line at the truncated row, as drawHorizontalLine draws it, collected for one fill.
void addHorizontalLine (juce::RectangleList<float>& lines, float row, float left, float right)
{
    if (left < right)
        lines.addWithoutMerging ({left, static_cast<float> (whole (row)), right - left, 1.0f});
}

// Wood grain: wavy polylines every 5 px, sampled every 6 px, y offset 2.2 sin (0.045 x + 0.31 y).
// Neighbouring lines stay at least 5 - 2 x 2.2 x sin (0.775) = 1.9 px apart, so their 0.8-px
// strokes never meet and all of them are stroked as one path.
void grain (juce::Graphics& g, float x, float y, float w, float h)
{
    juce::Path lines;
    for (int i = 0;; ++i)
    {
        const float yy = y + 3.0f + 5.0f * static_cast<float> (i);
        if (!(yy < y + h))
            break;
        for (int j = 0;; ++j)
        {
            const float xx = x + 6.0f * static_cast<float> (j);
            if (!(xx <= x + w))
                break;
            const juce::Point<float> p (xx, yy + 2.2f * std::sin (0.045f * xx + 0.31f * yy));
            if (j == 0)
                lines.startNewSubPath (p);
            else
                lines.lineTo (p);
        }
    }
    g.setColour (juce::Colour (0x26000000u));
    g.strokePath (lines,
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// CRT scan lines every 3 rows, then a sheen fading out over the top 60 px.
void scanlines (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::RectangleList<float> lines;
    for (int i = 0;; ++i)
    {
        const float yy = y + 3.0f * static_cast<float> (i);
        if (!(yy < y + h))
            break;
        addHorizontalLine (lines, yy, x, x + w);
    }
    g.setColour (juce::Colour (0x1C000000u));
    g.fillRectList (lines);
    g.setGradientFill (
        verticalGradient (juce::Colour (0x14FFFFFFu), y, juce::Colour (0x00FFFFFFu), y + 60.0f, x));
    g.fillRect (area);
}

// Slanted yellow stripes, 12 px pitch, in a 6-px band 1 px inside the top and bottom edges; the
// top band is then dimmed.
void hazard (juce::Graphics& g, float x, float y, float w, float h)
{
    g.setColour (juce::Colour (0xFFE8C820u));
    const float bottomLow = y + h - 1.0f, bottomHigh = y + h - 7.0f;
    for (int i = 0;; ++i)
    {
        const float s = x - 8.0f + 12.0f * static_cast<float> (i);
        if (!(s < x + w))
            break;
        juce::Path stripes;
        stripes.addQuadrilateral (s, y + 7.0f, s + 6.0f, y + 7.0f, s + 12.0f, y + 1.0f, s + 6.0f, y + 1.0f);
        stripes.addQuadrilateral (s, bottomLow, s + 6.0f, bottomLow, s + 12.0f, bottomHigh, s + 6.0f,
                                  bottomHigh);
        g.fillPath (stripes);
    }
    g.setColour (juce::Colour (0x55000000u));
    g.fillRect (juce::Rectangle<float> (x, y + 1.0f, w, 6.0f));
}

// A 14-px grid of faint lines (the vertical ones, then the horizontal ones laid over them), then
// 10-px brackets in each corner running into the panel.
void grid (juce::Graphics& g, float x, float y, float w, float h)
{
    juce::RectangleList<float> columns, rows;
    for (int i = 1;; ++i)
    {
        const float cx = x + 14.0f * static_cast<float> (i);
        if (!(cx < x + w))
            break;
        if (y < y + h)
            columns.addWithoutMerging ({static_cast<float> (whole (cx)), y, 1.0f, h});
    }
    for (int i = 1;; ++i)
    {
        const float ry = y + 14.0f * static_cast<float> (i);
        if (!(ry < y + h))
            break;
        addHorizontalLine (rows, ry, x, x + w);
    }
    g.setColour (juce::Colour (0x12FFFFFFu));
    g.fillRectList (columns);
    g.fillRectList (rows);

    g.setColour (juce::Colour (0x66FFFFFFu));
    constexpr float len = 10.0f, thickness = 1.2f;
    const float r = x + w, b = y + h;
    g.drawLine (x, y, x + len, y, thickness);
    g.drawLine (x, y, x, y + len, thickness);
    g.drawLine (r, y, r - len, y, thickness);
    g.drawLine (r, y, r, y + len, thickness);
    g.drawLine (x, b, x + len, b, thickness);
    g.drawLine (x, b, x, b - len, thickness);
    g.drawLine (r, b, r - len, b, thickness);
    g.drawLine (r, b, r, b - len, thickness);
}

// Neon edge: five cyan outlines stepping inwards with rising alpha, a crisp inner outline and two
// magenta accents at opposite corners.
void neonEdge (juce::Graphics& g, juce::Rectangle<float> area)
{
    struct Ring
    {
        float inset;
        std::uint8_t alpha;
    };
    static constexpr Ring rings[] = {{4.5f, 0x09}, {3.8f, 0x12}, {3.1f, 0x1B}, {2.4f, 0x24}, {1.7f, 0x2D}};
    const juce::Colour cyan (0xFF39F2FFu);
    for (const auto& ring : rings)
    {
        g.setColour (cyan.withAlpha (static_cast<juce::uint8> (ring.alpha)));
        g.drawRoundedRectangle (area.reduced (ring.inset), 2.0f, 1.6f);
    }
    g.setColour (juce::Colour (0xCC39F2FFu));
    g.drawRoundedRectangle (area.reduced (2.0f), 2.0f, 1.0f);

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (0xFFFF4FD8u));
    g.drawLine (x + 2.0f, y + 2.0f, x + 22.0f, y + 2.0f, 2.0f);
    g.drawLine (x + w - 22.0f, y + h - 2.0f, x + w - 2.0f, y + h - 2.0f, 2.0f);
}

// Horizon grid: a magenta sky over the horizon at 0.58 h, seventeen floor lines fanning out from
// 3-px steps on the horizon to 0.16 w steps at the bottom, six cross lines spaced by (j/6)^2.
void horizon (juce::Graphics& g, float x, float y, float w, float h)
{
    const float yH = y + 0.58f * h;
    const float xc = x + 0.5f * w;
    const float bottom = y + h;

    g.setGradientFill (verticalGradient (juce::Colour (0x00FF4FD8u), y, juce::Colour (0x55FF4FD8u), yH, x));
    g.fillRect (juce::Rectangle<float> (x, y, w, yH - y));

    g.setColour (juce::Colour (0x8835F2FFu));
    g.drawHorizontalLine (whole (yH), x, x + w);
    for (int k = -8; k <= 8; ++k)
    {
        const auto kf = static_cast<float> (k);
        g.drawLine (xc + 3.0f * kf, yH, xc + 0.16f * kf * w, bottom, 0.7f);
    }
    for (int j = 1; j <= 6; ++j)
    {
        const float q = static_cast<float> (j) / 6.0f;
        g.drawHorizontalLine (whole (yH + q * q * (bottom - yH)), x, x + w);
    }
}

void drawFinish (juce::Graphics& g, juce::Rectangle<float> area, int finish)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    switch (finish)
    {
        case 1:
            brushed (g, x, y, w, h);
            break;
        case 2:
            grain (g, x, y, w, h);
            break;
        case 3:
            scanlines (g, area);
            break;
        case 4:
            hazard (g, x, y, w, h);
            break;
        case 6:
            neonEdge (g, area);
            break;
        case 7:
            horizon (g, x, y, w, h);
            break;
        default: // 5 and every value above 7
            grid (g, x, y, w, h);
            break;
    }
}
} // namespace

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                int finish)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colour (0x66000000u));
    g.fillRoundedRectangle (area.translated (1.0f, 2.5f), 3.5f);

    g.setGradientFill (verticalGradient (top, y, bottom, y + h, x));
    g.fillRoundedRectangle (area, 2.5f);

    if (finish > 0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, 2.0f);
        g.reduceClipRegion (clip);
        drawFinish (g, area, finish);
    }

    g.setColour (juce::Colour (0x40FFFFFFu));
    g.drawHorizontalLine (whole (y + 0.5f), x + 2.0f, x + w - 2.0f);
    g.setColour (juce::Colour (0x25FFFFFFu));
    g.drawVerticalLine (whole (x + 0.5f), y + 2.0f, y + h - 2.0f);
    g.setColour (juce::Colour (0x80000000u));
    g.drawHorizontalLine (whole (y + h - 1.0f), x + 2.0f, x + w - 2.0f);
    g.setColour (juce::Colour (0x60000000u));
    g.drawVerticalLine (whole (x + w - 1.0f), y + 2.0f, y + h - 2.0f);

    g.setColour (juce::Colour (0xFF0C0F11u));
    g.drawRoundedRectangle (area, 2.5f, 1.0f);
}

void drawKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
{
    const auto well = area.expanded (2.5f);
    g.setColour (juce::Colour (0xFF060809u));
    g.fillRoundedRectangle (well, 3.5f);
    g.setColour (juce::Colour (0x35FFFFFFu));
    g.drawRoundedRectangle (well, 3.5f, 0.7f);

    const auto cap = lit ? area.translated (0.0f, 2.0f) : area;
    if (!lit)
    {
        g.setColour (juce::Colour (0x99000000u));
        g.fillRoundedRectangle (area.translated (0.0f, 2.5f), 2.0f);
    }

    const auto light = lit ? colour.brighter (0.05f) : colour.brighter (0.28f);
    const auto dark = lit ? colour.darker (0.45f) : colour.darker (0.22f);
    g.setGradientFill (juce::ColourGradient (light, cap.getTopLeft(), dark, cap.getBottomRight(), false));
    g.fillRoundedRectangle (cap, 2.0f);

    const float cx = cap.getX(), cy = cap.getY(), w = cap.getWidth(), h = cap.getHeight();
    if (w > 4.0f)
    {
        g.setColour (juce::Colour (0x77FFFFFFu));
        g.drawHorizontalLine (whole (cy + 0.8f), cx + 2.0f, cx + w - 2.0f);
        g.setColour (juce::Colour (0x55000000u));
        g.drawHorizontalLine (whole (cy + h - 0.8f), cx + 2.0f, cx + w - 2.0f);
    }

    g.setColour (juce::Colour (0x44000000u));
    g.drawRoundedRectangle (cap, 2.0f, 0.8f);
}
} // namespace mirrak::juce_adapter
