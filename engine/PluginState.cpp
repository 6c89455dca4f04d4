#include "engine/PluginState.h"

#include "engine/ParameterIds.h"

#include <algorithm>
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

namespace
{
/** The bytes a root property adds to the saved text: ` name="value"`, the value escaped as the
    framework writes it (a quote as &quot;, a line feed as &#10;, a character outside ASCII as a
    numeric reference). */
std::size_t savedBytes (const juce::Identifier& name, const juce::var& value)
{
    juce::XmlElement element ("a");
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    const auto bare = element.toString (format).getNumBytesAsUTF8();
    element.setAttribute (name, value.toString());
    return element.toString (format).getNumBytesAsUTF8() - bare;
}

bool isPreference (const juce::Identifier& name)
{
    return std::find_if (prefIds::all.begin(), prefIds::all.end(),
                         [&] (const char* key) { return name == juce::StringRef (key); })
           != prefIds::all.end();
}

/** The order in which write() leaves out root properties: those the program does not know
    before its preferences, and within each kind the costliest in the saved text first (the
    last added first among equals). */
std::vector<juce::Identifier> trimOrder (const juce::ValueTree& tree)
{
    struct Entry
    {
        juce::Identifier name;
        bool known;
        std::size_t bytes;
        int index;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        entries.push_back ({name, isPreference (name), savedBytes (name, tree[name]), i});
    }
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b)
               {
                   if (a.known != b.known)
                       return b.known;
                   if (a.bytes != b.bytes)
                       return a.bytes > b.bytes;
                   return a.index > b.index;
               });
    std::vector<juce::Identifier> order;
    for (const auto& e : entries)
        order.push_back (e.name);
    return order;
}
} // namespace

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
    // properties in trimOrder() until it is within both limits, then until it loads.
    const auto order = trimOrder (tree);
    juce::ValueTree trimmed = tree.createCopy();
    std::size_t textBytes = dest.getSize() - 9, next = 0;
    while (next < order.size()
           && ((std::size_t)trimmed.getNumProperties() > stateXml::maxAttributes
               || textBytes > stateXml::maxTextBytes))
    {
        textBytes -= std::min (textBytes, savedBytes (order[next], trimmed[order[next]]));
        trimmed.removeProperty (order[next++], nullptr);
    }
    for (;;)
    {
        xml = trimmed.createXml();
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
        if (next == order.size() || read (dest.getData(), (int)dest.getSize()).has_value())
            break;
        trimmed.removeProperty (order[next++], nullptr);
    }

    juce::StringArray left;
    for (std::size_t i = 0; i < next; ++i)
        left.add (order[i].toString());
    juce::Logger::writeToLog ("Saved state: left out " + juce::String ((int)next)
                              + " root properties to stay within what a state may hold ("
                              + juce::String ((int)stateXml::maxAttributes) + " attributes, "
                              + juce::String ((int)stateXml::maxTextBytes)
                              + " bytes of text): " + left.joinIntoString (", "));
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
