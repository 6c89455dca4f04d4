#include "PluginState.h"

#include <cstring>
#include <string_view>

namespace pluginState
{

void write (const juce::ValueTree& tree, juce::MemoryBlock& dest)
{
    auto xml = tree.createXml();
    jassert (xml != nullptr);
    if (xml == nullptr)
    {
        dest.reset();
        return;
    }
    juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

bool isTextSafeToParse (const char* text, std::size_t length, int maxNesting)
{
    const std::string_view s (text, length);
    int depth = 0;
    std::size_t i = 0;

    auto skipPast = [&] (std::string_view terminator)
    {
        const auto end = s.find (terminator, i);
        i = end == std::string_view::npos ? s.size() : end + terminator.size();
    };

    while (i < s.size())
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        const auto rest = s.substr (i);
        if (rest.starts_with ("<!--"))
        {
            i += 4;
            skipPast ("-->");
        }
        else if (rest.starts_with ("<![CDATA["))
        {
            i += 9;
            skipPast ("]]>");
        }
        else if (rest.starts_with ("<!"))
        {
            return false; // DOCTYPE or another declaration: never part of a state
        }
        else if (rest.starts_with ("<?"))
        {
            i += 2;
            skipPast ("?>");
        }
        else if (rest.starts_with ("</"))
        {
            --depth;
            i += 2;
            skipPast (">");
        }
        else
        {
            // Start tag: find its end outside quoted attribute values.
            ++i;
            char quote = 0;
            bool selfClosing = false;
            for (; i < s.size(); ++i)
            {
                const char c = s[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosing = s[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!selfClosing && ++depth > maxNesting)
                return false;
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    const auto available = (std::size_t)juce::jmin (length, sizeInBytes - 8);
    const char* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = zero != nullptr ? (std::size_t) (zero - text) : available;

    if (textLength == 0 || !juce::CharPointer_UTF8::isValidString (text, (int)textLength))
        return nullptr;
    if (!isTextSafeToParse (text, textLength, maxDepth))
        return nullptr;

    juce::XmlDocument document (juce::String::fromUTF8 (text, (int)textLength));
    return document.getDocumentElement();
}

} // namespace pluginState
