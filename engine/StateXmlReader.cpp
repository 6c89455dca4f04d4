#include "engine/StateXmlReader.h"

#include <algorithm>
#include <cstdint>

namespace stateXml
{
namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}
bool isNameStart (char c) noexcept
{
    return isLetter (c) || c == '_' || c == ':';
}
bool isNameChar (char c) noexcept
{
    return isNameStart (c) || isDigit (c) || c == '.' || c == '-';
}

/** Valid UTF-8 in shortest form, scalar values only, and no control character other than tab,
    line feed and carriage return. One pass, constant work per byte. */
bool isValidText (std::string_view s) noexcept
{
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n)
    {
        const auto c = (unsigned char)s[i];
        if (c < 0x80)
        {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }

        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c >= 0xc2 && c <= 0xdf)
            length = 2, code = c & 0x1fu;
        else if (c >= 0xe0 && c <= 0xef)
            length = 3, code = c & 0x0fu;
        else if (c >= 0xf0 && c <= 0xf4)
            length = 4, code = c & 0x07u;
        else
            return false; // continuation byte, overlong lead (C0, C1) or beyond U+10FFFF (F5..FF)

        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto b = (unsigned char)s[i + k];
            if ((b & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (b & 0x3fu);
        }
        if (length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff)))
            return false;
        if (length == 4 && (code < 0x10000 || code > 0x10ffff))
            return false;
        i += length;
    }
    return true;
}

void appendUtf8 (std::string& out, std::uint32_t code)
{
    if (code < 0x80)
    {
        out.push_back ((char)code);
    }
    else if (code < 0x800)
    {
        out.push_back ((char)(0xc0 | (code >> 6)));
        out.push_back ((char)(0x80 | (code & 0x3f)));
    }
    else if (code < 0x10000)
    {
        out.push_back ((char)(0xe0 | (code >> 12)));
        out.push_back ((char)(0x80 | ((code >> 6) & 0x3f)));
        out.push_back ((char)(0x80 | (code & 0x3f)));
    }
    else
    {
        out.push_back ((char)(0xf0 | (code >> 18)));
        out.push_back ((char)(0x80 | ((code >> 12) & 0x3f)));
        out.push_back ((char)(0x80 | ((code >> 6) & 0x3f)));
        out.push_back ((char)(0x80 | (code & 0x3f)));
    }
}

/** A single forward pass over the text: every step consumes at least one byte or fails, and the
    open elements live in a vector of at most maxDepth names, so nothing recurses. */
class Reader
{
public:
    explicit Reader (std::string_view textToRead)
        : s (textToRead)
    {
    }

    std::optional<Document> document()
    {
        Document doc;
        if (startsWith ("<?xml") && (isSpace (peek (5)) || peek (5) == '?'))
        {
            pos += 5;
            std::vector<Attribute> declaration;
            if (!attributes (&declaration) || !startsWith ("?>"))
                return {};
            pos += 2;
            for (const auto& a : declaration)
            {
                if (a.name == "encoding" && !equalsIgnoringCase (a.value, "UTF-8"))
                    return {};
                if (a.name != "version" && a.name != "encoding" && a.name != "standalone")
                    return {};
            }
        }

        skipSpace();
        if (peek() != '<')
            return {};

        std::vector<std::string_view> open;
        open.reserve ((std::size_t)maxDepth);
        bool rootDone = false;
        while (!rootDone)
        {
            if (pos >= s.size())
                return {}; // an element left open

            const char c = s[pos];
            if (c == '&')
            {
                if (!reference (nullptr))
                    return {};
                continue;
            }
            if (c != '<')
            {
                const auto next = s.find_first_of ("<&", pos);
                pos = next == std::string_view::npos ? s.size() : next;
                continue;
            }

            if (peek (1) == '/')
            {
                pos += 2;
                std::string_view tag;
                if (!name (tag))
                    return {};
                skipSpace();
                if (peek() != '>' || open.empty() || open.back() != tag)
                    return {};
                ++pos;
                open.pop_back();
                rootDone = open.empty();
                continue;
            }

            ++pos;
            std::string_view tag;
            if (!name (tag)) // also every "<!" and "<?" inside the document
                return {};
            if (open.size() >= (std::size_t)maxDepth)
                return {};

            Element* kept = nullptr;
            if (open.empty())
                kept = &doc.root;
            else if (open.size() == 1)
                kept = &doc.children.emplace_back();
            if (kept != nullptr)
                kept->tag = tag;

            if (!attributes (kept != nullptr ? &kept->attributes : nullptr))
                return {};

            if (startsWith ("/>"))
            {
                pos += 2;
                rootDone = open.empty();
            }
            else if (peek() == '>')
            {
                ++pos;
                open.push_back (tag);
            }
            else
            {
                return {};
            }
        }

        skipSpace();
        if (pos != s.size())
            return {};
        return doc;
    }

private:
    std::string_view s;
    std::size_t pos = 0;
    std::vector<std::string_view> names; // attribute names of the current tag

    /** The byte `ahead` places on, or 0 past the end (the text holds no zero byte). */
    char peek (std::size_t ahead = 0) const noexcept { return pos + ahead < s.size() ? s[pos + ahead] : 0; }
    bool startsWith (std::string_view t) const noexcept { return s.substr (pos).starts_with (t); }
    void skipSpace() noexcept
    {
        while (pos < s.size() && isSpace (s[pos]))
            ++pos;
    }

    static bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
    {
        auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
        return a.size() == b.size()
               && std::equal (a.begin(), a.end(), b.begin(),
                              [&] (char x, char y) { return lower (x) == lower (y); });
    }

    bool name (std::string_view& out) noexcept
    {
        const auto start = pos;
        if (pos >= s.size() || !isNameStart (s[pos]))
            return false;
        ++pos;
        while (pos < s.size() && isNameChar (s[pos]) && pos - start <= maxNameLength)
            ++pos;
        if (pos - start > maxNameLength)
            return false;
        out = s.substr (start, pos - start);
        return true;
    }

    /** A reference starting at '&'; appends its character to out unless out is nullptr. */
    bool reference (std::string* out)
    {
        ++pos;
        if (peek() == '#')
        {
            ++pos;
            const bool hex = peek() == 'x';
            if (hex)
                ++pos;
            std::uint32_t code = 0;
            int digits = 0;
            for (; pos < s.size() && s[pos] != ';'; ++pos)
            {
                const char c = s[pos];
                std::uint32_t d = 0;
                if (isDigit (c))
                    d = (std::uint32_t)(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    d = (std::uint32_t)(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    d = (std::uint32_t)(c - 'A' + 10);
                else
                    return false;
                if (++digits > 8)
                    return false;
                code = code * (hex ? 16u : 10u) + d; // 8 digits fit 32 bits in either base
            }
            if (pos >= s.size() || digits == 0)
                return false;
            ++pos;
            if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            if (out != nullptr)
                appendUtf8 (*out, code);
            return true;
        }

        struct Named
        {
            std::string_view text;
            char character;
        };
        static constexpr Named named[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& e : named)
        {
            if (startsWith (e.text))
            {
                pos += e.text.size();
                if (out != nullptr)
                    out->push_back (e.character);
                return true;
            }
        }
        return false;
    }

    /** A value in quotes starting at the quote; its text goes to out unless out is nullptr. */
    bool quoted (std::string* out)
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;
        for (;;)
        {
            if (pos >= s.size())
                return false;
            const char c = s[pos];
            if (c == quote)
            {
                ++pos;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (!reference (out))
                    return false;
                continue;
            }
            const auto start = pos;
            while (pos < s.size() && s[pos] != quote && s[pos] != '<' && s[pos] != '&')
                ++pos;
            if (out != nullptr)
                out->append (s.substr (start, pos - start));
        }
    }

    /** The attributes of a tag, up to its closing '>', "/>" or "?>" (left for the caller). */
    bool attributes (std::vector<Attribute>* out)
    {
        names.clear();
        for (;;)
        {
            const auto before = pos;
            skipSpace();
            const char c = peek();
            if (c == '>' || c == '/' || c == '?')
                break;
            if (pos == before) // an attribute needs white space before it
                return false;

            std::string_view attributeName;
            if (!name (attributeName))
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (names.size() == maxAttributes)
                return false;
            names.push_back (attributeName);

            std::string* value = nullptr;
            if (out != nullptr)
                value = &out->emplace_back (Attribute{std::string (attributeName), {}}).value;
            if (!quoted (value))
                return false;
        }

        // No name twice: n log n comparisons of names at most maxNameLength long.
        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }
};
} // namespace

const std::string* Element::find (std::string_view attributeName) const noexcept
{
    for (const auto& a : attributes)
        if (a.name == attributeName)
            return &a.value;
    return nullptr;
}

std::optional<Document> read (std::string_view text)
{
    if (text.size() > maxTextBytes || !isValidText (text))
        return {};
    return Reader (text).document();
}

} // namespace stateXml
