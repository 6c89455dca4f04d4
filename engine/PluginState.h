#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

/**
    The plug-in state block: JUCE's binary XML (magic 0x21324356, a 32-bit little-endian text
    length, one line of UTF-8 XML, a zero byte) holding the parameter tree.
*/
namespace pluginState
{
/** The magic number at the start of every state block ("VC2!" in memory). */
inline constexpr juce::uint32 magic = 0x21324356;

/** Deepest element nesting accepted when reading; a saved state nests two levels. */
inline constexpr int maxDepth = 64;

/** Replaces the contents of dest with the tree written as a state block. */
void write (const juce::ValueTree& tree, juce::MemoryBlock& dest);

/**
    Reads the XML element of a state block, or nullptr when the block is rejected: fewer than 9
    bytes, a wrong magic number, a length field of 0 or less, an empty text, invalid UTF-8, a
    document type declaration, nesting deeper than maxDepth, or an XML parse error. The text is the
    first min(length, size - 8) bytes after the header, ending early at the first zero byte.
*/
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

/**
    Scans XML text for the two things JUCE's recursive parser cannot survive: element nesting
    deeper than maxNesting (the parser recurses once per level) and a document type declaration
    (its entities expand recursively). Returns false for either. Quoted attribute values, comments,
    CDATA and processing instructions are skipped the way an XML reader skips them.
*/
bool isTextSafeToParse (const char* text, std::size_t length, int maxNesting);
} // namespace pluginState
