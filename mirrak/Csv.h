#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/*
    The CSV dialect shared by the design, looks and settings tables.

    Lines end in a line feed; one carriage return at the very end of a line is dropped, any other
    stays as an ordinary character. Fields are separated by commas and never trimmed. A field is
    unquoted (no comma, no double quote) or quoted: it opens and closes with a double quote, may
    hold commas and writes a double quote as two. A quoted field never spans lines. Each text starts
    with two header lines (version and columns) that are compared as whole lines, never split.
*/
namespace mirrak
{

/**
    Splits one line into its field values (at least one; an empty line gives one empty field).

    Throws std::runtime_error "Malformed CSV quoting" for a double quote inside an unquoted field
    or anything but a comma after a closing quote, and "Unclosed CSV quote" when the line ends
    inside a quoted field.
*/
std::vector<std::string> fields (std::string_view line);

/**
    Reads one header line: everything up to the next line feed (or the end of the input), then
    drops one trailing carriage return. Gives an empty text when nothing can be read; the stream
    state is left for the caller.
*/
std::string readHeaderLine (std::istream& in);

/**
    Reads the next non-empty row line into `line`, with one trailing carriage return dropped.
    Returns false at the end of the input or when the stream reports a read error (the row part
    of the table ends there; `in.bad()` tells the two apart).
*/
bool readRowLine (std::istream& in, std::string& line);

} // namespace mirrak
