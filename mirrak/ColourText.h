#pragma once

#include <string_view>

namespace mirrak
{

/** True for exactly "#" followed by six hexadecimal digits (either case), the tables' colour form. */
constexpr bool isColourText (std::string_view text) noexcept
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (char c : text.substr (1))
        if (std::string_view ("0123456789abcdefABCDEF").find (c) == std::string_view::npos)
            return false;
    return true;
}

} // namespace mirrak
