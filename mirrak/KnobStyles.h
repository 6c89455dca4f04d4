#pragma once

// The knob style table: every knob look the editor can draw, by number, code and alias.

#include <array>
#include <cstdint>
#include <string_view>

namespace mirrak
{
/** One knob style. The id equals the row's index in knobStyles and the index into both knob
    drawer tables. An empty alias means the style has none. */
struct KnobStyle
{
    std::int32_t id;
    const char* code;
    const char* alias;
    const char* description;
};

/** All knob styles, ids 0 to 46 in order. Style 0 is drawn by the knob widget itself. */
extern const std::array<KnobStyle, 47> knobStyles;

/** Resolves a style name to its row, or returns nullptr.

    A leading "flat_" is removed first; otherwise the exact name "flat" stands for "Brit". The rows
    are then searched in id order for the first whose code equals the name, or whose non-empty
    alias equals it. Comparison is exact: whole text, byte for byte, case-sensitive, no trimming. */
const KnobStyle* findStyle (std::string_view name);
} // namespace mirrak
