#include "mirrak/juce_adapter/Colour.h"

#include <cstdint>
#include <stdexcept>

namespace mirrak::juce_adapter
{
juce::Colour colour (const juce::String& text)
{
    if (text.isEmpty())
        throw std::out_of_range ("colour: empty colour text");
    return juce::Colour::fromString ("ff" + text.substring (1));
}

juce::Colour colour (const std::string& text)
{
    if (text.empty())
        throw std::out_of_range ("colour: empty colour text");

    // The bytes of a multi-byte first character that remain are not hex digits and are skipped,
    // so dropping one byte equals dropping one character.
    std::uint32_t value = 0xffu;
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<unsigned char> (text[i]));
        if (digit >= 0)
            value = (value << 4) | static_cast<std::uint32_t> (digit);
    }
    return juce::Colour (value);
}

juce::Colour colour (const char* text)
{
    return colour (std::string (text != nullptr ? text : ""));
}
} // namespace mirrak::juce_adapter
