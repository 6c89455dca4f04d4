#include "mirrak/SettingsTable.h"

#include "mirrak/Csv.h"

#include <sstream>

namespace mirrak
{

namespace
{
constexpr std::string_view versionLine = "Mirrak settings version 1";
constexpr std::string_view columnLine = "key,value";

bool hasLineBreak (std::string_view text)
{
    return text.find_first_of ("\r\n") != std::string_view::npos;
}

// Reads every row into `table`; false on the first fault.
bool readSettings (std::string_view text, SettingsTable& table)
{
    std::istringstream in{std::string (text)};
    if (readHeaderLine (in) != versionLine || readHeaderLine (in) != columnLine)
        return false;

    std::string line;
    while (readRowLine (in, line))
    {
        auto f = fields (line);
        if (f.size() != 2 || f[0].empty() || hasLineBreak (f[0]) || hasLineBreak (f[1]))
            return false;
        if (!table.values.try_emplace (std::move (f[0]), std::move (f[1])).second)
            return false;
    }
    return true;
}
} // namespace

SettingsTable SettingsTable::fromCsv (std::string_view text) noexcept
{
    try
    {
        SettingsTable table;
        if (readSettings (text, table))
            return table;
    }
    catch (...)
    {
        // A quoting error or memory exhaustion gives the empty table below.
    }
    return {};
}

} // namespace mirrak
