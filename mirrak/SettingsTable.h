#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace mirrak
{

/**
    Default values of the editor's preferences: an ordered map from key to value text, keys
    compared byte by byte. Keys are non-empty; neither keys nor values hold a line break character.
*/
struct SettingsTable
{
    std::map<std::string, std::string, std::less<>> values;

    /**
        Builds a table from a settings text ("Mirrak settings version 1", then "key,value", then
        two-field rows). Strict: a wrong header, a row of another field count, an empty key, a line
        feed or carriage return inside a key or value, a repeated key or a quoting error gives an
        empty table, never a partial one. Never throws.
    */
    static SettingsTable fromCsv (std::string_view text) noexcept;

    /** The value stored for `key`, or null. */
    const std::string* find (std::string_view key) const noexcept
    {
        const auto it = values.find (key);
        return it == values.end() ? nullptr : &it->second;
    }
};

} // namespace mirrak
