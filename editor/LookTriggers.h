#pragma once

#include "mirrak/Look.h"

#include <array>
#include <vector>

/**
    The built-in looks rows that seed the editor's looks table: one row per choice of the seven
    look triggers (the band types, the cut slopes and the preamp type), in the order lowType,
    mid1Type, mid2Type, highType, lcSlope, hcSlope, preampType. The embedded looks text holds the
    same (parameter, choice) pairs in the same order, so merging it replaces every row in place.
*/
struct LookTriggers
{
    /** One row: parameter, choice, colour, faceplate, style, plate. A null cell is an empty text. */
    struct Entry
    {
        const char* parameter;
        const char* choice;
        const char* colour;
        const char* faceplate;
        const char* style;
        const char* plate;
    };

    static const std::array<Entry, 25> entries;

    /** The entries as looks rows, in table order, null cells as empty texts. */
    static std::vector<mirrak::Look> rows();
};
