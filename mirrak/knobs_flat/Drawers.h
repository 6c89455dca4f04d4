#pragma once

// The flat knob drawers, one per knob style 1 to 46, named after the style's code.

#include "mirrak/knobs_flat/KnobContext.h"

namespace mirrak::juce_adapter::knobs_flat
{
// Styles 1 to 4.
void drawN (const Ctx&);
void drawA (const Ctx&);
void drawFS (const Ctx&);
void drawMtl (const Ctx&);
// Styles 5 to 11.
void drawWd (const Ctx&);
void drawBk (const Ctx&);
void drawPie (const Ctx&);
void drawSnk (const Ctx&);
void drawSlv (const Ctx&);
void drawRd (const Ctx&);
void drawPtr (const Ctx&);
// Styles 12 to 18.
void drawDm (const Ctx&);
void drawSq (const Ctx&);
void drawSeg (const Ctx&);
void drawVfd (const Ctx&);
void drawCyb (const Ctx&);
void drawFat (const Ctx&);
void drawPag (const Ctx&);
// Styles 19 to 26.
void drawLvr (const Ctx&);
void drawTab (const Ctx&);
void drawWh (const Ctx&);
void drawKnl (const Ctx&);
void drawSkt (const Ctx&);
void drawRib (const Ctx&);
void drawChr (const Ctx&);
void drawArc (const Ctx&);
// Styles 27 to 33.
void drawBrg (const Ctx&);
void drawNeo (const Ctx&);
void drawHex (const Ctx&);
void drawYel (const Ctx&);
void drawKey (const Ctx&);
void drawBrz (const Ctx&);
void drawChk (const Ctx&);
// Styles 34 to 40.
void drawIvr (const Ctx&);
void drawMpl (const Ctx&);
void drawLed (const Ctx&);
void drawDbl (const Ctx&);
void drawMini (const Ctx&);
void drawTl (const Ctx&);
void drawGlw (const Ctx&);
// Styles 41 to 46.
void drawGrd (const Ctx&);
void drawDsh (const Ctx&);
void drawMic (const Ctx&);
void drawEbn (const Ctx&);
void drawWnt (const Ctx&);
void drawRck (const Ctx&);
} // namespace mirrak::juce_adapter::knobs_flat
