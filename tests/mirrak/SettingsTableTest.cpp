#include "mirrak/SettingsTable.h"
#include "mirrak/EmbeddedTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
const std::string header = "Mirrak settings version 1\nkey,value\n";
using Values = std::map<std::string, std::string, std::less<>>;
} // namespace

TEST (SettingsTable, EmbeddedTextGivesTheFiveDefaults)
{
    const std::string text (mirrak::embedded::settingsText);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    const auto table = mirrak::SettingsTable::fromCsv (text);
    EXPECT_EQ (table.values,
               (Values{{"faderStyle", "bar"},
                       {"glow", "on"},
                       {"knobStyle", ""},
                       {"lookTrigger", "control"},
                       {"spectrum", "1,3,multi,1,3,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,"
                                    "ff35e0d0,ff3f8ff0,ffc05cff,0,0"}}));
    ASSERT_NE (table.find ("knobStyle"), nullptr);
    EXPECT_EQ (*table.find ("knobStyle"), "");
    EXPECT_EQ (table.find ("meterFace"), nullptr);
}

TEST (SettingsTable, AnyFaultGivesAnEmptyTable)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"repeated key", header + "a,1\nb,2\na,3\n"},
        {"repeated key, same value", header + "a,1\na,1\n"},
        {"one field", header + "a,1\nb\n"},
        {"three fields", header + "a,1\nb,2,3\n"},
        {"empty key", header + "a,1\n,2\n"},
        {"CR inside a quoted value", header + "a,\"x\ry\"\n"},
        {"CR inside a quoted key", header + "\"a\r\",1\n"},
        {"CR before the line's last character", header + "a,1\r \n"},
        {"quoting error", header + "a,1\nb,\"2\"x\n"},
        {"unclosed quote", header + "a,\"1\n"},
        {"looks version line", "Mirrak looks version 1\nkey,value\na,1\n"},
        {"columns swapped", "Mirrak settings version 1\nvalue,key\na,1\n"},
        {"headers only", header},
        {"empty text", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (mirrak::SettingsTable::fromCsv (c.text).values.empty());
    }
}

TEST (SettingsTable, BlankLinesTrailingCarriageReturnsAndCase)
{
    const auto table =
        mirrak::SettingsTable::fromCsv ("Mirrak settings version 1\r\nkey,value\r\n\n"
                                        "Key,upper\r\n\r\nkey,lower\n\"b\",\"\"\r\n\"\xc3\xa9\",x");
    EXPECT_EQ (table.values, (Values{{"Key", "upper"}, {"b", ""}, {"key", "lower"}, {"\xc3\xa9", "x"}}));
    // Byte-wise key order: upper case before lower case, bytes above 0x7f last.
    std::string order;
    for (const auto& [key, value] : table.values)
        order += key + "|";
    EXPECT_EQ (order, "Key|b|key|\xc3\xa9|");
}
