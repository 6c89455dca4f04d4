#include "mirrak/LookTable.h"
#include "mirrak/EmbeddedTables.h"
#include "mirrak/Faceplates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using mirrak::Look;
using mirrak::LookTable;

namespace
{
const std::string header = "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n";

// The editor's 25 trigger pairs in their built-in order, with the embedded look of each.
const std::vector<Look> embeddedRows = {
    {"lowType", "Bax-EQ", "#FFFFFF", "", "Slv", "Black"},
    {"lowType", "Brit", "#B58C59", "", "console", "Granite"},
    {"lowType", "FSF", "#F2D21E", "", "FS", "Royal"},
    {"mid1Type", "N-EQ", "#A32323", "", "Mic", "Marine"},
    {"mid1Type", "Brit", "#5793B8", "", "console", "Granite"},
    {"mid1Type", "A-Type", "#3F8FD8", "", "A", "Cream"},
    {"mid2Type", "N-EQ", "#A32323", "", "Mic", "Marine"},
    {"mid2Type", "Brit", "#6EA68B", "", "console", "Granite"},
    {"mid2Type", "A-Type", "#3F8FD8", "", "A", "Cream"},
    {"highType", "Bax-EQ", "#FFFFFF", "", "Slv", "Black"},
    {"highType", "Brit", "#B96057", "", "console", "Granite"},
    {"highType", "FSF", "#F2D21E", "", "FS", "Royal"},
    {"lcSlope", "-6 dB/oct", "#CBCBBC", "", "Snk", "Graphite"},
    {"lcSlope", "-12 dB/oct", "#CBCBBC", "", "Snk", "Graphite"},
    {"lcSlope", "-18 dB/oct", "#CBCBBC", "", "Snk", "Graphite"},
    {"lcSlope", "-24 dB/oct", "#CBCBBC", "", "Snk", "Graphite"},
    {"hcSlope", "-6 dB/oct", "#AAAFA6", "", "Snk", "Olive"},
    {"hcSlope", "-12 dB/oct", "#AAAFA6", "", "Snk", "Olive"},
    {"hcSlope", "-18 dB/oct", "#CBCBBC", "", "Snk", "Olive"},
    {"hcSlope", "-24 dB/oct", "#CBCBBC", "", "Snk", "Olive"},
    {"preampType", "Off", "#7A7F82", "Graphite", "Snk", ""},
    {"preampType", "Brit", "#C76ABC", "Silver", "Brit", "Granite"},
    {"preampType", "N-Type", "#A32323", "Navy", "Mic", "Marine"},
    {"preampType", "FSF", "#F2D21E", "Teal", "FS", "Royal"},
    {"preampType", "A-Type", "#3F8FD8", "Cream", "A", "Black"},
};

// Built-in rows: the same pairs with a plain look that the embedded text must replace.
std::vector<Look> builtinRows()
{
    std::vector<Look> rows;
    for (const auto& r : embeddedRows)
        rows.push_back ({r.parameter, r.choice, "#010203", "Coal", "metal", "Steel"});
    return rows;
}

// Ten valid rows of new pairs.
std::string tenGoodRows()
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text.append ("p").append (std::to_string (i)).append (",c,#123456,Navy,Mtl,Rust\n");
    return text;
}
} // namespace

TEST (LookTable, ConstructionCopiesTheBuiltinRows)
{
    const LookTable table (builtinRows());
    EXPECT_EQ (table.builtin(), builtinRows());
    EXPECT_EQ (table.rows(), builtinRows());
}

TEST (LookTable, EmbeddedTextReplacesEveryBuiltinRowInPlace)
{
    const std::string text (mirrak::embedded::looksText);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    ASSERT_EQ (text.back(), '\n');

    LookTable table (builtinRows());
    table.fromCsv (text);
    EXPECT_EQ (table.rows(), embeddedRows);
    EXPECT_EQ (table.builtin(), builtinRows()) << "the built-in rows never change";

    const auto* off = table.find ("preampType", "Off");
    ASSERT_NE (off, nullptr);
    EXPECT_EQ (off->faceplate, "Graphite");
    EXPECT_EQ (off->plate, "");

    for (const auto& row : embeddedRows)
        EXPECT_TRUE (mirrak::validLook (row)) << row.parameter << "/" << row.choice;
}

TEST (LookTable, FaultyTextsChangeNothing)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"design version line",
         "Mirrak design version 1\nparameter,choice,colour,faceplate,style,plate\n" + tenGoodRows()},
        {"columns reordered",
         "Mirrak looks version 1\nchoice,parameter,colour,faceplate,style,plate\n" + tenGoodRows()},
        {"version line only", "Mirrak looks version 1\n"},
        {"five fields after ten good rows", header + tenGoodRows() + "lowType,Brit,#FFFFFF,,Slv\n"},
        {"seven fields", header + "lowType,Brit,#FFFFFF,,Slv,,\n"},
        {"faceplate in lower case", header + tenGoodRows() + "lowType,Brit,,graphite,,\n"},
        {"plate given by its label", header + "lowType,Brit,,,,Matte black\n" + tenGoodRows()},
        {"three-digit colour", header + tenGoodRows() + "lowType,Brit,#FFF,,,\n"},
        {"colour without #", header + tenGoodRows() + "lowType,Brit,FFFFFF,,,\n"},
        {"unknown style", header + "lowType,Brit,,,Metal,\n"},
        {"empty parameter", header + ",Brit,,,,\n"},
        {"empty choice", header + "lowType,,,,,\n"},
        {"quoting error after good rows", header + tenGoodRows() + "\"lowType\"x,Brit,,,,\n"},
        {"unclosed quote", header + "lowType,\"Brit,,,,\n"},
        {"headers only", header},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LookTable table (builtinRows());
        table.fromCsv (mirrak::embedded::looksText);
        table.fromCsv (c.text);
        EXPECT_EQ (table.rows(), embeddedRows);
    }
}

TEST (LookTable, MergeOverwritesInPlaceAndAppendsNewPairs)
{
    LookTable table (builtinRows());
    table.fromCsv (mirrak::embedded::looksText);
    table.fromCsv (header + "lcSlope,-12 dB/oct,,,,\r\n" // every optional field empty: the row is emptied
                   + "\n" + "\"new\",\"one, two\",\"\",\"\",\"\",\"\"\n" // appended
                   + "lowType,FSF,#00ff00,Walnut,flat_console,Neon\n"
                   + "new,\"one, two\",#abcdef,Horizon,ivory,Dash\n" // the same new pair again
                   + "extra,x,,,,");                                 // last line without LF

    auto expected = embeddedRows;
    expected[13] = {"lcSlope", "-12 dB/oct", "", "", "", ""};
    expected[2] = {"lowType", "FSF", "#00ff00", "Walnut", "flat_console", "Neon"};
    expected.push_back ({"new", "one, two", "#abcdef", "Horizon", "ivory", "Dash"});
    expected.push_back ({"extra", "x", "", "", "", ""});
    EXPECT_EQ (table.rows(), expected);
}

TEST (LookTable, FindIsExact)
{
    LookTable table (builtinRows());
    table.fromCsv (mirrak::embedded::looksText);

    const auto* row = table.find ("hcSlope", "-18 dB/oct");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row, &table.rows()[18]);
    EXPECT_EQ (table.find ("hcSlope", "-18 dB/OCT"), nullptr);
    EXPECT_EQ (table.find ("hcSlope", "-18 dB/oct "), nullptr);
    EXPECT_EQ (table.find ("hcslope", "-18 dB/oct"), nullptr);
    EXPECT_EQ (table.find ("", ""), nullptr);

    // With a pair held twice by the built-in rows, the first is found and the first is overwritten.
    LookTable doubled ({{"a", "b", "#000001", "", "", ""}, {"a", "b", "#000002", "", "", ""}});
    EXPECT_EQ (doubled.find ("a", "b"), &doubled.rows()[0]);
    doubled.fromCsv (header + "a,b,#000003,,,\n");
    EXPECT_EQ (doubled.rows(),
               (std::vector<Look>{{"a", "b", "#000003", "", "", ""}, {"a", "b", "#000002", "", "", ""}}));
}

TEST (LookTable, ValidLookRules)
{
    const struct
    {
        Look look;
        bool valid;
    } cases[] = {
        {{"p", "c", "", "", "", ""}, true},
        {{"p", "c", "#aBcDeF", "Graphite", "metal", "Horizon"}, true},
        {{"p", "c", "", "", "flat_Mtl", ""}, true},
        {{"p", "c", "", "", "flat", ""}, true},
        {{"", "c", "", "", "", ""}, false},
        {{"p", "", "", "", "", ""}, false},
        {{"p", "c", "#ABCDE", "", "", ""}, false},
        {{"p", "c", "#ABCDEFF", "", "", ""}, false},
        {{"p", "c", "", "Matte black", "", ""}, false},
        {{"p", "c", "", "", "", "graphite"}, false},
        {{"p", "c", "", "", "Metal", ""}, false},
        {{"p", "c", "", "Graphite ", "", ""}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.look.colour + "|" + c.look.faceplate + "|" + c.look.style + "|" + c.look.plate);
        EXPECT_EQ (mirrak::validLook (c.look), c.valid);
    }
}

TEST (Faceplates, UniqueNamesEveryFinishAndEveryNameTheLooksUse)
{
    std::set<std::string_view> names;
    std::set<int> finishes;
    for (const auto& plate : mirrak::faceplates)
    {
        names.insert (plate.name);
        finishes.insert (plate.finish);
        EXPECT_EQ (mirrak::findFaceplate (plate.name), &plate);
    }
    EXPECT_EQ (names.size(), 40u);
    EXPECT_EQ (finishes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    for (const auto& row : embeddedRows)
        for (const auto& name : {row.faceplate, row.plate})
            if (!name.empty())
            {
                EXPECT_NE (mirrak::findFaceplate (name), nullptr) << name;
            }

    // A few rows against the table, in palette order.
    const auto* graphite = mirrak::findFaceplate ("Graphite");
    ASSERT_EQ (graphite, &mirrak::faceplates[0]);
    EXPECT_EQ (graphite->editorTop, 0xff242c31u);
    EXPECT_EQ (graphite->footerText, 0xff526065u);
    const auto& horizon = mirrak::faceplates[39];
    EXPECT_EQ (horizon.name, "Horizon");
    EXPECT_EQ (horizon.label, "Synth horizon");
    EXPECT_EQ (horizon.faceAccent, 0xff35f2ffu);
    EXPECT_EQ (horizon.finish, 7);
    const auto& cyber = mirrak::faceplates[9];
    EXPECT_EQ (cyber.label, "Cyber cyan");
    EXPECT_EQ (cyber.bgFill, 0xff010406u);
    EXPECT_EQ (cyber.finish, 5);

    EXPECT_EQ (mirrak::findFaceplate ("Matte black"), nullptr);
    EXPECT_EQ (mirrak::findFaceplate ("graphite"), nullptr);
}
