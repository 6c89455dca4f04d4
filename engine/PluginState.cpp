#include "engine/PluginState.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pluginState
{

std::size_t savedTextBytes (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return 0;
    // The text as AudioProcessor::copyXmlToBinary writes it.
    juce::MemoryOutputStream out;
    xml->writeTo (out, juce::XmlElement::TextFormat().singleLine());
    return out.getDataSize();
}

void write (const juce::ValueTree& tree, juce::MemoryBlock& dest)
{
    auto xml = tree.createXml();
    jassert (xml != nullptr);
    if (xml == nullptr)
    {
        dest.reset();
        return;
    }
    // The framework's block: magic, text length, the text on one line, a zero byte.
    juce::AudioProcessor::copyXmlToBinary (*xml, dest);
    if (read (dest.getData(), (int)dest.getSize()).has_value())
        return;

    // Preferences written after the state was loaded can take its text past the size limit or its
    // root past the attribute limit. Rather than write a state that will not load, leave out root
    // properties until it loads: the longest while the text is too long, otherwise the last added.
    juce::ValueTree trimmed = tree.createCopy();
    while (trimmed.getNumProperties() > 0 && !read (dest.getData(), (int)dest.getSize()).has_value())
    {
        int drop = trimmed.getNumProperties() - 1;
        if (dest.getSize() - 9 > stateXml::maxTextBytes)
        {
            auto bytes = [&] (int i)
            { return trimmed[trimmed.getPropertyName (i)].toString().getNumBytesAsUTF8(); };
            drop = 0;
            for (int i = 1; i < trimmed.getNumProperties(); ++i)
                if (bytes (i) > bytes (drop))
                    drop = i;
        }
        trimmed.removeProperty (trimmed.getPropertyName (drop), nullptr);
        xml = trimmed.createXml();
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
    }
}

std::optional<stateXml::Document> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // Only the bytes up to one past the size limit are searched for the end of the text.
    const auto available =
        std::min ({(std::size_t)length, (std::size_t)sizeInBytes - 8, stateXml::maxTextBytes + 1});
    const char* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = zero != nullptr ? (std::size_t)(zero - text) : available;
    if (textLength == 0)
        return {};

    return stateXml::read (std::string_view (text, textLength));
}

std::optional<double> parseNumber (std::string_view text)
{
    auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (!text.empty() && isSpace (text.back()))
        text.remove_suffix (1);

    // std::from_chars reads no '+' (and no locale); a '+' may stand only before a digit or point.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix (1);

    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite (value))
        return {};
    return value;
}

float heldValue (const juce::RangedAudioParameter& parameter, float normalised)
{
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
}

Setting settingFor (const juce::RangedAudioParameter& parameter, double requested)
{
    const auto& range = parameter.getNormalisableRange();
    const float lo = range.start, hi = range.end;
    const float target =
        (float)juce::jlimit ((double)lo, (double)hi, std::isfinite (requested) ? requested : (double)lo);

    // A value that setting some plain value near it leaves: found exactly.
    auto heldFor = [&] (float plainValue) -> std::optional<Setting>
    {
        const float normalised = parameter.convertTo0to1 (plainValue);
        if (heldValue (parameter, normalised) == target)
            return Setting{normalised, target};
        return {};
    };
    if (auto found = heldFor (target))
        return *found;
    float below = target, above = target;
    for (int step = 0; step < 64; ++step)
    {
        below = std::nextafter (below, lo);
        if (auto found = heldFor (below))
            return *found;
        above = std::nextafter (above, hi);
        if (auto found = heldFor (above))
            return *found;
    }

    // Otherwise the nearest value the parameter's cycle keeps: such values lie at most about a
    // hundred float steps apart on the logarithmic ranges, and every range end is one of them.
    auto cycle = [&parameter] (float v) { return parameter.convertFrom0to1 (parameter.convertTo0to1 (v)); };
    auto kept = [&] (float v) -> std::optional<Setting>
    {
        if (cycle (v) == v)
            return Setting{parameter.convertTo0to1 (v), v};
        return {};
    };
    const float start = cycle (target);
    if (auto found = kept (start))
        return *found;
    below = above = start;
    for (int step = 0; step < 1024; ++step)
    {
        below = std::nextafter (below, lo);
        if (auto found = kept (below))
            return *found;
        above = std::nextafter (above, hi);
        if (auto found = kept (above))
            return *found;
    }
    return {parameter.convertTo0to1 (lo), lo};
}

} // namespace pluginState
