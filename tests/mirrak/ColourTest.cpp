// Colour text to colour: the first character dropped, "ff" put in front, hex digits read.

#include "mirrak/juce_adapter/Colour.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST (ColourText, ParsesAsHexAfterTheFirstCharacterWithAnOpaquePrefix)
{
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };
    // Expected: "ff" followed by the hex digits after the first character, last eight digits kept.
    const Case cases[] = {
        {"#CE9435", 0xFFCE9435},
        {"#ce9435", 0xFFCE9435},
        {"#abc", 0x000FFABC},      // ff abc
        {"#11223344", 0x11223344}, // ff shifted out
        {"CE9435", 0x0FFE9435},    // "C" dropped: ff E9435
        {"#", 0x000000FF},
        {"#zz", 0x000000FF},
        {"#CE 94-35", 0xFFCE9435},
        {"x#CE9435", 0xFFCE9435},
        {"\xc3\xa9"
         "CE9435",
         0xFFCE9435}, // two-byte first character
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (mirrak::juce_adapter::colour (std::string (c.text)).getARGB(), c.argb);
        EXPECT_EQ (mirrak::juce_adapter::colour (juce::String::fromUTF8 (c.text)).getARGB(), c.argb);
        EXPECT_EQ (mirrak::juce_adapter::colour (c.text).getARGB(), c.argb);
    }
}

TEST (ColourText, EmptyTextThrowsOutOfRange)
{
    EXPECT_THROW (mirrak::juce_adapter::colour (std::string()), std::out_of_range);
    EXPECT_THROW (mirrak::juce_adapter::colour (juce::String()), std::out_of_range);
    EXPECT_THROW (mirrak::juce_adapter::colour (""), std::out_of_range);
}
