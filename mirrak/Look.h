#pragma once

#include <string>

namespace mirrak
{

/**
    One row of the looks table: what a choice of a parameter changes. An empty field leaves that
    aspect to the editor's other look rules.
*/
struct Look
{
    std::string parameter; ///< parameter ID whose choice triggers the look
    std::string choice;    ///< choice name, exactly as the parameter names it
    std::string colour;    ///< knob accent "#RRGGBB", or empty
    std::string faceplate; ///< faceplate name for the whole editor's palette, or empty
    std::string style;     ///< knob style name, or empty
    std::string plate;     ///< faceplate name used as the section's plate, or empty

    bool operator== (const Look&) const = default;
};

/**
    True when parameter and choice are non-empty, colour is empty or "#RRGGBB", style is empty or
    known to findStyle, and plate and faceplate are empty or exact faceplate names.
*/
bool validLook (const Look& look);

} // namespace mirrak
