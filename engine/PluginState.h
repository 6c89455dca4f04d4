#pragma once

#include "engine/StateXmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string_view>

/**
    The plug-in state block: JUCE's binary XML (magic 0x21324356, a 32-bit little-endian text
    length, one line of UTF-8 XML, a zero byte) holding the parameter tree.
*/
namespace pluginState
{
/** The magic number at the start of every state block ("VC2!" in memory). */
inline constexpr juce::uint32 magic = 0x21324356;

/**
    Replaces the contents of dest with the tree written as a state block. A tree that read() would
    reject (its text longer than stateXml::maxTextBytes, or more than stateXml::maxAttributes root
    properties) is written without some of its root properties, and says so through juce::Logger:
    first those that are not editor preferences (prefIds::all), then preferences, in each kind the
    one that adds most bytes to the saved text (name and escaped value) first, until it loads. Its
    parameters always load again.
*/
void write (const juce::ValueTree& tree, juce::MemoryBlock& dest);

/** The length in bytes of the XML text that write() gives for the tree as it stands. */
std::size_t savedTextBytes (const juce::ValueTree& tree);

/**
    Reads the document of a state block, or nothing when the block is rejected: fewer than 9
    bytes, a wrong magic number, a length field of 0 or less, an empty text, or a text that
    stateXml::read rejects (longer than stateXml::maxTextBytes among others). The text is the
    first min(length, size - 8) bytes after the header, ending early at the first zero byte; no
    more than stateXml::maxTextBytes + 1 of them are looked at.
*/
std::optional<stateXml::Document> read (const void* data, int sizeInBytes);

/**
    The number in a value text: optional white space around a decimal number in C syntax (an
    optional sign, digits with an optional point, an optional exponent). Nothing for any other
    text, for "inf" or "nan", and for a number outside the range of double.
*/
std::optional<double> parseNumber (std::string_view text);

/** A normalised value to give a parameter and the plain value it then holds. */
struct Setting
{
    float normalised = 0.0f;
    float value = 0.0f;
};

/**
    The plain value a parameter holds after setValue (normalised): the parameter stores
    convertFrom0to1 (normalised), and its tree reads that back through convertTo0to1 and
    convertFrom0to1 once more.
*/
float heldValue (const juce::RangedAudioParameter& parameter, float normalised);

/**
    How to set a parameter to a requested plain value so that the value it then holds loads back
    exactly: the request, clamped to the range, is searched for among the values held after
    setting the normalised values of the plain values around it (up to 64 float steps on either
    side, nearest first), which finds every value that setting a plain value can leave. A request
    that no such setting holds exactly, such as a number typed by hand, takes the nearest value v
    with convertFrom0to1 (convertTo0to1 (v)) == v instead, which loads back at once. On a
    logarithmic range a plain round trip through the parameter drifts by a few float steps each
    time; these settings do not. The value is finite and within the range.
*/
Setting settingFor (const juce::RangedAudioParameter& parameter, double requested);
} // namespace pluginState
