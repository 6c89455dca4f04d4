#include "editor/LookTriggers.h"

// Cells left null carry no value of their own; the row leaves that aspect to the other rules.
const std::array<LookTriggers::Entry, 25> LookTriggers::entries{{
    {"lowType", "Bax-EQ", "#FFFFFF", nullptr, "Slv", "Black"},
    {"lowType", "Brit", "#B58C59", nullptr, "console", "Granite"},
    {"lowType", "FSF", "#F2D21E", nullptr, "FS", "Royal"},
    {"mid1Type", "N-EQ", "#A32323", nullptr, "Mic", "Marine"},
    {"mid1Type", "Brit", "#5793B8", nullptr, "console", "Granite"},
    {"mid1Type", "A-Type", "#3F8FD8", nullptr, "A", "Cream"},
    {"mid2Type", "N-EQ", "#A32323", nullptr, "Mic", "Marine"},
    {"mid2Type", "Brit", "#6EA68B", nullptr, "console", "Granite"},
    {"mid2Type", "A-Type", "#3F8FD8", nullptr, "A", "Cream"},
    {"highType", "Bax-EQ", "#FFFFFF", nullptr, "Slv", "Black"},
    {"highType", "Brit", "#B96057", nullptr, "console", "Granite"},
    {"highType", "FSF", "#F2D21E", nullptr, "FS", "Royal"},
    {"lcSlope", "-6 dB/oct", "#CBCBBC", nullptr, "Snk", "Graphite"},
    {"lcSlope", "-12 dB/oct", "#CBCBBC", nullptr, "Snk", "Graphite"},
    {"lcSlope", "-18 dB/oct", "#CBCBBC", nullptr, "Snk", "Graphite"},
    {"lcSlope", "-24 dB/oct", "#CBCBBC", nullptr, "Snk", "Graphite"},
    {"hcSlope", "-6 dB/oct", "#AAAFA6", nullptr, "Snk", "Olive"},
    {"hcSlope", "-12 dB/oct", "#AAAFA6", nullptr, "Snk", "Olive"},
    {"hcSlope", "-18 dB/oct", "#CBCBBC", nullptr, "Snk", "Olive"},
    {"hcSlope", "-24 dB/oct", "#CBCBBC", nullptr, "Snk", "Olive"},
    {"preampType", "Off", "#7A7F82", "Graphite", "Snk", nullptr},
    {"preampType", "Brit", "#C76ABC", "Silver", "Brit", "Granite"},
    {"preampType", "N-Type", "#A32323", "Navy", "Mic", "Marine"},
    {"preampType", "FSF", "#F2D21E", "Teal", "FS", "Royal"},
    {"preampType", "A-Type", "#3F8FD8", "Cream", "A", "Black"},
}};

std::vector<mirrak::Look> LookTriggers::rows()
{
    const auto text = [] (const char* cell) { return cell != nullptr ? std::string (cell) : std::string(); };
    std::vector<mirrak::Look> result;
    result.reserve (entries.size());
    for (const auto& e : entries)
        result.push_back ({text (e.parameter), text (e.choice), text (e.colour), text (e.faceplate),
                           text (e.style), text (e.plate)});
    return result;
}
