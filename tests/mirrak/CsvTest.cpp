#include "mirrak/Csv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Fields = std::vector<std::string>;

TEST (CsvFields, SplitsPlainAndQuotedFields)
{
    const struct
    {
        std::string line;
        Fields expected;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {" a , b ", {" a ", " b "}},
        {"\"x,y\"", {"x,y"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\",\"\"", {"", ""}},
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
        {"\"q\",u,\"\"", {"q", "u", ""}},
        {"a\rb,\"c\rd\"", {"a\rb", "c\rd"}},
        {"\"\xff\xfe\",\xc3", {"\xff\xfe", "\xc3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("line: " + c.line);
        EXPECT_EQ (mirrak::fields (c.line), c.expected);
    }
}

TEST (CsvFields, RejectsMalformedAndUnclosedQuoting)
{
    const struct
    {
        std::string line;
        std::string message;
    } cases[] = {
        {"\"a\"b", "Malformed CSV quoting"},       // letter after a closing quote
        {"\"a\" ", "Malformed CSV quoting"},       // space after a closing quote
        {" \"a\"", "Malformed CSV quoting"},       // space before an opening quote
        {"a\"b", "Malformed CSV quoting"},         // quote inside an unquoted value
        {"x,\"a\"\"\"b", "Malformed CSV quoting"}, // text after a quoted field ending in a doubled quote
        {"\"abc", "Unclosed CSV quote"},
        {"\"abc\"\"", "Unclosed CSV quote"}, // ends with a doubled quote inside the field
        {"a,\"b,c", "Unclosed CSV quote"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("line: " + c.line);
        try
        {
            mirrak::fields (c.line);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ (std::string (e.what()), c.message);
        }
    }
}

TEST (CsvLines, HeaderLineDropsOneTrailingCarriageReturn)
{
    std::istringstream in ("one\r\r\ntwo\r\n\nlast");
    EXPECT_EQ (mirrak::readHeaderLine (in), "one\r");
    EXPECT_EQ (mirrak::readHeaderLine (in), "two");
    EXPECT_EQ (mirrak::readHeaderLine (in), "") << "an empty line is read, not skipped";
    EXPECT_EQ (mirrak::readHeaderLine (in), "last");
    EXPECT_EQ (mirrak::readHeaderLine (in), "") << "nothing left to read";

    std::istringstream empty ("");
    EXPECT_EQ (mirrak::readHeaderLine (empty), "");
}

TEST (CsvLines, RowLinesSkipEmptyLinesAndReadAnUnterminatedLastLine)
{
    std::istringstream in ("\n\r\nr1\r\n\n\r\n \nr2\rx\r\r\nlast");
    std::vector<std::string> rows;
    std::string line;
    while (mirrak::readRowLine (in, line))
        rows.push_back (line);
    EXPECT_EQ (rows, (std::vector<std::string>{"r1", " ", "r2\rx\r", "last"}));
    EXPECT_FALSE (in.bad());
}
