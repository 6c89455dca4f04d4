#pragma once

#include <string>

namespace mirrak
{

/** One row of the design table: where a control sits and how it looks. */
struct Item
{
    std::string id;                 ///< unique name of the control
    std::string parameter;          ///< parameter ID the control is bound to
    std::string label;              ///< caption shown above the control
    std::string style = "metal";    ///< knob style name: a code or alias of the knob-style table
    std::string colour = "#CE9435"; ///< knob colour, "#RRGGBB"
    float x = 0.0f;                 ///< left edge in the parent's pixels
    float y = 0.0f;                 ///< top edge in the parent's pixels
    float width = 70.0f;            ///< pixels
    float height = 76.0f;           ///< pixels
    float fontSize = 10.0f;         ///< font height of caption and value text
    std::string marks = "auto";     ///< scale mark colour: "auto", "light" or "dark"

    bool operator== (const Item&) const = default;
};

} // namespace mirrak
