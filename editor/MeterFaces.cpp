// The classic and digital meter faces of the level panel, drawn into the face rectangle
// (12, 44, F, 80) with F = max(W - 140, 120).

#include "editor/MeterPanel.h"

#include "editor/MeterFaceParts.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/meters/MeterDrawing.h"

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

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

void arcFace (juce::Graphics& g, float F, double needle)
{
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, 4.0f);
    const float A = std::max (F - 6.0f, 0.0f);
    const juce::Point<float> centre (15.0f + A / 2.0f, 134.986f);
    const float outer = 77.7f;
    const float half = std::asin (std::min (0.46f * A / outer, 0.98f));
    const float level = static_cast<float> (needle) + 1.0f / 64.0f;
    for (int i = 0; i < 32; ++i)
    {
        const float t = (static_cast<float> (i) + 0.5f) / 32.0f;
        const float angle = (2.0f * t - 1.0f) * half;
        const auto from = polar (centre, 54.39f, angle);
        const auto to = polar (centre, (0.82f + 0.16f * t) * outer, angle);
        const juce::uint32 colour = t > 0.86f ? 0xffe4412c : 0xffffb02e;
        if (level >= t)
        {
            line (g, from, to, 0.95f * A / 32.0f, alpha (colour, 0x40));
            line (g, from, to, 0.55f * A / 32.0f, Colour (colour));
        }
        else
        {
            line (g, from, to, 0.55f * A / 32.0f, alpha (colour, 0x21));
        }
    }
}

void fanFace (juce::Graphics& g, float F, double needle)
{
    g.setColour (Colour (0xff031009));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, 4.0f);
    const float level = static_cast<float> (needle) + 1.0f / 52.0f;
    const float U = std::max (F - 12.0f, 0.0f);
    for (int i = 0; i < 26; ++i)
    {
        const float t = static_cast<float> (i) / 25.0f;
        const float x = 18.0f + t * U;
        const float h = (0.28f + 0.72f * t) * 68.0f;
        const juce::Point<float> bottom (x, 118.0f), top (x, 118.0f - h);
        if (level >= t)
        {
            line (g, bottom, top, 3.4f, Colour (0x4039ff7a));
            line (g, bottom, top, 1.2f, Colour (0xff5aff90));
        }
        else
        {
            line (g, bottom, top, 1.2f, Colour (0x2439ff7a));
        }
    }
    g.setColour (Colour (0x22ffffff));
    g.drawRoundedRectangle (faceX, faceY, F, faceH, 4.0f, 1.0f);
}

void flatFace (juce::Graphics& g, float F, const float channelFraction[2], float holdDb)
{
    g.setColour (Colour (0xff0d0f10));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, 4.0f);
    const float U = std::max (F - 24.0f, 0.0f);
    const float pitch = U / 30.0f;
    const float hold = holdFraction (holdDb);
    const float rowY[2]{53.0f, 83.0f};
    for (int c = 0; c < 2; ++c)
    {
        const float level = channelFraction[c] + 1.0f / 60.0f;
        for (int k = 0; k < 30; ++k)
        {
            const float t = static_cast<float> (k) / 29.0f;
            const juce::uint32 colour = t > 0.88f ? 0xffe5382a : t > 0.7f ? 0xffe8b923 : 0xff3ccf5a;
            const bool lit = t <= level || std::abs (t - hold) < 1.0f / 60.0f;
            g.setColour (lit ? Colour (colour) : alpha (colour, 0x21));
            g.fillRect (24.6f + static_cast<float> (k) * pitch, rowY[c], std::max (pitch - 1.2f, 0.0f),
                        22.0f);
        }
    }
    g.setColour (Colour (0xff8b9498));
    g.setFont (mirrak::juce_adapter::boldFont (7.5f));
    const char* labels[]{"-48", "-40", "-32", "-24", "-16", "-8", "0"};
    for (int k = 0; k < 7; ++k)
        g.drawText (labels[k],
                    juce::Rectangle<float> (12.0f + static_cast<float> (k) * U / 6.0f, 110.5f, 24.0f, 9.0f),
                    juce::Justification::centred, true);
    g.setColour (Colour (0xff2a3033));
    g.drawRoundedRectangle (faceX, faceY, F, faceH, 4.0f, 1.0f);
}

void ppmFace (juce::Graphics& g, float F, float peakFraction)
{
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, 4.0f);
    if (F > 4.0f)
    {
        g.setColour (Colour (0x35ffffff));
        g.fillRect (14.0f, 123.0f, F - 4.0f, 1.0f);
    }
    const float H = 73.0f;
    const float Dw = std::max (F - 7.0f, 0.0f);
    const juce::Rectangle<float> dial (15.5f, 47.5f, Dw, H);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f0), 15.5f, 47.5f, Colour (0xffcbcdc6),
                                                 15.5f, 120.5f, false));
        g.fillRoundedRectangle (dial, 2.5f);
        juce::Path clip;
        clip.addRoundedRectangle (dial, 2.5f);
        g.reduceClipRegion (clip);
        g.setGradientFill (
            juce::ColourGradient (Colour (0x55000000), 0.0f, 47.5f, Colour (0x00000000), 0.0f, 56.5f, false));
        g.fillRect (juce::Rectangle<float> (15.5f, 47.5f, Dw, 9.0f));

        const float R = 1.55f * H;
        const juce::Point<float> c (15.5f + Dw / 2.0f, 47.5f + 0.3f * H + R);
        const float hA = std::min (0.43f * Dw / R, 0.62f);
        juce::Path scale;
        scale.addCentredArc (c.x, c.y, R, R, 0.0f, -hA, hA, true);
        g.setColour (Colour (0xff1b1d1c));
        g.strokePath (scale, juce::PathStrokeType (0.025f * H));

        for (int k = 1; k <= 7; ++k)
        {
            const float a = -hA + static_cast<float> (k - 1) / 6.0f * 2.0f * hA;
            const Colour colour (k == 7 ? 0xffc0281cu : 0xff1b1d1cu);
            line (g, polar (c, R, a), polar (c, R - 0.12f * H, a), 1.5f, colour);
            g.setFont (mirrak::juce_adapter::boldFont (0.19f * H));
            const auto at = polar (c, R + 0.14f * H, a);
            g.drawText (juce::String (k), juce::Rectangle<float> (0.3f * H, 0.22f * H).withCentre (at),
                        juce::Justification::centred, false);
        }
        g.setColour (Colour (0xff1b1d1c));
        g.setFont (mirrak::juce_adapter::boldFont (0.28f * H));
        g.drawText (
            "PPM",
            juce::Rectangle<float> (15.5f, 120.5f - 0.38f * H, std::max (Dw - 0.15f * H, 0.0f), 0.38f * H),
            juce::Justification::centredRight, false);

        const float fraction = std::isfinite (peakFraction) ? juce::jlimit (0.0f, 1.0f, peakFraction) : 0.0f;
        const float a = -hA + 2.0f * hA * fraction;
        const auto from = polar (c, 0.45f * R, a), to = polar (c, 1.01f * R, a);
        const juce::Point<float> shadow (1.8f, 2.0f);
        line (g, from + shadow, to + shadow, 1.8f, Colour (0x40000000));
        line (g, from, to, 1.6f, Colour (0xff0d0d0b));
        const float capD = 0.16f * H;
        const auto cap = juce::Rectangle<float> (capD, capD).withCentre ({c.x, c.y - 0.45f * R});
        g.setColour (Colour (0x66000000));
        g.fillEllipse (cap.translated (0.8f, 1.4f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff687074), cap.getX(), cap.getY(),
                                                 Colour (0xff121517), cap.getRight(), cap.getBottom(),
                                                 false));
        g.fillEllipse (cap);
        g.setColour (Colour (0x55ffffff));
        g.drawEllipse (cap, 0.7f);

        juce::Path glass;
        glass.startNewSubPath (15.5f, 47.5f);
        glass.lineTo (15.5f + Dw, 47.5f);
        glass.lineTo (15.5f + Dw, 47.5f + 0.36f * H);
        glass.quadraticTo (c.x, 47.5f + 0.5f * H, 15.5f, 47.5f + 0.36f * H);
        glass.closeSubPath();
        g.setGradientFill (juce::ColourGradient (Colour (0x28ffffff), c.x, 47.5f, Colour (0x00ffffff), c.x,
                                                 47.5f + 0.5f * H, false));
        g.fillPath (glass);
    }
    g.setColour (Colour (0xff040506));
    g.drawRoundedRectangle (faceX, faceY, F, faceH, 4.0f, 1.5f);
}

void ladderFace (juce::Graphics& g, float F, const float outDb[2], float holdDb)
{
    g.setColour (Colour (0xff0b0c0d));
    g.fillRoundedRectangle (faceX, faceY, F, faceH, 4.0f);
    const float d = std::max (F - 20.0f, 0.0f);
    const float mid = d / 2.0f + 22.0f;
    const float lw = std::min (0.26f * d, 30.0f);
    using mirrak::juce_adapter::meters::drawLedLadder;
    drawLedLadder (g, {mid - lw - 16.0f, 52.0f, lw, 64.0f}, outDb[0], holdDb);
    drawLedLadder (g, {mid + 16.0f, 52.0f, lw, 64.0f}, outDb[1], holdDb);
    g.setColour (Colour (0xff8b9498));
    g.setFont (mirrak::juce_adapter::boldFont (7.5f));
    const std::pair<const char*, float> marks[]{{"0", 52.5f},   {"-6", 55.5f},  {"-12", 63.5f},
                                                {"-24", 79.5f}, {"-36", 95.5f}, {"-48", 106.5f}};
    for (const auto& [text, y] : marks)
        g.drawText (text, juce::Rectangle<float> (mid - 15.0f, y, 30.0f, 9.0f), juce::Justification::centred,
                    false);
    g.setFont (mirrak::juce_adapter::boldFont (8.0f));
    g.drawText ("L", juce::Rectangle<float> (mid - lw - 16.0f, 113.0f, lw, 10.0f),
                juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (mid + 16.0f, 113.0f, lw, 10.0f), juce::Justification::centred,
                false);
    g.setColour (Colour (0xff2a3033));
    g.drawRoundedRectangle (faceX, faceY, F, faceH, 4.0f, 1.0f);
}
} // namespace

void MeterPanel::paintFace (juce::Graphics& g, float F) const
{
    using mirrak::juce_adapter::meters::VuFace;
    const juce::Rectangle<float> face (faceX, faceY, F, faceH);
    switch (faceId)
    {
        // The needle faces' dials belong to the panel's static layer (paintStatic).
        case 0:
            mirrak::juce_adapter::meters::drawVuNeedle (g, face, static_cast<float> (needle), VuFace::Cream);
            break;
        case 1:
            mirrak::juce_adapter::meters::drawVuNeedle (g, face, static_cast<float> (needle), VuFace::Black);
            break;
        case 2:
            arcFace (g, F, needle);
            break;
        case 3:
            fanFace (g, F, needle);
            break;
        case 13:
            flatFace (g, F, channelFraction, holdDb);
            break;
        case 14:
            ppmFace (g, F, peakFraction);
            break;
        case 15:
            ladderFace (g, F, outDb, holdDb);
            break;
        default:
            paintRetroFace (g, F);
            break;
    }
}
