#include "mirrak/knobs/Drawers.h"

namespace mirrak::juce_adapter::knobs
{
// One entry per line in style order; a style without a drawer is nullptr.
// clang-format off
const std::array<Drawer, 47> drawers {
    nullptr, // Brit: drawn by the knob widget
    &drawN,
    &drawA,
    &drawFS,
    &drawMtl,
    &drawWd,
    &drawBk,
    &drawPie,
    &drawSnk,
    &drawSlv,
    &drawRd,
    &drawPtr,
    &drawDm,
    &drawSq,
    &drawSeg,
    &drawVfd,
    &drawCyb,
    &drawFat,
    &drawPag,
    &drawLvr,
    &drawTab,
    &drawWh,
    &drawKnl,
    &drawSkt,
    &drawRib,
    &drawChr,
    &drawArc,
    &drawBrg,
    &drawNeo,
    &drawHex,
    &drawYel,
    &drawKey,
    &drawBrz,
    &drawChk,
    &drawIvr,
    &drawMpl,
    &drawLed,
    &drawDbl,
    &drawMini,
    &drawTl,
    &drawGlw,
    &drawGrd,
    &drawDsh,
    &drawMic,
    &drawEbn,
    &drawWnt,
    &drawRck,
};
// clang-format on
} // namespace mirrak::juce_adapter::knobs
