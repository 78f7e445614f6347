// The mexrun script lines: what each becomes, and the lines refused.
#include <gtest/gtest.h>

#include <cmath>

#include "mexrun_script.h"

namespace {

using mexhost::ScriptArgument;
using mexhost::parse_script_line;

TEST(MexrunScript, ReadsCallsInCommandSyntax)
{
    // Leading blanks and the trailing comment go, while the % inside the quoted text stays; +5e-3
    // exercises the skipped plus and -inf a lower-case infinity.
    const auto line = parse_script_line(
        "  [2] ExciteAcquire 1024 -21.3 +5e-3 'it''s % no comment' [] Inf -inf NaN  % comment");
    ASSERT_EQ(line.error, "");
    EXPECT_FALSE(line.blank);
    EXPECT_EQ(line.source, "[2] ExciteAcquire 1024 -21.3 +5e-3 'it''s % no comment' [] Inf -inf NaN");
    EXPECT_EQ(line.call.nlhs, 2);
    EXPECT_EQ(line.call.command, "ExciteAcquire");
    const auto &a = line.call.arguments;
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].number, 1024.0);
    EXPECT_EQ(a[1].number, -21.3);
    EXPECT_EQ(a[2].number, 0.005);
    EXPECT_EQ(a[3].kind, ScriptArgument::TEXT);
    EXPECT_EQ(a[3].text, "it's % no comment");
    EXPECT_EQ(a[4].kind, ScriptArgument::EMPTY);
    EXPECT_EQ(a[5].number, INFINITY);
    EXPECT_EQ(a[6].number, -INFINITY);
    EXPECT_TRUE(std::isnan(a[7].number));
}

TEST(MexrunScript, ReadsMatricesRowByRowIntoColumnMajorOrder)
{
    // Commas, blanks and semicolons mix freely inside a matrix, and "[ ]" with only a blank inside
    // still counts as empty.
    const auto line = parse_script_line("RunSequence 1 [1 10 0; 0,-20.5 ,0;3 0 +1e3] [ ] 2");
    ASSERT_EQ(line.error, "");
    const auto &a = line.call.arguments;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1].kind, ScriptArgument::MATRIX);
    EXPECT_EQ(a[1].rows, 3u);
    EXPECT_EQ(a[1].columns, 3u);
    EXPECT_EQ(a[1].values, (std::vector<double>{1, 0, 3, 10, -20.5, 0, 0, 0, 1000}));
    EXPECT_EQ(a[2].kind, ScriptArgument::EMPTY);
    EXPECT_EQ(a[3].number, 2.0);
    // NaN and Inf are numbers inside a matrix too.
    EXPECT_EQ(parse_script_line("F [NaN Inf]").call.arguments.at(0).values.size(), 2u);
}

TEST(MexrunScript, TakesNoOutputsAndNoArgumentsByDefault)
{
    const auto line = parse_script_line("HaltBoard");
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.call.nlhs, 0);
    EXPECT_EQ(line.call.command, "HaltBoard");
    EXPECT_TRUE(line.call.arguments.empty());
    // An empty quoted text is a TEXT argument with no characters, not a missing argument.
    EXPECT_EQ(parse_script_line("ExciteAcquire ''").call.arguments.at(0).text, "");
}

TEST(MexrunScript, SkipsBlankAndCommentLines)
{
    // A trailing carriage return counts as a blank, so a comment line with a Windows line end
    // stays blank.
    for (const char *text : {"", "   \t", "% a comment", "  % indented\r"}) {
        EXPECT_TRUE(parse_script_line(text).blank) << text;
    }
}

TEST(MexrunScript, RefusesWhatIsNoCall)
{
    // The lines fail at different checks: the output count, the command name, a number token,
    // unterminated text or matrix, a missing blank between tokens, and matrix rows of unequal or
    // zero length.
    for (const char *text : {"[x] BoardState", "[-1] BoardState", "[2 BoardState", "[2]",
                             "2 BoardState", "'hard'", "DriverTrace 1x", "DriverTrace 'open",
                             "DriverTrace 0x10", "ExciteAcquire'hard'", "DriverTrace(1)",
                             "F [1 2; 3]", "F [1 2;]", "F [1 x]", "F [1 2", "F [1]2"}) {
        EXPECT_NE(parse_script_line(text).error, "") << text;
    }
}

}  // namespace
