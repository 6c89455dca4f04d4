#pragma once

// Faceplate panels and push-key caps. Free functions on the message thread; they keep no state and
// restore any graphics state they change.

#include <juce_graphics/juce_graphics.h>

namespace mirrak::juce_adapter
{
/** Paints a faceplate panel over area: drop shadow (1 px right, 2.5 px down), a rounded body with
    a vertical gradient from top at the upper edge to bottom at the lower edge, the surface finish,
    a 1-pixel bevel and a dark outline.

    Finishes: 1 brushed, 2 wavy grain, 3 scan lines, 4 hazard stripes, 6 neon edge, 7 horizon grid;
    5 and every value above 7 a 14-pixel grid with corner brackets; 0 and below no texture. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                int finish);

/** Paints a push-key cap filling area in colour, inside a dark well 2.5 px larger on every side.
    lit draws the cap pressed in: 2 px lower and without its drop shadow; the well stays put. */
void drawKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);
} // namespace mirrak::juce_adapter
