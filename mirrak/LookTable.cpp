#include "mirrak/LookTable.h"

#include "mirrak/Csv.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <unordered_map>

namespace mirrak
{

namespace
{
constexpr std::string_view versionLine = "Mirrak looks version 1";
constexpr std::string_view columnLine = "parameter,choice,colour,faceplate,style,plate";

// Reads every row of a looks text; false (with `pending` unusable) on any fault.
bool readLooks (std::string_view csv, std::vector<Look>& pending)
{
    std::istringstream in{std::string (csv)};
    if (readHeaderLine (in) != versionLine || readHeaderLine (in) != columnLine)
        return false;

    std::string line;
    while (readRowLine (in, line))
    {
        auto f = fields (line);
        if (f.size() != 6)
            return false;
        Look look{std::move (f[0]), std::move (f[1]), std::move (f[2]),
                  std::move (f[3]), std::move (f[4]), std::move (f[5])};
        if (!validLook (look))
            return false;
        pending.push_back (std::move (look));
    }
    return true;
}

// (parameter, choice) as one key: the parameter's length first, so no two pairs share a key.
std::string pairKey (const Look& look)
{
    return std::to_string (look.parameter.size()) + ':' + look.parameter + look.choice;
}
} // namespace

LookTable::LookTable (std::vector<Look> builtinRows_)
    : builtinRows (std::move (builtinRows_))
    , workingRows (builtinRows)
{
}

void LookTable::fromCsv (std::string_view csv) noexcept
{
    try
    {
        std::vector<Look> pending;
        pending.reserve ((std::size_t)std::count (csv.begin(), csv.end(), '\n'));
        if (!readLooks (csv, pending) || pending.empty())
            return;

        // The merge works on a copy and is committed with a swap that cannot throw. The index maps
        // each pair to its first row, so a long text merges in linear time with the same result as
        // a search of the rows in order.
        std::vector<Look> merged;
        merged.reserve (workingRows.size() + pending.size());
        merged = workingRows;
        std::unordered_map<std::string, std::size_t> firstRow;
        firstRow.reserve (merged.size() + pending.size());
        for (std::size_t i = 0; i < merged.size(); ++i)
            firstRow.try_emplace (pairKey (merged[i]), i);

        for (auto& look : pending)
        {
            const auto [it, added] = firstRow.try_emplace (pairKey (look), merged.size());
            if (added)
                merged.push_back (std::move (look));
            else
                merged[it->second] = std::move (look);
        }

        workingRows.swap (merged);
    }
    catch (...)
    {
        // A quoting error or memory exhaustion: the rows stay as they were.
    }
}

const Look* LookTable::find (std::string_view parameter, std::string_view choice) const noexcept
{
    for (const auto& row : workingRows)
        if (row.parameter == parameter && row.choice == choice)
            return &row;
    return nullptr;
}

} // namespace mirrak
