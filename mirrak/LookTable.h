#pragma once

#include "mirrak/Look.h"

#include <string_view>
#include <vector>

namespace mirrak
{

/**
    The looks table: rows searched by (parameter, choice).

    Built from the built-in rows; the working rows then change only through fromCsv(), which merges
    a looks text all or nothing: a row of a pair already present is overwritten in place, a new pair
    is appended. Nothing removes a row. Message thread only.
*/
class LookTable
{
public:
    explicit LookTable (std::vector<Look> builtinRows);

    /**
        Merges a looks text ("Mirrak looks version 1", then "parameter,choice,colour,faceplate,
        style,plate", then six-field rows). A wrong header, a row of another field count, a row
        that fails validLook() or a quoting error leaves every row as it was. Rows of one text are
        applied in text order, so a pair given twice ends with the later row's fields. Never throws.
    */
    void fromCsv (std::string_view csv) noexcept;

    /** The first working row with exactly this parameter and choice, or null. Valid until the next merge. */
    const Look* find (std::string_view parameter, std::string_view choice) const noexcept;

    /** The rows the table was constructed from. */
    const std::vector<Look>& builtin() const noexcept { return builtinRows; }

    /** The working rows, in order. */
    const std::vector<Look>& rows() const noexcept { return workingRows; }

private:
    std::vector<Look> builtinRows;
    std::vector<Look> workingRows;
};

} // namespace mirrak
