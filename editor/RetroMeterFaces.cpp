// The retro meter faces of the level panel ("80s dash" and "Cyberpunk" looks), drawn into the face
// rectangle (12, 44, F, 80). Halos, flicker and the CRT overlay (scan rows every 2.5 px and a sweep
// band moving with the panel clock) are drawn only while retro::glowEnabled is set.

#include "editor/MeterPanel.h"

#include "editor/MeterFaceParts.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"
#include "mirrak/juce_adapter/retro/Glow.h"

#include <cmath>

namespace
{
using juce::Colour;
using meterface::alpha;
using meterface::faceH;
using meterface::faceX;
using meterface::faceY;
using meterface::holdFraction;
using meterface::line;
using mirrak::juce_adapter::boldFont;
using mirrak::juce_adapter::withAlpha;
using mirrak::juce_adapter::retro::glowStroke;

bool glow() noexcept
{
    return mirrak::juce_adapter::retro::glowEnabled;
}

/** Brightness ripple of a lit element at phase p: 0.94 + 0.06 sin (31 p) sin (7.3 p). */
float flicker (float p) noexcept
{
    // Both sines stay within -1 and 1, so the result lies between 0.88 and 1 and never lifts an
    // alpha above its nominal value. At p = 0 it is 0.94.
    return 0.94f + 0.06f * std::sin (31.0f * p) * std::sin (7.3f * p);
}

/** colour at glow alpha g of phase p: g x flicker (p) with glow, opaque without. */
Colour glowing (juce::uint32 argb, float g, float p)
{
    return withAlpha (Colour (argb), glow() ? g * flicker (p) : 1.0f);
}

/** A halo colour (drawn only with glow): alpha g x flicker (p). */
Colour halo (juce::uint32 argb, float g, float p)
{
    return withAlpha (Colour (argb), g * flicker (p));
}

void fillFace (juce::Graphics& g, float F, float corner, Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (faceX, faceY, F, faceH, corner);
}

void fillFace (juce::Graphics& g, float F, float corner, juce::uint32 top, juce::uint32 bottom)
{
    // The gradient runs between y = 44 and 124, the top and bottom edges of the face written out
    // as numbers, so it has to be changed together with faceY and faceH.
    g.setGradientFill (
        juce::ColourGradient (Colour (top), 0.0f, 44.0f, Colour (bottom), 0.0f, 124.0f, false));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, corner);
}

void outlineFace (juce::Graphics& g, float F, float corner, juce::uint32 colour, float width)
{
    g.setColour (Colour (colour));
    g.drawRoundedRectangle (faceX, faceY, F, faceH, corner, width);
}

/** Scan rows (x, trunc (y), w, 1) for y = top, top + 2.5, ... below bottom, then the sweep band,
    whose lower edge runs from top to top + travel as the clock advances (0.35 sweeps a second). */
void crtRows (juce::Graphics& g, float x, float w, float top, float bottom, float travel, Colour scan,
              float clock)
{
    if (!glow())
        return;
    if (w > 0.0f)
    {
        g.setColour (scan);
        // Truncation puts the rows on whole pixels with gaps of 2 and 3 in turn: from 44 they fall
        // at 44, 46, 49, 51, 54.
        for (float y = top; y < bottom; y += 2.5f)
            g.fillRect (x, std::trunc (y), w, 1.0f);
    }
    // For the full face (top 44, travel 80) a clock of 1 gives 0.35 * 80 + 44 = 72, so the band
    // covers 58 to 72. The fmod wraps it back to the top after each sweep.
    const float yS = std::fmod (clock * 0.35f, 1.0f) * travel + top;
    // The white grows from transparent at the upper edge to its strongest at yS, so the band moves
    // down with a bright front and a fading tail.
    g.setGradientFill (
        juce::ColourGradient (Colour (0x00ffffff), 0.0f, yS - 14.0f, Colour (0x16ffffff), 0.0f, yS, false));
    g.fillRect (juce::Rectangle<float> (x, yS - 14.0f, w, 14.0f));
}

void crt (juce::Graphics& g, float F, juce::uint32 scan, float clock)
{
    crtRows (g, faceX, F, 44.0f, 124.0f, 80.0f, Colour (scan), clock);
}

juce::Path linePath (float x0, float y0, float x1, float y1)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
    return p;
}

/** Outline of the chamfered neon screens: right edge at xr, the given corner cuts. */
float screenRight (float F)
{
    // The screen's left edge is at 13.5, 1.5 px inside the face; F + 10.5 keeps the same inset
    // from the right edge at F + 12. Up to F = 3 the result stays at 13.5, so that the right edge
    // never falls left of the left one.
    return F > 3.0f ? F + 10.5f : 13.5f;
}

// Twenty-six bars grow in height from left to right and light up to the peak. Each bar compares
// its own position t with the level, so no count of lit bars is kept.
void wedgeFace (juce::Graphics& g, float F, float peakFraction, float clock)
{
    fillFace (g, F, 5.0f, 0xff17140a, 0xff060502);
    const float U = std::max (F - 16.0f, 0.0f);
    const float w = U / 26.0f * 0.68f;
    // The added 1/52 is about half the spacing of the bars, which rounds the level to the nearest
    // bar. A peak of 0.5 gives 0.519 and lights bars 0 to 12; a peak of 0 still lights the first.
    const float level = peakFraction + 1.0f / 52.0f;
    const Colour mid = Colour (0xffd6ff2e).interpolatedWith (Colour (0xffff6a1a), 0.55f);
    for (int i = 0; i < 26; ++i)
    {
        const float t = static_cast<float> (i) / 25.0f;
        const float x = 20.0f + t * (U - 4.0f);
        // Heights run from 0.14 * 58 = 8.1 px at the left to 58 px at the right, on a common base
        // line at y = 108. The exponent keeps the early bars low.
        const float h = (std::pow (t, 1.35f) * 0.86f + 0.14f) * 58.0f;
        const float top = 108.0f - h;
        // Bars 0 to 17 are yellow-green, 18 to 21 take the mixed colour and 22 to 25 are red. The
        // thresholds are strict, so bar 21, at exactly 0.84, is not red yet.
        const juce::uint32 colour = t > 0.84f ? 0xffff3b2a : t > 0.68f ? mid.getARGB() : 0xffd6ff2e;
        if (level >= t)
        {
            if (glow())
            {
                g.setColour (halo (colour, 0.22f, t + clock));
                g.fillRoundedRectangle (x - 2.5f, top - 2.5f, std::max (w + 5.0f, 0.0f),
                                        std::max (h + 5.0f, 0.0f), 2.0f);
            }
            // The phase includes the bar's position, so neighbouring bars ripple out of step
            // instead of the whole face pulsing at once.
            g.setColour (glowing (colour, 1.0f, 3.0f * t + clock));
            g.fillRoundedRectangle (x, top, w, h, 1.2f);
            g.setColour (Colour (0x33ffffff));
            g.fillRect (x, top, std::max (0.35f * w, 0.0f), h);
        }
        else
        {
            g.setColour (alpha (colour, 0x1a));
            g.fillRoundedRectangle (x, top, w, h, 1.2f);
        }
    }
    g.setColour (Colour (0xb2d6ff2e));
    g.setFont (boldFont (7.5f));
    const char* labels[]{"0", "12", "24", "36", "48", "60"};
    for (int k = 0; k < 6; ++k)
        g.drawText (
            labels[k],
            juce::Rectangle<float> (20.0f + static_cast<float> (k) * U / 5.0f - 10.0f, 112.0f, 20.0f, 10.0f),
            juce::Justification::centred, false);
    crt (g, F, 0x24000000, clock);
    outlineFace (g, F, 5.0f, 0x59d6ff2e, 1.2f);
}

// Two mirrored rows of slanted lines, channel 0 to the left and channel 1 to the right, fill from
// the outer edges towards the centre as each channel's level rises.
void mountainsFace (juce::Graphics& g, float F, const float channelFraction[2], float clock)
{
    fillFace (g, F, 5.0f, Colour (0xff020a06));
    const float U = std::max (F - 16.0f, 0.0f);
    const float cx = 20.0f + U / 2.0f;
    const float half = U / 2.0f - 12.0f;
    const float slant = 0.02f * U;
    for (int side = 0; side < 2; ++side)
    {
        const float level = channelFraction[side] + 1.0f / 44.0f;
        const float dir = side == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < 22; ++i)
        {
            const float t = static_cast<float> (i) / 21.0f;
            // With F = 216 the centre is at 120 and half is 88, so the lines of the right side run
            // from x = 130 to 218. The offset of 10 keeps a 20 px column free for the numerals.
            const float x = cx + dir * (t * half + 10.0f);
            // The top end leans towards the centre by 2% of U. Lines shrink from 60.7 px next to
            // the centre (t = 0) to 7.9 px at the outside (t = 1).
            const juce::Point<float> a (x, 117.0f), b (x - dir * slant, 117.0f - 66.0f * (0.92f - 0.8f * t));
            if (level >= 1.0f - t)
            {
                if (glow())
                    line (g, a, b, 3.6f, halo (0xff39ff7a, 0.22f, t + clock));
                line (g, a, b, 1.2f, Colour (0xff52ff8b));
            }
            else
            {
                line (g, a, b, 1.2f, Colour (0x1f39ff7a));
            }
        }
    }
    g.setFont (boldFont (7.5f));
    // Each entry holds the text, the top of its 9 px text box and the y of the two ticks beside
    // it. The two y values have to be moved together to keep numeral and ticks in line.
    const std::tuple<const char*, float, float> marks[]{{"0", 109.5f, 117.0f}, {"10", 96.3f, 103.0f},
                                                        {"20", 83.1f, 90.0f},  {"30", 69.9f, 77.0f},
                                                        {"40", 56.7f, 64.0f},  {"50", 43.5f, 51.0f}};
    g.setColour (Colour (0xcc39ff7a));
    for (const auto& [text, y, yt] : marks)
    {
        g.drawText (text, juce::Rectangle<float> (cx - 10.0f, y, 20.0f, 9.0f), juce::Justification::centred,
                    false);
        g.fillRect (cx - 8.0f, yt, 3.0f, 1.0f);
        g.fillRect (cx + 5.0f, yt, 3.0f, 1.0f);
    }
    if (U > 0.0f)
    {
        g.setColour (Colour (0x9939ff7a));
        g.fillRect (20.0f, 118.0f, U, 1.0f);
    }
    crt (g, F, 0x33000000, clock);
    outlineFace (g, F, 5.0f, 0x4c39ff7a, 1.0f);
}

juce::String oneDecimalOrDashes (float db)
{
    // Anything under -90 dB reads as dashes, including the -99 that the panel's levels start from.
    // A NaN fails the comparison as well and ends up as dashes.
    return db >= -90.0f ? juce::String (db, 1) : juce::String ("--");
}

// Two equal windows side by side show the RMS level and the held peak as text, so this face takes
// decibels rather than fractions.
void lcdFace (juce::Graphics& g, float F, float rmsDb, float holdDb, float clock)
{
    const juce::String texts[]{oneDecimalOrDashes (rmsDb), oneDecimalOrDashes (holdDb)};
    const char* labels[]{"RMS dBFS", "PEAK dBFS"};
    fillFace (g, F, 6.0f, 0xff1b1108, 0xff070402);
    outlineFace (g, F, 6.0f, 0x8cff9a1f, 1.4f);
    // The windows leave 7 px at either side and 6 px between them: F = 214 gives cw = 97, with
    // windows at x = 19 to 116 and 122 to 219.
    const float cw = std::max (F - 14.0f, 0.0f) * 0.5f - 3.0f;
    for (int k = 0; k < 2; ++k)
    {
        const float x = 19.0f + static_cast<float> (k) * (cw + 6.0f);
        g.setColour (Colour (0x59ff9a1f));
        g.drawRoundedRectangle (x, 51.0f, cw, 54.0f, 4.0f, 1.0f);
        // Adding k to the phase makes the two readouts flicker independently of each other.
        mirrak::juce_adapter::meters::drawSevenSegment (
            g, {x + 5.0f, 56.0f, std::max (cw - 10.0f, 0.0f), 44.0f}, texts[k],
            glowing (0xffff9a1f, 1.0f, clock + static_cast<float> (k)), true);
        g.setColour (Colour (0xd9ff9a1f));
        g.setFont (boldFont (8.5f));
        g.drawText (labels[k], juce::Rectangle<float> (x, 105.0f, cw, 12.0f), juce::Justification::centred,
                    false);
    }
    crt (g, F, 0x1f000000, clock);
}

void gaugeFace (juce::Graphics& g, float F, float peakFraction, float clock)
{
    fillFace (g, F, 6.0f, 0xff15110c, 0xff050404);
    const juce::Point<float> c (12.0f + F / 2.0f, 118.0f);
    // The radius follows the width up to F = 160 and then stays at 73.6, because the pivot at y =
    // 118 leaves only 74 px up to the top of the face.
    const float R = std::min (0.46f * F, 73.6f);
    const float p = peakFraction;
    const auto arc = mirrak::juce_adapter::retro::drawArcGauge (g, c);
    arc (0.0f, 1.0f, R, 0.22f * R, Colour (0x1fffa31a));
    // Unlike the halos of the other faces, this wide under-arc is drawn without glow too, at a
    // steady 0.22; only its ripple depends on the switch.
    arc (0.0f, std::min (0.86f, p), R, 0.3f * R,
         withAlpha (Colour (0xffffa31a), glow() ? 0.22f * flicker (clock) : 0.22f));
    // The amber arc stops at 0.86 and the red one takes over from there: at p = 0.9 amber covers 0
    // to 0.86 and red 0.86 to 0.9. It comes after the wider arc so that it lies on top.
    arc (0.0f, std::min (0.86f, p), R, 0.2f * R, Colour (0xffffa31a));
    if (p > 0.86f)
        arc (0.86f, p, R, 0.2f * R, Colour (0xffff3b2a));
    arc (0.86f, 1.0f, 0.78f * R, 0.06f * R, Colour (0xd9ff3b2a));

    g.setFont (boldFont (9.0f));
    for (int k = 0; k <= 9; ++k)
    {
        const float f = static_cast<float> (k) / 9.0f;
        // The angle is measured clockwise from straight up, from -90 degrees for digit 0 at the
        // left to +90 for digit 9 at the right. Digits 8 and 9 lie beyond 0.86 and are red.
        const float angle = (f - 0.5f) * juce::MathConstants<float>::pi;
        const juce::Point<float> v (R * std::sin (angle), -R * std::cos (angle));
        const Colour colour (f > 0.86f ? 0xffff6a4au : 0xe6ffa31au);
        line (g, c + v * 0.82f, c + v * 0.74f, 1.3f, colour);
        const auto at = c + v * 0.64f;
        g.drawText (juce::String (k), juce::Rectangle<float> (at.x - 7.0f, at.y - 5.0f, 14.0f, 10.0f),
                    juce::Justification::centred, false);
    }
    // Scaling by 99 keeps the readout to two digits. The cast truncates, so 0.5 gives 49.
    const int readout = static_cast<int> (juce::jlimit (0.0f, 1.0f, p) * 99.0f);
    mirrak::juce_adapter::meters::drawSevenSegment (
        g, {c.x - 0.275f * R, 118.0f - 0.37f * R, 0.55f * R, 0.3f * R}, juce::String (readout),
        Colour (0xffffa31a), false);
    crt (g, F, 0x1f000000, clock);
    outlineFace (g, F, 6.0f, 0x66ffa31a, 1.2f);
}

// Two rows of 22 columns, one for each channel, share one scale. The held peak is a single value
// for both channels, so its marker appears at the same column in both rows.
void columnsFace (juce::Graphics& g, float F, const float channelFraction[2], float holdDb, float clock)
{
    fillFace (g, F, 5.0f, Colour (0xff060907));
    const float f = std::max (F - 20.0f, 0.0f);
    const float lw = std::min (f, 12.0f);
    const float x0 = lw + 22.0f;
    // What the channel letters leave over is split into 22 steps. F = 252 gives f = 232, lw = 12,
    // a pitch of 10 and columns 8 px wide.
    const float pitch = (f - lw) / 22.0f;
    // On a narrow face the pitch falls below 2 and this turns negative, which is why the widths
    // below go through max before a rectangle is built.
    const float cw = pitch - 2.0f;
    const float hold = holdFraction (holdDb);
    const float rowY[2]{51.0f, 87.0f};
    const char* names[]{"L", "R"};
    for (int c = 0; c < 2; ++c)
    {
        const float y = rowY[c];
        g.setColour (Colour (0xff8b9498));
        g.setFont (boldFont (8.0f));
        g.drawText (names[c], juce::Rectangle<float> (17.0f, y, 10.0f, 30.0f), juce::Justification::centred,
                    false);
        const float level = channelFraction[c] + 1.0f / 44.0f;
        for (int k = 0; k < 22; ++k)
        {
            const float t = static_cast<float> (k) / 21.0f;
            const float x = x0 + 1.0f + static_cast<float> (k) * pitch;
            // Columns 0 to 13 are green, 14 to 17 yellow and 18 to 21 red.
            const juce::uint32 colour = t > 0.85f ? 0xffff3b2a : t > 0.62f ? 0xffffcf2a : 0xff35e04a;
            // A column lights from the level or as the hold marker. The marker window is slightly
            // narrower than one step of 1/21, so it matches one column at most: a hold of 0.9
            // picks column 19. A hold of 0 shows no marker.
            const bool lit = level >= t || (hold > 0.0f && std::abs (t - hold) < 1.0f / 44.0f);
            if (lit)
            {
                if (glow())
                {
                    g.setColour (halo (colour, 0.25f, t + clock));
                    g.fillRect (
                        juce::Rectangle<float> (x - 1.6f, y - 1.6f, std::max (cw + 3.2f, 0.0f), 33.2f));
                }
                g.setColour (Colour (colour));
                g.fillRect (juce::Rectangle<float> (x, y, std::max (cw, 0.0f), 30.0f));
                g.setColour (Colour (0x40ffffff));
                g.fillRect (juce::Rectangle<float> (x, y, std::max (cw, 0.0f), 2.0f));
            }
            else
            {
                g.setColour (alpha (colour, 0x1a));
                g.fillRect (juce::Rectangle<float> (x, y, std::max (cw, 0.0f), 30.0f));
            }
        }
    }
    crt (g, F, 0x1a000000, clock);
    outlineFace (g, F, 5.0f, 0x44ffffff, 1.0f);
}

// A chamfered screen with a grid holds 24 bars that grow out of the base line at y = 112. Instead
// of switching on and off, each bar rises over its own stretch of the peak range.
void neonbarsFace (juce::Graphics& g, float F, float peakFraction, float holdDb, float clock)
{
    const float xr = screenRight (F);
    juce::Path outline;
    outline.startNewSubPath (23.5f, 45.5f);
    outline.lineTo (xr - 10.0f, 45.5f);
    outline.lineTo (xr, 55.5f);
    outline.lineTo (xr, 112.5f);
    outline.lineTo (xr - 10.0f, 122.5f);
    outline.lineTo (23.5f, 122.5f);
    outline.lineTo (13.5f, 112.5f);
    outline.lineTo (13.5f, 55.5f);
    outline.closeSubPath();
    {
        // The saved state confines the grid, bars, hold line and scan overlay to the chamfered
        // outline. It has to end before the outline is stroked, since the clip would cut off the
        // outer half of that stroke.
        juce::Graphics::ScopedSaveState saved (g);
        g.setGradientFill (juce::ColourGradient (Colour (0xff06161c), 0.0f, 44.0f, Colour (0xff020609), 0.0f,
                                                 124.0f, false));
        g.fillPath (outline);
        g.reduceClipRegion (outline);

        g.setColour (Colour (0x1239f2ff));
        for (float x = 12.0f; x < F + 12.0f; x += 12.0f)
            g.fillRect (x, 44.0f, 1.0f, 80.0f);
        if (F > 0.0f)
            for (float y = 44.0f; y <= 116.0f; y += 12.0f)
                g.fillRect (12.0f, y, F, 1.0f);

        const float U = std::max (F - 28.0f, 0.0f);
        const float bw = U / 24.0f * 0.55f;
        for (int k = 0; k < 24; ++k)
        {
            const float t = static_cast<float> (k) / 23.0f;
            const float x = 26.0f + t * U;
            // The sine gives the row of bars an arched top: 37 px at the first bar, the full 56 px
            // about three quarters along, then 54 px at the last.
            const float h =
                (std::sin (t * juce::MathConstants<float>::pi / 2.0f + 0.4f) * 0.55f + 0.45f) * 56.0f;
            const Colour col = Colour (0xff39f2ff).interpolatedWith (Colour (0xffff4fd8), t);
            g.setColour (col.withAlpha (static_cast<juce::uint8> (0x1a)));
            g.fillRect (juce::Rectangle<float> (x, 112.0f - h, bw, h));
            // A bar starts at a peak of 0.6t and is full 0.4 later, so the first is full at 0.4
            // and the last starts at 0.6. At a peak of 0.5 bars 0 to 3 are full, 4 to 19 partly
            // risen and the rest dark.
            const float a = juce::jlimit (0.0f, 1.0f, (peakFraction - 0.6f * t) / 0.4f);
            if (a > 0.0f)
            {
                const float top = 112.0f - a * h, lh = a * h;
                if (glow())
                {
                    g.setColour (halo (col.getARGB(), 0.28f, 2.0f * t + clock));
                    g.fillRect (juce::Rectangle<float> (x - 2.5f, top - 1.0f, std::max (bw + 5.0f, 0.0f),
                                                        std::max (lh + 2.0f, 0.0f)));
                }
                g.setColour (col);
                g.fillRect (juce::Rectangle<float> (x, top, bw, lh));
                g.setColour (col.brighter (0.9f));
                g.fillRect (juce::Rectangle<float> (x, top, bw, 2.0f));
            }
        }
        // The hold line uses the same mapping as the bars, 26 + fraction * U. It is drawn at a
        // fraction of 0 too, where it rests on the left edge of the first bar.
        const float xh = holdFraction (holdDb) * U + 26.0f;
        glowStroke (g, linePath (xh, 56.0f, xh, 112.0f), Colour (0xffff4fd8), 1.2f, 0.8f);
        crt (g, F, 0x29000000, clock);
    }
    glowStroke (g, outline, Colour (0xff39f2ff), 1.4f, 1.0f);
    glowStroke (g, linePath (26.0f, 45.0f, 56.0f, 45.0f), Colour (0xffff4fd8), 2.2f, 1.0f);
}

// A hexagon surrounds a ring that fills with the peak, with a number in the middle. All sizes
// derive from Rh, so the drawing scales as one piece.
void hexringFace (juce::Graphics& g, float F, float peakFraction, float clock)
{
    const juce::Point<float> c (12.0f + F / 2.0f, 84.0f);
    // Both limits are 0.48 of a side, the width F or the face height of 80, so the shorter side
    // decides; from F = 80 on the size is constant.
    const float Rh = std::min (0.48f * F, 38.4f);
    const float p = peakFraction;
    fillFace (g, F, 6.0f, Colour (0xff03080d));

    juce::Path hex;
    const float corners[6][2]{{0.866f, 0.5f},   {0.0f, 1.0f},  {-0.866f, 0.5f},
                              {-0.866f, -0.5f}, {0.0f, -1.0f}, {0.866f, -0.5f}};
    for (int i = 0; i < 6; ++i)
    {
        const juce::Point<float> at (c.x + 1.12f * Rh * corners[i][0], c.y + 1.12f * Rh * corners[i][1]);
        if (i == 0)
            hex.startNewSubPath (at);
        else
            hex.lineTo (at);
    }
    hex.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colour (0xff1e7f86), c.x, 84.0f - Rh, Colour (0xff020406), c.x,
                                             84.0f + Rh, false));
    g.fillPath (hex);
    glowStroke (g, hex, Colour (0xb239f2ff), 1.2f, 0.8f);

    const float r = 0.8f * Rh;
    // Arc angles count clockwise from the top, so the track runs from -135 to +135 degrees and
    // stays open at the bottom. The level arc spans 270 degrees * p from the same start: p = 0.5
    // ends at the top.
    const float start = -0.75f * juce::MathConstants<float>::pi;
    juce::Path track;
    track.addCentredArc (c.x, c.y, r, r, 0.0f, start, -start, true);
    g.setColour (Colour (0x2e39f2ff));
    g.strokePath (track, juce::PathStrokeType (0.1f * Rh));
    const Colour col =
        Colour (0xff39f2ff).interpolatedWith (Colour (0xffff4fd8), juce::jlimit (0.0f, 1.0f, p));
    juce::Path level;
    level.addCentredArc (c.x, c.y, r, r, 0.0f, start, start + 1.5f * juce::MathConstants<float>::pi * p,
                         true);
    glowStroke (g, level, col, 0.1f * Rh, 1.0f);

    for (int k = 0; k < 24; ++k)
    {
        const float a = static_cast<float> (k) * 1.5f * juce::MathConstants<float>::pi / 23.0f
                        - 0.75f * juce::MathConstants<float>::pi;
        const juce::Point<float> d (std::cos (a), std::sin (a));
        // A tick turns bright once p reaches k / 23, so p = 0.5 brightens ticks 0 to 11 and the
        // first is bright even at 0.
        line (g, c + d * (0.8f * r), c + d * (0.7f * r), 1.0f,
              Colour (p >= static_cast<float> (k) / 23.0f ? 0xb2ffffffu : 0x4c39f2ffu));
    }
    // This readout runs up to 100, so the box has to hold three digits, unlike the gauge's 0 to
    // 99.
    const int readout = static_cast<int> (juce::jlimit (0.0f, 1.0f, p) * 100.0f);
    mirrak::juce_adapter::meters::drawSevenSegment (
        g, juce::Rectangle<float> (0.9f * Rh, 0.46f * Rh).withCentre ({c.x, 84.0f + 0.05f * Rh}),
        juce::String (readout), glowing (col.getARGB(), 1.0f, clock), false);
    crt (g, F, 0x1f000000, clock);
}

// Draws the level history as a trace mirrored about y = 84 on a screen with two cut corners, top
// right and bottom left. With an empty history the grid, clip banner and scan overlay still
// appear.
void scopeFace (juce::Graphics& g, float F, const juce::Array<float>& history, bool clipLatched, float clock)
{
    const float xr = screenRight (F);
    juce::Path outline;
    outline.startNewSubPath (13.5f, 45.5f);
    outline.lineTo (xr - 8.0f, 45.5f);
    outline.lineTo (xr, 53.5f);
    outline.lineTo (xr, 122.5f);
    outline.lineTo (21.5f, 122.5f);
    outline.lineTo (13.5f, 114.5f);
    outline.closeSubPath();
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (Colour (0xff020b0d));
        g.fillPath (outline);
        g.reduceClipRegion (outline);

        g.setColour (Colour (0x1739ff9a));
        for (float x = 12.0f; x < F + 12.0f; x += 14.0f)
            g.fillRect (x, 44.0f, 1.0f, 80.0f);
        if (F > 0.0f)
            g.fillRect (12.0f, 84.0f, F, 1.0f);

        const int n = history.size();
        if (n > 0)
        {
            // The samples are spread over the full width, the first at x = 12 and the last at F +
            // 12. A single sample goes to x = 12, which avoids a division by n - 1 = 0.
            const auto xAt = [&] (int k)
            { return n > 1 ? 12.0f + F * static_cast<float> (k) / static_cast<float> (n - 1) : 12.0f; };
            // The wobble is at most half a pixel and pushes both lines away from the centre.
            // Samples up to 0.02 and sample 0 get none, so a silent trace stays a flat line.
            const auto jitter = [&] (int k)
            {
                return k >= 1 && history[k] > 0.02f
                           ? 0.5f * std::sin (1.7f * static_cast<float> (k) + 30.0f * clock)
                           : 0.0f;
            };
            juce::Path upper, lower;
            // A value of 1 reaches 35.2 px from the centre, to y = 48.8 above and 119.2 below. The
            // gradient of the envelope starts at that same 48.8.
            upper.startNewSubPath (xAt (0), 84.0f - 35.2f * history[0]);
            lower.startNewSubPath (xAt (0), 84.0f + 35.2f * history[0]);
            for (int k = 1; k < n; ++k)
            {
                upper.lineTo (xAt (k), 84.0f - 35.2f * history[k] - jitter (k));
                lower.lineTo (xAt (k), 84.0f + 35.2f * history[k] + jitter (k));
            }
            juce::Path envelope (upper);
            envelope.lineTo (F + 12.0f, 84.0f);
            // The lower side is walked backwards so that the outline closes as one loop around the
            // trace; going forwards would make it cross itself. The wobble is left out on this
            // side.
            for (int k = n - 1; k >= 0; --k)
                envelope.lineTo (xAt (k), 84.0f + 35.2f * history[k]);
            envelope.closeSubPath();
            g.setGradientFill (juce::ColourGradient (Colour (0x4c39ff9a), 0.0f, 48.8f, Colour (0x0d39ff9a),
                                                     0.0f, 84.0f, false));
            g.fillPath (envelope);
            glowStroke (g, upper, Colour (0xff39ff9a), 1.2f, 0.9f);
            glowStroke (g, lower, Colour (0xb239ff9a), 1.0f, 0.6f);

            // The dot takes the height of the last sample but sits 3 px left of it, because the
            // screen's edge at F + 10.5 would clip a dot centred at F + 12.
            const juce::Point<float> head (F + 9.0f, 84.0f - 35.2f * history[n - 1]);
            const auto dot = [&] (float diameter, juce::uint32 colour)
            {
                g.setColour (Colour (colour));
                g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (head));
            };
            if (glow())
            {
                dot (12.0f, 0x2e39ff9a);
                dot (7.2f, 0x5939ff9a);
                dot (2.8f, 0xff91ffc6);
            }
            else
            {
                dot (4.0f, 0xff39ff9a);
            }
            g.setColour (Colour (0x30ff2a6a));
            // The upper trace is drawn again in faint red, 1.5 px to the right, as a colour
            // fringe.
            g.strokePath (upper, juce::PathStrokeType (1.0f),
                          juce::AffineTransform::translation (1.5f, 0.0f));
        }

        // While the clip is latched the banner blinks, shown for the first 0.5 of every 0.8 of the
        // clock: at 1.0 the remainder is 0.2 and it shows, at 1.4 it is 0.6 and it is hidden.
        if (clipLatched && std::fmod (clock, 0.8f) < 0.5f)
        {
            const juce::Rectangle<float> bar (12.0f, 47.0f, F, 14.0f);
            g.setColour (Colour (0xaaff2a3a));
            g.fillRect (bar);
            g.setColour (Colour (0xffffffff));
            g.setFont (boldFont (9.0f));
            g.drawText ("! ATTENTION  CLIP", bar, juce::Justification::centred, false);
        }
        crt (g, F, 0x33000000, clock);
    }
    glowStroke (g, outline, Colour (0xcc39ff9a), 1.2f, 0.7f);
}

// A yellow housing with four corner dots frames a dark inset screen, on which 28 bars light from
// left to right with the peak.
void chassisFace (juce::Graphics& g, float F, float peakFraction, float clock)
{
    // The shadow is the body's shape moved down 2 px. It has to be drawn first so that the body
    // covers all but its lower rim.
    g.setColour (Colour (0x66000000));
    g.fillRoundedRectangle (12.0f, 46.0f, F, 80.0f, 9.0f);
    fillFace (g, F, 9.0f, 0xfff4d34b, 0xffa68914);
    outlineFace (g, F, 9.0f, 0xff866f10, 1.4f);
    g.setColour (Colour (0xff8e7511));
    // The offsets put each dot 4.8 px from its two nearest edges; at the right, F + 2.8 plus the
    // 4.4 diameter ends 4.8 short of F + 12.
    for (const auto& [x, y] :
         {std::pair{16.8f, 48.8f}, {F + 2.8f, 48.8f}, {16.8f, 114.8f}, {F + 2.8f, 114.8f}})
        g.fillEllipse (x, y, 4.4f, 4.4f);

    const float sw = std::max (F - 26.0f, 0.0f);
    g.setColour (Colour (0xff04080a));
    g.fillRoundedRectangle (25.0f, 55.0f, sw, 58.0f, 5.0f);
    g.setColour (Colour (0x6639f2ff));
    g.drawRoundedRectangle (25.0f, 55.0f, sw, 58.0f, 5.0f, 1.0f);

    const float inner = std::max (sw - 16.0f, 0.0f);
    const float bw = inner / 28.0f * 0.62f;
    // As in the wedge, about half a step is added for rounding: a peak of 0.5 gives 0.518 and
    // lights bars 0 to 13.
    const float level = peakFraction + 1.0f / 56.0f;
    for (int k = 0; k < 28; ++k)
    {
        const float t = static_cast<float> (k) / 27.0f;
        const float x = 33.0f + t * inner;
        const bool tall = k % 4 == 0;
        // Every fourth bar, from the first on, starts 5 px higher; both kinds end at y = 99, so
        // they share a base line.
        const float y = tall ? 63.0f : 68.0f, h = tall ? 36.0f : 31.0f;
        // This holds for the last five bars, 23 to 27.
        const bool hot = t > 0.85f;
        const juce::uint32 colour = hot ? 0xffff4a5a : 0xff39f2ff;
        if (t <= level)
        {
            if (glow())
            {
                g.setColour (halo (colour, 0.25f, t + clock));
                g.fillRect (juce::Rectangle<float> (x - 2.0f, y - 2.0f, std::max (bw + 4.0f, 0.0f),
                                                    std::max (h + 4.0f, 0.0f)));
            }
            g.setColour (Colour (colour));
        }
        else
        {
            g.setColour (alpha (colour, 0x1a));
        }
        g.fillRect (juce::Rectangle<float> (x, y, bw, h));
    }
    g.setColour (Colour (0xcc39f2ff));
    g.setFont (boldFont (8.0f));
    g.drawText ("OUTPUT  //  LEVEL", juce::Rectangle<float> (33.0f, 100.0f, inner, 13.0f),
                juce::Justification::centredLeft, false);
    // The scan rows cover the inset screen only, not the housing. With a travel of 36 the lower
    // edge of the sweep runs from 55 to 91.
    crtRows (g, 25.0f, sw, 55.0f, 113.0f, 36.0f, Colour (0x24000000), clock);
}
} // namespace

// Passes the panel's current meter values to the face chosen by faceId. Being const, it changes no
// meter state, so an extra repaint cannot advance the animation. Ids outside 4 to 12 draw nothing
// here. A new face needs a case here as well as its drawing function.
void MeterPanel::paintRetroFace (juce::Graphics& g, float F) const
{
    switch (faceId)
    {
        case 4:
            wedgeFace (g, F, peakFraction, clock);
            break;
        case 5:
            mountainsFace (g, F, channelFraction, clock);
            break;
        case 6:
            lcdFace (g, F, rmsDb, holdDb, clock);
            break;
        case 7:
            gaugeFace (g, F, peakFraction, clock);
            break;
        case 8:
            columnsFace (g, F, channelFraction, holdDb, clock);
            break;
        case 9:
            neonbarsFace (g, F, peakFraction, holdDb, clock);
            break;
        case 10:
            hexringFace (g, F, peakFraction, clock);
            break;
        case 11:
            scopeFace (g, F, history, clipLatched, clock);
            break;
        case 12:
            chassisFace (g, F, peakFraction, clock);
            break;
        default:
            break;
    }
}
