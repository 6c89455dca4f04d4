/*
 * Feeds strings to stateXml::read and checks whether it yields a document or an empty result. One
 * table holds texts that must parse, another texts that must fail, and both use helpers that build
 * long or deep inputs, so that limits are tried at the last permitted size and one step past it.
 * Further tests read back tags, attributes and decoded values, and try nesting far beyond the
 * limit.
 */
#include "engine/StateXmlReader.h"

#include <gtest/gtest.h>

#include <string>

using stateXml::read;

namespace
{
// n must not be negative: the cast to size_t would turn -1 into a huge reserve request. Zero gives
// an empty string.
std::string repeat (std::string_view s, int n)
{
    std::string out;
    out.reserve (s.size() * (std::size_t)n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

/** Elements nested n deep, closed again. */
std::string nested (int n)
{
    return repeat ("<a>", n) + repeat ("</a>", n);
}

/** One element with n attributes a0="0" a1="1" ... */
std::string withAttributes (int n)
{
    std::string s = "<R";
    // The index in each name keeps the names distinct, so a rejection cannot come from the rule on
    // duplicated attributes; n = 2 adds a0 and a1.
    for (int i = 0; i < n; ++i)
        s += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return s + "/>";
}
} // namespace

TEST (StateXmlReader, AcceptsTheStateFormAndXmlItAllows)
{
    // Some entries sit on an edge: a numeric reference with eight digits passes while nine fail
    // below, and a reference to character 1 passes although the raw byte 0x01 does not. The depth
    // is a literal 64, so lowering stateXml::maxDepth below it fails here.
    const std::string accepted[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters a=\"1\"><PARAM id=\"x\" "
        "value=\"0.5\"/></Parameters>",
        "<Parameters/>",
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?><R/>",
        "<?xml version=\"1.0\"?>\n<R>\n  <P id = 'x'  value=\"1\" />\n</R  >\n",
        "<R>text &amp; more &#65; &#x42;<c/>tail</R>",
        "<R a=\"&lt;&gt;&amp;&quot;&apos;&#1;&#1114111;&#x10FFFF;&#00000065;\"/>",
        "<R a=\"tab\tnew\nline\rcr \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9b '\" b='\"'/>",
        "<_r:x.y-z _a:b.c-d=\"\"/>",
        nested (64),
        withAttributes ((int)stateXml::maxAttributes),
        "<R " + std::string (stateXml::maxNameLength, 'n') + "=\"\"/>",
    };
    for (const auto& text : accepted)
    {
        SCOPED_TRACE (text.substr (0, 120));
        EXPECT_TRUE (read (text).has_value());
    }
}

TEST (StateXmlReader, RejectsEverythingElse)
{
    struct Case
    {
        const char* why;
        std::string text;
    };
    // The size cases are otherwise well formed, so the limit alone rejects them; the last text
    // exceeds maxTextBytes by the 7 bytes of its two tags. The bad UTF-8 would mean something to a
    // lenient decoder: C0 B2 is '2', E0 80 AF is '/', ED A0 80 is U+D800. The backslash before the
    // second question mark keeps the characters from forming a trigraph.
    const Case cases[] = {
        {"empty", ""},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"processing instruction in an element", "<a><?\?>u"},
        {"processing instruction in the root", "<Parameters><?\?>x</Parameters>"},
        {"closed processing instruction", "<R><?pi x?></R>"},
        {"processing instruction before the root", "<?pi?><R/>"},
        {"declaration not at the start", " <?xml version=\"1.0\"?><R/>"},
        {"second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><R/>"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>"},
        {"unknown declaration attribute", "<?xml version=\"1.0\" x=\"1\"?><R/>"},
        {"comment", "<R><!-- c --></R>"},
        {"CDATA", "<R><![CDATA[x]]></R>"},
        {"document type", "<!DOCTYPE a [<!ENTITY x \"&x;\">]><R a=\"&x;\"/>"},
        {"byte order mark", "\xef\xbb\xbf<R/>"},
        {"numeric reference without ';' at the end", "<a>&#x"},
        {"numeric reference without digits", "<R a=\"&#;\"/>"},
        {"numeric reference with nine digits", "<R a=\"&#000000065;\"/>"},
        {"numeric reference to zero", "<R a=\"&#0;\"/>"},
        {"numeric reference to a surrogate", "<R a=\"&#xD800;\"/>"},
        {"numeric reference beyond U+10FFFF", "<R a=\"&#x110000;\"/>"},
        {"hex digits in a decimal reference", "<R a=\"&#6A;\"/>"},
        {"unknown entity", "<R a=\"&nbsp;\"/>"},
        {"bare ampersand", "<R a=\"a & b\"/>"},
        {"bare ampersand in text", "<R>a & b</R>"},
        {"'<' in an attribute value", "<R a=\"<\"/>"},
        {"unquoted attribute", "<R a=1/>"},
        {"attribute without value", "<R a/>"},
        {"attributes without space", "<R a=\"1\"b=\"2\"/>"},
        {"duplicated attribute", "<PARAM id=\"lowFreq\" value=\"abc\" value=\"0.0\"/>"},
        {"too many attributes", withAttributes ((int)stateXml::maxAttributes + 1)},
        {"name too long", "<R " + std::string (stateXml::maxNameLength + 1, 'n') + "=\"\"/>"},
        {"name starting with a digit", "<1R/>"},
        {"non-ASCII name", "<R\xc3\xa9/>"},
        {"quote in a tag", "<R><a \"" + repeat ("<b>", 1000)},
        {"nesting too deep", nested (stateXml::maxDepth + 1)},
        {"wrong end tag", "<a><b></a></b>"},
        {"end tag first", "</a>"},
        {"unclosed", "<R><a>"},
        {"two roots", "<R/><R/>"},
        {"text after the root", "<R/>x"},
        {"text before the root", "x<R/>"},
        {"lone '<'", "<R><</R>"},
        {"overlong UTF-8 in a name", "<Parameters><X\xc0\xb2/></Parameters>"},
        {"overlong three-byte UTF-8", "<R a=\"\xe0\x80\xaf\"/>"},
        {"UTF-8 surrogate", "<R a=\"\xed\xa0\x80\"/>"},
        {"UTF-8 beyond U+10FFFF", "<R a=\"\xf4\x90\x80\x80\"/>"},
        {"truncated UTF-8", "<R a=\"\xc3\"/>"},
        {"lone continuation byte", "<R a=\"\x80\"/>"},
        {"control character", "<R a=\"\x01\"/>"},
        {"too long", "<R>" + std::string (stateXml::maxTextBytes, ' ') + "</R>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_FALSE (read (c.text).has_value());
    }
}

TEST (StateXmlReader, KeepsTheRootAndItsChildrenWithDecodedValues)
{
    // The value of a mixes named, decimal and hexadecimal references; 233 becomes the two bytes C3
    // A9 and 1F39B the four bytes F0 9F 8E 9B.
    const auto doc =
        read ("<?xml version=\"1.0\"?> <Parameters b=\"2\" a='&lt;&#65;&#x42;&#233;&#x1F39B;&amp;'>"
              "<PARAM id=\"x\" value=\"1\"><deep z=\"9\"/></PARAM>text<Other q=\"&quot;\"/></Parameters>");
    ASSERT_TRUE (doc.has_value());
    EXPECT_EQ (doc->root.tag, "Parameters");
    // ASSERT stops the test here, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ (doc->root.attributes.size(), 2u);
    // Attributes stay in source order, b before a, and are not sorted by name.
    EXPECT_EQ (doc->root.attributes[0].name, "b");
    EXPECT_EQ (doc->root.attributes[1].name, "a");
    EXPECT_EQ (doc->root.attributes[1].value, "<AB\xc3\xa9\xf0\x9f\x8e\x9b&");
    // The text and the nested deep element add no entries.
    ASSERT_EQ (doc->children.size(), 2u);
    EXPECT_EQ (doc->children[0].tag, "PARAM");
    EXPECT_EQ (*doc->children[0].find ("value"), "1");
    // z belongs to the grandchild, so finding it here would mean that attributes leak upwards.
    EXPECT_EQ (doc->children[0].find ("z"), nullptr);
    EXPECT_EQ (doc->children[1].tag, "Other");
    EXPECT_EQ (*doc->children[1].find ("q"), "\"");
}

// The reader holds open elements in a bounded list and never recurses: nesting far past the
// limit, with or without a quote in a tag in front of it, is rejected on a small stack too.
TEST (StateXmlReader, DeepNestingIsRejectedWithoutRecursion)
{
    for (int depth : {1000, 200000})
    {
        SCOPED_TRACE (depth);
        EXPECT_FALSE (read ("<R>" + repeat ("<b>", depth)).has_value());
        // Of the three shapes this one has matching end tags, so it cannot be rejected merely for
        // being unclosed.
        EXPECT_FALSE (read (nested (depth)).has_value());
        EXPECT_FALSE (read ("<R><a \"" + repeat ("<b>", depth)).has_value());
    }
}
