#include "mirrak/DesignTable.h"
#include "mirrak/EmbeddedTables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const std::string version = "Mirrak design version 1\n";
const std::string ten = "id,parameter,label,style,colour,x,y,width,height,font size\n";
const std::string eleven = "id,parameter,label,style,colour,x,y,width,height,font size,marks\n";

// A ten-column row with the given fields substituted; geometry x, y, width, height, font size.
std::string row (std::string id = "k", std::string style = "console", std::string colour = "#CE9435",
                 std::string x = "12", std::string y = "52", std::string w = "150", std::string h = "98",
                 std::string font = "10")
{
    return id + ",p,L," + style + "," + colour + "," + x + "," + y + "," + w + "," + h + "," + font;
}

std::string tenColumnText (const std::string& rows)
{
    return version + ten + rows;
}

enum class Outcome
{
    accepted,
    runtimeError,
    invalidArgument,
    outOfRange
};

struct Case
{
    const char* what;
    std::string text;
    Outcome outcome;
    std::string message = {}; // runtime_error text, or the number of rows when accepted
};

std::vector<mirrak::Item> read (const std::string& text)
{
    std::istringstream in (text);
    return mirrak::readDesign (in);
}
} // namespace

TEST (DesignTable, EveryMessageAndTheOrderOfTheChecks)
{
    using enum Outcome;
    const std::string good = row() + "\n";
    const Case cases[] = {
        // Header lines.
        {"leading empty line", "\n" + version + ten + good, runtimeError, "Unsupported design version"},
        {"trailing space on version", "Mirrak design version 1 \n" + ten + good, runtimeError,
         "Unsupported design version"},
        {"lower-case version", "mirrak design version 1\n" + ten + good, runtimeError,
         "Unsupported design version"},
        {"CRLF version line", "Mirrak design version 1\r\n" + ten + good, accepted, "1"},
        {"older version line", "Pellick design version 1\n" + ten + good, accepted, "1"},
        {"version line only", version, runtimeError, "Invalid design columns"},
        {"empty text", "", runtimeError, "Unsupported design version"},
        {"columns reordered", version + "parameter,id,label,style,colour,x,y,width,height,font size\n" + good,
         runtimeError, "Invalid design columns"},
        {"headers only", version + ten, accepted, "0"},
        {"headers only, no final LF", version + "id,parameter,label,style,colour,x,y,width,height,font size",
         accepted, "0"},

        // Field counts, by the column line.
        {"eleven fields under ten columns", tenColumnText (row() + ",auto\n"), runtimeError,
         "Expected ten columns"},
        {"nine fields under ten columns", tenColumnText ("k,p,L,console,#CE9435,1,2,30,40\n"), runtimeError,
         "Expected ten columns"},
        {"ten fields under eleven columns", version + eleven + good, runtimeError, "Expected eleven columns"},
        {"count before numbers", tenColumnText (row ("k", "console", "#CE9435", "abc") + ",x\n"),
         runtimeError, "Expected ten columns"},

        // Numbers.
        {"unit after digits", tenColumnText (row ("k", "console", "#CE9435", "12px") + "\n"), runtimeError,
         "Invalid number"},
        {"trailing space", tenColumnText (row ("k", "console", "#CE9435", "12 ") + "\n"), runtimeError,
         "Invalid number"},
        {"leading spaces", tenColumnText (row ("k", "console", "#CE9435", "  12") + "\n"), accepted, "1"},
        {"letters", tenColumnText (row ("k", "console", "#CE9435", "abc") + "\n"), invalidArgument},
        {"empty number", tenColumnText (row ("k", "console", "#CE9435", "12", "") + "\n"), invalidArgument},
        {"beyond float range", tenColumnText (row ("k", "console", "#CE9435", "1e39") + "\n"), outOfRange},
        {"x converted before y", tenColumnText (row ("k", "console", "#CE9435", "1q", "abc") + "\n"),
         runtimeError, "Invalid number"},
        {"numbers before the ID", tenColumnText (row ("", "console", "#CE9435", "abc") + "\n"),
         invalidArgument},
        {"hexadecimal form", tenColumnText (row ("k", "console", "#CE9435", "0x10") + "\n"), accepted, "1"},

        // ID.
        {"empty ID", tenColumnText (row ("") + "\n"), runtimeError, "Control needs a valid ID"},
        {"CR in a quoted ID", tenColumnText (row ("\"a\rb\"") + "\n"), runtimeError,
         "Control needs a valid ID"},
        {"ID before style", tenColumnText (row ("", "Metal", "CE9435") + "\n"), runtimeError,
         "Control needs a valid ID"},

        // Style.
        {"unknown style", tenColumnText (row ("k", "Metal") + "\n"), runtimeError,
         "Unknown knob style: Metal"},
        {"flat prefix", tenColumnText (row ("k", "flat_metal") + "\n"), accepted, "1"},
        {"style before colour", tenColumnText (row ("k", "mtl", "CE9435") + "\n"), runtimeError,
         "Unknown knob style: mtl"},

        // Colour.
        {"colour without #", tenColumnText (row ("k", "console", "CE9435") + "\n"), runtimeError,
         "Colour must be #RRGGBB"},
        {"five digits", tenColumnText (row ("k", "console", "#CE943") + "\n"), runtimeError,
         "Colour must be #RRGGBB"},
        {"non-hex digit", tenColumnText (row ("k", "console", "#CE943G") + "\n"), runtimeError,
         "Colour must be #RRGGBB"},
        {"lower-case digits", tenColumnText (row ("k", "console", "#ce9435") + "\n"), accepted, "1"},
        {"colour before marks", version + eleven + row ("k", "console", "#CE943") + ",Auto\n", runtimeError,
         "Colour must be #RRGGBB"},

        // Marks.
        {"capital marks", version + eleven + row() + ",Auto\n", runtimeError,
         "Marks must be auto, light or dark"},
        {"dark and light marks", version + eleven + row ("a") + ",dark\n" + row ("b") + ",light\n", accepted,
         "2"},
        {"marks before finiteness", version + eleven + row ("k", "console", "#CE9435", "nan") + ",none\n",
         runtimeError, "Marks must be auto, light or dark"},

        // Geometry.
        {"not a number", tenColumnText (row ("k", "console", "#CE9435", "nan") + "\n"), runtimeError,
         "Geometry must be finite"},
        {"infinite font", tenColumnText (row ("k", "console", "#CE9435", "1", "2", "30", "40", "inf") + "\n"),
         runtimeError, "Geometry must be finite"},
        {"finiteness before limits",
         tenColumnText (row ("k", "console", "#CE9435", "9000", "2", "30", "40", "-inf") + "\n"),
         runtimeError, "Geometry must be finite"},
        {"width 19.99", tenColumnText (row ("k", "console", "#CE9435", "0", "0", "19.99") + "\n"),
         runtimeError, "Geometry is outside supported limits"},
        {"inclusive lower limits",
         tenColumnText (row ("k", "console", "#CE9435", "-8192", "-8192", "20", "20", "6") + "\n"), accepted,
         "1"},
        {"inclusive upper limits",
         tenColumnText (row ("k", "console", "#CE9435", "8192", "8192", "4096", "4096", "72") + "\n"),
         accepted, "1"},
        {"height above 4096",
         tenColumnText (row ("k", "console", "#CE9435", "0", "0", "20", "4096.5") + "\n"), runtimeError,
         "Geometry is outside supported limits"},
        {"font below 6", tenColumnText (row ("k", "console", "#CE9435", "0", "0", "20", "20", "5.99") + "\n"),
         runtimeError, "Geometry is outside supported limits"},
        {"font above 72",
         tenColumnText (row ("k", "console", "#CE9435", "0", "0", "20", "20", "72.01") + "\n"), runtimeError,
         "Geometry is outside supported limits"},
        {"x beyond -8192", tenColumnText (row ("k", "console", "#CE9435", "-8193") + "\n"), runtimeError,
         "Geometry is outside supported limits"},
        {"y beyond 8192", tenColumnText (row ("k", "console", "#CE9435", "0", "8192.5") + "\n"), runtimeError,
         "Geometry is outside supported limits"},
        {"limits before duplicate",
         tenColumnText (row ("k") + "\n" + row ("k", "console", "#CE9435", "0", "0", "10") + "\n"),
         runtimeError, "Geometry is outside supported limits"},

        // IDs across rows.
        {"duplicate ID", tenColumnText (row ("k") + "\n" + row ("k") + "\n"), runtimeError, "Duplicate ID"},
        {"IDs differing in case", tenColumnText (row ("A") + "\n" + row ("a") + "\n"), accepted, "2"},
        {"fault in a later row",
         tenColumnText (row ("a") + "\n" + row ("b") + "\n" + row ("c", "Metal") + "\n"), runtimeError,
         "Unknown knob style: Metal"},

        // Lines.
        {"blank and CR-only lines skipped, last row without LF",
         tenColumnText ("\n" + row ("a") + "\r\n\r\n\n" + row ("b")), accepted, "2"},
        {"quoting error of a row", tenColumnText ("\"k\"x,p,L,console,#CE9435,1,2,30,40,10\n"), runtimeError,
         "Malformed CSV quoting"},
        {"unclosed quote in a row", tenColumnText ("\"k,p,L,console,#CE9435,1,2,30,40,10\n"), runtimeError,
         "Unclosed CSV quote"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        try
        {
            const auto items = read (c.text);
            EXPECT_EQ (c.outcome, Outcome::accepted) << "accepted with " << items.size() << " rows";
            if (c.outcome == Outcome::accepted)
            {
                EXPECT_EQ (std::to_string (items.size()), c.message);
            }
        }
        catch (const std::invalid_argument&)
        {
            EXPECT_EQ (c.outcome, Outcome::invalidArgument);
        }
        catch (const std::out_of_range&)
        {
            EXPECT_EQ (c.outcome, Outcome::outOfRange);
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ (c.outcome, Outcome::runtimeError) << e.what();
            EXPECT_EQ (std::string (e.what()), c.message);
        }
    }
}

TEST (DesignTable, RowsCarryEveryFieldInTextOrder)
{
    const auto items = read (version + eleven + "b,,,flat_metal,#ce9435,  -1.5,2e1,20,4096,6,light\n"
                             + "\"a,\"\"q\"\"\",lowGain,\"G, A\",Snk,#00AAff,0x10,-8192,33.25,21,72,auto\n");
    ASSERT_EQ (items.size(), 2u);
    mirrak::Item first;
    first.id = "b";
    first.parameter = "";
    first.label = "";
    first.style = "flat_metal";
    first.colour = "#ce9435";
    first.x = -1.5f;
    first.y = 20.0f;
    first.width = 20.0f;
    first.height = 4096.0f;
    first.fontSize = 6.0f;
    first.marks = "light";
    EXPECT_EQ (items[0], first);

    EXPECT_EQ (items[1].id, "a,\"q\"");
    EXPECT_EQ (items[1].label, "G, A");
    EXPECT_EQ (items[1].x, 16.0f);
    EXPECT_EQ (items[1].width, 33.25f);
    EXPECT_EQ (items[1].marks, "auto");
}

TEST (DesignTable, ItemDefaults)
{
    const mirrak::Item item;
    EXPECT_EQ (item.id, "");
    EXPECT_EQ (item.style, "metal");
    EXPECT_EQ (item.colour, "#CE9435");
    EXPECT_EQ (item.x, 0.0f);
    EXPECT_EQ (item.y, 0.0f);
    EXPECT_EQ (item.width, 70.0f);
    EXPECT_EQ (item.height, 76.0f);
    EXPECT_EQ (item.fontSize, 10.0f);
    EXPECT_EQ (item.marks, "auto");
}

TEST (DesignTable, ReadErrorOfTheStream)
{
    // The device fails after the first row and two more characters.
    struct FailingBuffer : std::streambuf
    {
        std::string text = version + ten + "k,p,L,console,#CE9435,1,2,30,40,10\nab";
        std::size_t pos = 0;
        int_type underflow() override
        {
            if (pos >= text.size())
                throw std::ios_base::failure ("device gone");
            setg (text.data() + pos, text.data() + pos, text.data() + pos + 1);
            ++pos;
            return traits_type::to_int_type (text[pos - 1]);
        }
    } buffer;
    std::istream failing (&buffer);
    try
    {
        mirrak::readDesign (failing);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()), "Could not read design");
    }
}

TEST (DesignTable, EmbeddedTextGivesTheKnobLayout)
{
    const std::string text (mirrak::embedded::designText);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    EXPECT_EQ (text.find ('"'), std::string::npos);
    ASSERT_EQ (text.back(), '\n');

    const auto items = read (text);
    const struct
    {
        const char* id;
        const char* label;
        const char* colour;
        float x, y, w, h;
    } expected[] = {
        {"lcFreq", "FREQ", "#CBCBBC", 12, 52, 150, 98},
        {"lcQ", "Q", "#CBCBBC", 12, 152, 150, 98},
        {"hcFreq", "FREQ", "#AAAFA6", 12, 52, 150, 98},
        {"hcQ", "Q", "#AAAFA6", 12, 152, 150, 98},
        {"lowGain", "GAIN", "#B58C59", 12, 52, 150, 98},
        {"lowFreq", "FREQ", "#B58C59", 12, 152, 150, 98},
        {"mid1Gain", "GAIN", "#5793B8", 12, 52, 150, 98},
        {"mid1Freq", "FREQ", "#5793B8", 12, 152, 150, 98},
        {"mid1Q", "Q", "#5793B8", 12, 252, 150, 98},
        {"mid2Gain", "GAIN", "#6EA68B", 12, 52, 150, 98},
        {"mid2Freq", "FREQ", "#6EA68B", 12, 152, 150, 98},
        {"mid2Q", "Q", "#6EA68B", 12, 252, 150, 98},
        {"highGain", "GAIN", "#B96057", 12, 52, 150, 98},
        {"highFreq", "FREQ", "#B96057", 12, 152, 150, 98},
        {"preampGain", "GAIN", "#C7A66A", 107, 50, 78, 76},
        {"outputGain", "OUTPUT", "#B9BDB3", 144, 50, 78, 76},
    };
    ASSERT_EQ (items.size(), std::size (expected));
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        const auto& e = expected[i];
        EXPECT_EQ (items[i], (mirrak::Item{e.id, e.id, e.label, "console", e.colour, e.x, e.y, e.w, e.h,
                                           10.0f, "auto"}));
    }
}
