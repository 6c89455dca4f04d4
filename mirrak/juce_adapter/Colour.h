#pragma once

// Colour text of the design and looks tables ("#RRGGBB") to a juce::Colour.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace mirrak::juce_adapter
{
/** Makes a colour of colour text such as "#CE9435".

    The first character is dropped whatever it is, "ff" is put in front of the rest, and that is
    read as hexadecimal the way juce::Colour::fromString reads it: every hex digit shifts a 32-bit
    value left by four bits and is added, every other character is skipped, and digits shifted
    beyond 32 bits are lost. The value is the colour as 0xAARRGGBB, so "#RRGGBB" is the opaque
    0xFFRRGGBB, while "#abc" is 0x000FFABC and "#11223344" is 0x11223344.

    @throws std::out_of_range when the text is empty. */
juce::Colour colour (const juce::String& text);

/** The same for UTF-8 text. */
juce::Colour colour (const std::string& text);

/** The same for a null-terminated UTF-8 text. */
juce::Colour colour (const char* text);
} // namespace mirrak::juce_adapter
