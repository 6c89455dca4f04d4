#include "mirrak/Csv.h"

#include <istream>
#include <stdexcept>

namespace mirrak
{

std::vector<std::string> fields (std::string_view line)
{
    std::vector<std::string> result;
    std::string current;
    bool inQuotes = false;
    bool justClosed = false; // a quoted field ended; only a comma or the end of the line may follow

    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];

        if (inQuotes)
        {
            if (c != '"')
                current += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
            {
                current += '"';
                ++i;
            }
            else
            {
                inQuotes = false;
                justClosed = true;
            }
        }
        else if (c == '"')
        {
            if (!current.empty() || justClosed)
                throw std::runtime_error ("Malformed CSV quoting");
            inQuotes = true;
        }
        else if (c == ',')
        {
            result.push_back (std::move (current));
            current.clear();
            justClosed = false;
        }
        else
        {
            if (justClosed)
                throw std::runtime_error ("Malformed CSV quoting");
            current += c;
        }
    }

    if (inQuotes)
        throw std::runtime_error ("Unclosed CSV quote");

    result.push_back (std::move (current));
    return result;
}

namespace
{
void dropTrailingCarriageReturn (std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}
} // namespace

std::string readHeaderLine (std::istream& in)
{
    std::string line;
    std::getline (in, line);
    dropTrailingCarriageReturn (line);
    return line;
}

bool readRowLine (std::istream& in, std::string& line)
{
    while (std::getline (in, line))
    {
        dropTrailingCarriageReturn (line);
        if (!line.empty())
            return true;
    }
    return false;
}

} // namespace mirrak
