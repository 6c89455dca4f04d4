#pragma once

// Level displays of the meter panel: a moving-needle VU meter, seven-segment text and an LED
// ladder. Free functions on the message thread; they draw the values they are given (ballistics
// and peak hold belong to the caller), keep no state and restore any graphics state they change.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>

namespace mirrak::juce_adapter::meters
{
/** Colour scheme of the VU face. */
enum class VuFace
{
    Cream = 0,
    Black = 1
};

/** One scale mark of the VU meter: its level, its label and whether it is a long tick. */
struct VuMark
{
    float dB;
    std::string_view label;
    bool major;
};

/** The VU scale from -20 to +3 dB; a level of dB sits at the scale fraction 10^(dB/20) x 0.7079. */
inline constexpr std::array<VuMark, 11> vuMarks{{{-20.0f, "20", true},
                                                 {-10.0f, "10", true},
                                                 {-7.0f, "7", true},
                                                 {-5.0f, "5", true},
                                                 {-3.0f, "3", true},
                                                 {-2.0f, "2", false},
                                                 {-1.0f, "1", false},
                                                 {0.0f, "0", true},
                                                 {1.0f, "1", false},
                                                 {2.0f, "2", false},
                                                 {3.0f, "3", true}}};

/** Scale fraction of 0 dB (0 VU): 10^(-3/20), so that +3 dB is the right end. */
inline constexpr float vuZeroDbFraction = 0.7079f;

/** Lit segments of the digits 0 to 9: a top, b upper right, c lower right, d bottom, e lower left,
    f upper left, g middle. */
inline constexpr std::array<std::string_view, 10> digitSegments{
    "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};

/** Draws a VU meter filling area: bezel, face, scale arcs with marks and labels, "VU" legend,
    needle and glass. needle is the position as a fraction of the scale, clamped to 0..1 (0.7079 is
    0 dB, 1 is +3 dB); a non-finite needle rests at 0. */
void drawVuMeter (juce::Graphics& g, juce::Rectangle<float> area, float needle, VuFace face);

/** What drawVuMeter draws that does not move: bezel, face, scale, legend and the bezel's outline. */
void drawVuFace (juce::Graphics& g, juce::Rectangle<float> area, VuFace face);

/** What moves, drawn over drawVuFace's picture: the needle with its shadow, and the glass over it
    (both within the face). drawVuFace then drawVuNeedle draw what drawVuMeter draws. */
void drawVuNeedle (juce::Graphics& g, juce::Rectangle<float> area, float needle, VuFace face);

/** Draws text as seven-segment characters side by side in area. A "." after a character lights
    that character's decimal point; digits, "+" and "-" light segments, every other character
    occupies a cell unlit. ghost adds a dark plate and the unlit segments, dimmed. Empty text draws
    nothing. */
void drawSevenSegment (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                       juce::Colour colour, bool ghost);

/** Draws a vertical ladder of 24 LEDs, 1.5 px apart, for -46 dB (bottom) to 0 dB (top) in 2 dB
    steps. An LED is lit when levelDb reaches 1 dB below its threshold; the LED nearest to peakDb on
    the -48..0 dB scale is lit as the peak mark. Green up to -12 dB, amber up to -3 dB, red above.
    A non-finite level lights nothing and a non-finite peak marks the bottom LED. The bool and int
    arguments have no effect. */
void drawLedLadder (juce::Graphics& g, juce::Rectangle<float> area, bool vertical, float levelDb,
                    float peakDb, int segments);

/** drawLedLadder with the arguments that have no effect left out. */
inline void drawLedLadder (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, float peakDb)
{
    drawLedLadder (g, area, true, levelDb, peakDb, 24);
}
} // namespace mirrak::juce_adapter::meters
