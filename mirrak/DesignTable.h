#pragma once

#include "mirrak/Item.h"

#include <iosfwd>
#include <vector>

namespace mirrak
{

/**
    Reads a whole design text and returns its rows in text order.

    Line 1 is "Mirrak design version 1" or "Pellick design version 1"; line 2 is the ten-column line
    "id,parameter,label,style,colour,x,y,width,height,font size" (marks "auto" for every row) or the
    same with ",marks". Every row is checked in a fixed order and the first fault throws
    std::runtime_error with a fixed message; no partial result is returned. The quoting errors of
    fields() and the float conversion's std::invalid_argument / std::out_of_range pass through.
*/
std::vector<Item> readDesign (std::istream& in);

} // namespace mirrak
