#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
    The one reader of a saved state's XML text. It accepts exactly the form the state is written
    in and rejects everything else, with work and memory linear in the text and no recursion:

    - the text: valid UTF-8 (shortest forms only, no surrogates, at most U+10FFFF), no control
      characters other than tab, line feed and carriage return, at most maxTextBytes bytes;
    - an optional XML declaration at the very start (`<?xml version="1.0" encoding="UTF-8"?>`; the
      pseudo-attributes version, encoding and standalone, the encoding UTF-8 if given);
    - then exactly one root element, with white space around it and nothing else;
    - elements nested at most maxDepth deep (the root is depth 1), each end tag naming its start
      tag; names of ASCII letters, digits and _ : . - (not starting with a digit, . or -), at most
      maxNameLength characters;
    - attributes in double or single quotes, at most maxAttributes per element, no name twice;
    - character data between elements; in it and in attribute values no raw '<', and '&' only as
      one of the five named references (&lt; &gt; &amp; &quot; &apos;) or a numeric character
      reference (&#N; or &#xH; with at most 8 digits) naming a code point from 1 to U+10FFFF
      outside the surrogates.

    Comments, CDATA sections, processing instructions, document type declarations and a byte order
    mark are rejected. Attribute values are returned with their references replaced and nothing
    else changed; character data is checked and dropped.
*/
namespace stateXml
{
/** Longest accepted text in bytes; a saved state is a few kilobytes. */
inline constexpr std::size_t maxTextBytes = 1024 * 1024;
/** Deepest accepted element nesting; a saved state nests two levels. */
inline constexpr int maxDepth = 64;
/** Most attributes one element may carry. */
inline constexpr std::size_t maxAttributes = 256;
/** Longest accepted element or attribute name in characters. */
inline constexpr std::size_t maxNameLength = 256;

struct Attribute
{
    std::string name;
    std::string value; ///< UTF-8, references replaced
};

struct Element
{
    std::string tag;
    std::vector<Attribute> attributes; ///< in text order

    /** The value of the attribute with the given name, or nullptr. */
    const std::string* find (std::string_view name) const noexcept;
};

/** What a state keeps of a document: the root element and its direct child elements. Deeper
    elements are checked like the rest and dropped. */
struct Document
{
    Element root;
    std::vector<Element> children; ///< in text order
};

/** Reads a whole text (no terminating zero inside), or returns nothing when it breaks any rule. */
std::optional<Document> read (std::string_view text);
} // namespace stateXml
