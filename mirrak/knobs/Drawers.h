#pragma once

// The knob drawers of both families, one per knob style 1 to 46, each named "draw" followed by
// the style's code: knobs::drawN ... knobs::drawRck (shaded) and knobs_flat::drawN ...
// knobs_flat::drawRck (flat).

#include "mirrak/knobs/KnobContext.h"

// The codes of knob styles 1 to 46 in style order, each passed to X; the drawer tables follow this
// order, so entry i of either table is the drawer of style i.
// clang-format off
#define MIRRAK_KNOB_STYLE_CODES(X)                                                                            \
    /* Styles 1 to 4. */   X (N) X (A) X (FS) X (Mtl)                                                          \
    /* Styles 5 to 11. */  X (Wd) X (Bk) X (Pie) X (Snk) X (Slv) X (Rd) X (Ptr)                                \
    /* Styles 12 to 18. */ X (Dm) X (Sq) X (Seg) X (Vfd) X (Cyb) X (Fat) X (Pag)                               \
    /* Styles 19 to 26. */ X (Lvr) X (Tab) X (Wh) X (Knl) X (Skt) X (Rib) X (Chr) X (Arc)                      \
    /* Styles 27 to 33. */ X (Brg) X (Neo) X (Hex) X (Yel) X (Key) X (Brz) X (Chk)                             \
    /* Styles 34 to 40. */ X (Ivr) X (Mpl) X (Led) X (Dbl) X (Mini) X (Tl) X (Glw)                             \
    /* Styles 41 to 46. */ X (Grd) X (Dsh) X (Mic) X (Ebn) X (Wnt) X (Rck)
// clang-format on

#define MIRRAK_DECLARE_KNOB_DRAWER(code) void draw##code (const Ctx&);

namespace mirrak::juce_adapter::knobs
{
MIRRAK_KNOB_STYLE_CODES (MIRRAK_DECLARE_KNOB_DRAWER)
} // namespace mirrak::juce_adapter::knobs

namespace mirrak::juce_adapter::knobs_flat
{
MIRRAK_KNOB_STYLE_CODES (MIRRAK_DECLARE_KNOB_DRAWER)
} // namespace mirrak::juce_adapter::knobs_flat

#undef MIRRAK_DECLARE_KNOB_DRAWER
