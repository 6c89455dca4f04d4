#include "tests/mirrak/TableProperties.h"

#include "mirrak/DesignTable.h"
#include "mirrak/EmbeddedTables.h"
#include "mirrak/LookTable.h"
#include "mirrak/SettingsTable.h"

#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

namespace mirrak::testing
{

std::string checkLookMerge (std::string_view text)
{
    LookTable table ({});
    table.fromCsv (embedded::looksText);
    const auto before = table.rows();
    if (before.size() != 25)
        return "the embedded looks did not load";

    table.fromCsv (text);
    const auto& after = table.rows();
    if (after == before)
        return {};
    if (after.size() < before.size())
        return "rows were removed";
    for (std::size_t i = 0; i < before.size(); ++i)
        if (after[i].parameter != before[i].parameter || after[i].choice != before[i].choice)
            return "row " + std::to_string (i) + " changed its pair";
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& row : after)
    {
        if (!validLook (row))
            return "an invalid row was merged";
        if (!pairs.emplace (row.parameter, row.choice).second)
            return "a pair is held twice";
    }
    return {};
}

std::string checkSettings (std::string_view text)
{
    const auto table = SettingsTable::fromCsv (text);
    for (const auto& [key, value] : table.values)
        if (key.empty() || key.find_first_of ("\r\n") != std::string::npos
            || value.find_first_of ("\r\n") != std::string::npos)
            return "a key or value breaks the table's rules";
    return {};
}

std::string checkDesign (std::string_view text)
{
    static const std::set<std::string> messages = {
        "Malformed CSV quoting",
        "Unclosed CSV quote",
        "Unsupported design version",
        "Invalid design columns",
        "Could not read design",
        "Expected ten columns",
        "Expected eleven columns",
        "Invalid number",
        "Control needs a valid ID",
        "Colour must be #RRGGBB",
        "Marks must be auto, light or dark",
        "Geometry must be finite",
        "Geometry is outside supported limits",
        "Duplicate ID",
    };
    std::istringstream in{std::string (text)};
    try
    {
        const auto items = readDesign (in);
        std::set<std::string> ids;
        for (const auto& item : items)
        {
            if (item.id.empty() || !ids.insert (item.id).second)
                return "an empty or repeated ID was accepted";
            for (float v : {item.x, item.y, item.width, item.height, item.fontSize})
                if (!std::isfinite (v))
                    return "a non-finite number was accepted";
            if (item.width < 20 || item.width > 4096 || item.height < 20 || item.height > 4096
                || item.fontSize < 6 || item.fontSize > 72 || std::abs (item.x) > 8192
                || std::abs (item.y) > 8192)
                return "geometry outside the limits was accepted";
        }
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }
    catch (const std::runtime_error& e)
    {
        const std::string message = e.what();
        if (messages.count (message) == 0 && message.rfind ("Unknown knob style: ", 0) != 0)
            return "undocumented message: " + message;
    }
    catch (...)
    {
        return "an undocumented exception escaped";
    }
    return {};
}

} // namespace mirrak::testing
