#pragma once

#include <string_view>

/*
    The tables compiled into the program, as CSV text in the tables' own dialect (LF line endings).
*/
namespace mirrak::embedded
{

/** The editor's knob layout: sixteen unquoted rows, all in the console style, font size 10. */
extern const std::string_view designText;

/** The looks of the band types, slopes and preamp types: 25 rows, every field quoted. */
extern const std::string_view looksText;

/** Default values of the editor's preferences: five quoted rows. */
extern const std::string_view settingsText;

} // namespace mirrak::embedded
