#pragma once

#include <string>
#include <string_view>

/*
    Properties every table reader keeps on any input, shared by the randomised test and the
    libFuzzer target. Each returns an empty text when the property holds, else what broke.
*/
namespace mirrak::testing
{

/** Merging `text` into a table holding the embedded looks either changes nothing, or keeps every
    existing pair in place, appends only after them and leaves only valid rows. */
std::string checkLookMerge (std::string_view text);

/** A settings table built from `text` never throws and holds only non-empty keys and no line breaks. */
std::string checkSettings (std::string_view text);

/** The design reader lets out only its documented exceptions; the rows it returns obey every check. */
std::string checkDesign (std::string_view text);

} // namespace mirrak::testing
