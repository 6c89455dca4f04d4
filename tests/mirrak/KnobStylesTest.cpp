// The knob style table and the style-name lookup.

#include "mirrak/KnobStyles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

TEST (KnobStyles, RowsAreNumberedByIndexWithFourAliasesThatAreNoCode)
{
    std::set<std::string_view> codes;
    std::set<std::string_view> aliases;
    for (std::size_t i = 0; i < mirrak::knobStyles.size(); ++i)
    {
        const auto& row = mirrak::knobStyles[i];
        SCOPED_TRACE (row.code);
        EXPECT_EQ (row.id, static_cast<std::int32_t> (i));
        EXPECT_FALSE (std::string_view (row.description).empty());
        EXPECT_TRUE (codes.insert (row.code).second);
        if (*row.alias != '\0')
            aliases.insert (row.alias);
    }
    EXPECT_EQ (aliases, (std::set<std::string_view>{"console", "metal", "bakelite", "ivory"}));
    for (const auto alias : aliases)
        EXPECT_EQ (codes.count (alias), 0u) << alias;
    EXPECT_STREQ (mirrak::knobStyles[0].code, "Brit");
    EXPECT_STREQ (mirrak::knobStyles[46].code, "Rck");
}

TEST (KnobStyles, FindStyleMatchesCodesAliasesAndTheFlatForms)
{
    struct Case
    {
        const char* name;
        int id; // -1: no row
    };
    const Case cases[] = {
        {"Mtl", 4},          {"metal", 4},    {"flat_metal", 4}, {"flat_Mtl", 4},  {"flat", 0},
        {"flat_console", 0}, {"Brit", 0},     {"console", 0},    {"ivory", 9},     {"Ivr", 34},
        {"Slv", 9},          {"bakelite", 6}, {"Rck", 46},       {"N", 1},         {"flat_N", 1},
        {"flat_flat", -1},   {"flat_", -1},   {"", -1},          {"Metal", -1},    {"mtl", -1},
        {" Mtl", -1},        {"Mtl ", -1},    {"flat_ Mtl", -1}, {"FLAT_Mtl", -1}, {"flat_flat_Mtl", -1},
        {"flatMtl", -1},     {"Flat", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* row = mirrak::findStyle (c.name);
        if (c.id < 0)
        {
            EXPECT_EQ (row, nullptr);
            continue;
        }
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->id, c.id);
        EXPECT_EQ (row, &mirrak::knobStyles[static_cast<std::size_t> (c.id)]);
    }
}

TEST (KnobStyles, FindStyleComparesWholeTextByteForByte)
{
    // A name with an embedded NUL is not its prefix.
    EXPECT_EQ (mirrak::findStyle (std::string ("Mtl\0x", 5)), nullptr);
    EXPECT_EQ (mirrak::findStyle (std::string ("metal\0", 6)), nullptr);
    EXPECT_EQ (mirrak::findStyle (std::string ("Mt")), nullptr);
}
