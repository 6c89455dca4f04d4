#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The editor's named colours: process-wide values, read by every editor component when it paints
    or styles itself, written only on the message thread. Twelve of them form the palette that a
    faceplate defines; the look fade rewrites exactly those twelve and panelFinish, all together,
    once per step. The other 26 keep their initial values for the life of the process.
*/
namespace Theme
{
inline juce::Colour lowCutCol{0xffcbcbbc};
inline juce::Colour highCutCol{0xffaaafa6};
inline juce::Colour lowBandCol{0xffb58c59};
inline juce::Colour mid1Col{0xff5793b8};
inline juce::Colour mid2Col{0xff6ea68b};
inline juce::Colour highBandCol{0xffb96057};
inline juce::Colour outputCol{0xffb9bdb3};
inline juce::Colour preampCol{0xffc7a66a};
// Palette (the "Graphite" faceplate at start).
inline juce::Colour editorTop{0xff242c31};
inline juce::Colour editorBottom{0xff151c20};
inline juce::Colour panelTop{0xff394247};
inline juce::Colour panelBottom{0xff2a3034};
inline juce::Colour textDark{0xffdde1d5};
inline juce::Colour textMid{0xff909c9f};
inline juce::Colour buttonTop{0xffcdd0bd};
inline juce::Colour buttonBottom{0xff9dab9e};
inline juce::Colour buttonOutline{0xff161616};
inline juce::Colour buttonText{0xff26312e};
inline juce::Colour buttonInactiveTop{0xff4a4a4c};
inline juce::Colour buttonInactiveBottom{0xff3a3a3c};
inline juce::Colour buttonTextInactive{0xff8a8886};
inline juce::Colour knobText{0xffd9dfd1};
inline juce::Colour knobTextInactive{0xff706e68};
// Palette, continued.
inline juce::Colour bgFill{0xff10171b};
inline juce::Colour border{0xff485156};
inline juce::Colour titleBar{0xff121b20};
inline juce::Colour rail{0xff0c1114};
inline juce::Colour footerText{0xff526065};
inline juce::Colour faceAccent{0xffc7a66a};
// Fixed colours of the displays and the harmonics faders.
inline juce::Colour scopeBg{0xff111c21};
inline juce::Colour scopeOutline{0xff465457};
inline juce::Colour gridMinor{0xff1c2b31};
inline juce::Colour gridMajor{0xff2c4148};
inline juce::Colour gridText{0xff7f969c};
inline juce::Colour curveFill{0x22ffffff};
inline juce::Colour curveStroke{0xffc8e8d2};
inline juce::Colour harmonicsAmber{0xffc7a66a};
inline juce::Colour harmonicsTrack{0xff57565a};

/** Finish code of the section plates (faceplate finishes 0 to 7); 0 until a look is applied. */
inline int panelFinish = 0;

/** The twelve palette colours in faceplate column order. */
using Palette = std::array<juce::Colour, 12>;

/** The current palette, in the order editorTop, editorBottom, panelTop, panelBottom, textDark,
    textMid, faceAccent, bgFill, border, titleBar, rail, footerText. */
Palette palette();

/** Writes the twelve palette colours in that order. */
void setPalette (const Palette& colours);
} // namespace Theme
