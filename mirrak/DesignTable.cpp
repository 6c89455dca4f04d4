#include "mirrak/DesignTable.h"

#include "mirrak/ColourText.h"
#include "mirrak/Csv.h"
#include "mirrak/KnobStyles.h"

#include <cmath>
#include <istream>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace mirrak
{

namespace
{
constexpr std::string_view versionLine = "Mirrak design version 1";
constexpr std::string_view olderVersionLine = "Pellick design version 1";
constexpr std::string_view tenColumns = "id,parameter,label,style,colour,x,y,width,height,font size";
constexpr std::string_view elevenColumns = "id,parameter,label,style,colour,x,y,width,height,font size,marks";

// Sizes in pixels (width, height), font heights and positions the controls may take; bounds inclusive.
constexpr float minSize = 20.0f, maxSize = 4096.0f;
constexpr float minFont = 6.0f, maxFont = 72.0f;
constexpr float maxOffset = 8192.0f;

// std::stof: leading white space, sign, decimal, hexadecimal, inf and nan forms. A field with no
// number, or one outside the float range, throws the conversion's own exception.
float toFloat (const std::string& field)
{
    std::size_t used = 0;
    const float value = std::stof (field, &used);
    if (used != field.size())
        throw std::runtime_error ("Invalid number");
    return value;
}

bool within (float v, float lo, float hi)
{
    return lo <= v && v <= hi;
}
} // namespace

std::vector<Item> readDesign (std::istream& in)
{
    const auto version = readHeaderLine (in);
    if (version != versionLine && version != olderVersionLine)
        throw std::runtime_error ("Unsupported design version");

    const auto columns = readHeaderLine (in);
    bool withMarks = false;
    if (columns == elevenColumns)
        withMarks = true;
    else if (columns != tenColumns)
        throw std::runtime_error ("Invalid design columns");
    const std::size_t expected = withMarks ? 11 : 10;

    std::vector<Item> items;
    std::unordered_set<std::string> seen;
    std::string line;

    while (readRowLine (in, line))
    {
        const auto f = fields (line);
        if (f.size() != expected)
            throw std::runtime_error (withMarks ? "Expected eleven columns" : "Expected ten columns");

        Item item;
        item.id = f[0];
        item.parameter = f[1];
        item.label = f[2];
        item.style = f[3];
        item.colour = f[4];
        item.x = toFloat (f[5]);
        item.y = toFloat (f[6]);
        item.width = toFloat (f[7]);
        item.height = toFloat (f[8]);
        item.fontSize = toFloat (f[9]);
        item.marks = withMarks ? f[10] : "auto";

        if (item.id.empty() || item.id.find_first_of ("\r\n") != std::string::npos)
            throw std::runtime_error ("Control needs a valid ID");
        if (findStyle (item.style) == nullptr)
            throw std::runtime_error ("Unknown knob style: " + item.style);
        if (!isColourText (item.colour))
            throw std::runtime_error ("Colour must be #RRGGBB");
        if (item.marks != "auto" && item.marks != "dark" && item.marks != "light")
            throw std::runtime_error ("Marks must be auto, light or dark");
        for (float v : {item.x, item.y, item.width, item.height, item.fontSize})
            if (!std::isfinite (v))
                throw std::runtime_error ("Geometry must be finite");
        if (!within (item.width, minSize, maxSize) || !within (item.height, minSize, maxSize)
            || !within (item.fontSize, minFont, maxFont) || !within (item.x, -maxOffset, maxOffset)
            || !within (item.y, -maxOffset, maxOffset))
            throw std::runtime_error ("Geometry is outside supported limits");
        if (!seen.insert (item.id).second)
            throw std::runtime_error ("Duplicate ID");

        items.push_back (std::move (item));
    }

    if (in.bad())
        throw std::runtime_error ("Could not read design");

    return items;
}

} // namespace mirrak
