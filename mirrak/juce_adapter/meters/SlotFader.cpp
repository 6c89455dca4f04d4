/*
 * Paints a horizontal fader from back to front and keeps nothing between calls. drawSlotFader
 * turns the value into a pixel position, lays down the slot and its ticks, then hands one of the
 * two cap painters a rectangle centred on that position. The slot height also scales the cap,
 * which has to come last to cover the slot beneath it.
 */
#include "mirrak/juce_adapter/meters/SlotFader.h"

#include <algorithm>

namespace mirrak::juce_adapter::meters
{

namespace
{
// Testing v > 0 first is what catches NaN, because that comparison is false; std::min (NaN, 1.0f)
// alone would return NaN.
float clampUnit (float v)
{
    return v > 0.0f ? std::min (v, 1.0f) : 0.0f;
} // NaN -> 0

void drawConsoleCap (juce::Graphics& g, juce::Rectangle<float> cap, float tx, juce::Colour c)
{
    g.setColour (juce::Colour (0x77000000));
    g.fillRoundedRectangle (cap.translated (1.0f, 2.0f), 2.0f);

    g.setGradientFill (juce::ColourGradient (c.brighter (0.25f), cap.getTopLeft(), c.darker (0.4f),
                                             cap.getBottomRight(), false));
    g.fillRoundedRectangle (cap, 2.0f);

    g.setColour (juce::Colour (0xaaffffff));
    g.drawLine (tx, cap.getY() + 2.0f, tx, cap.getBottom() - 2.0f, 1.4f);

    g.setColour (juce::Colour (0x55000000));
    g.drawRoundedRectangle (cap, 2.0f, 0.8f);
}

void drawOvalCap (juce::Graphics& g, juce::Rectangle<float> cap, juce::Colour c)
{
    const float corner = cap.getHeight() * 0.5f;
    g.setColour (juce::Colour (0x66000000));
    g.fillRoundedRectangle (cap.translated (0.0f, 1.5f), corner);

    g.setGradientFill (juce::ColourGradient (c.brighter (0.3f), cap.getX(), cap.getY(), c.darker (0.35f),
                                             cap.getX(), cap.getBottom(), false));
    g.fillRoundedRectangle (cap, corner);

    // One-pixel highlight under the top edge, inset by 0.4 x the cap height at each end.
    const float left = cap.getX() + 0.4f * cap.getHeight();
    const float right = cap.getRight() - 0.4f * cap.getHeight();
    if (right > left)
    {
        g.setColour (juce::Colour (0x55ffffff));
        // The row is an integer, so the position is truncated: a cap top at 10.2 gives 11.7 and
        // row 11.
        g.drawHorizontalLine ((int)(cap.getY() + 1.5f), left, right);
    }
}
} // namespace

void drawSlotFader (juce::Graphics& g, juce::Rectangle<float> bounds, float value, FaderCap cap,
                    juce::Colour colour)
{
    const float x = bounds.getX(), w = bounds.getWidth();
    const float cy = bounds.getCentreY();
    // At 0 and 1 the cap is centred on an end of the slot, so half of it reaches outside bounds:
    // with s = 12 that is 12.6 for the oval cap and 9 for the console cap.
    const float tx = x + clampUnit (value) * w;

    // Slot: 0.42 x height, never above 12, fully rounded ends.
    const float s = std::min (12.0f, 0.42f * bounds.getHeight());
    const juce::Rectangle<float> slot (x, cy - s * 0.5f, w, s);
    g.setColour (juce::Colour (0xff030405));
    g.fillRoundedRectangle (slot, s * 0.5f);
    g.setColour (juce::Colour (0xff2a3236));
    g.drawRoundedRectangle (slot, s * 0.5f, 1.0f);

    // Ticks at eighths, the ends and the middle longer.
    g.setColour (juce::Colour (0x8c39b6c8));
    for (int i = 0; i <= 8; ++i)
    {
        const float xi = x + w * (float)i / 8.0f;
        // Measured from the slot's bottom edge, while the tick starts 1.5 below it, so the visible
        // ticks are 3.5 and 1.5 long.
        const float length = (i % 4 == 0) ? 5.0f : 3.0f;
        g.drawLine (xi, slot.getBottom() + 1.5f, xi, slot.getBottom() + length, 0.9f);
    }

    if (cap == FaderCap::Oval)
        drawOvalCap (g, juce::Rectangle<float> (2.1f * s, 1.05f * s).withCentre ({tx, cy}), colour);
    else
        drawConsoleCap (g, juce::Rectangle<float> (1.5f * s, 2.2f * s).withCentre ({tx, cy}), tx, colour);
}

} // namespace mirrak::juce_adapter::meters
