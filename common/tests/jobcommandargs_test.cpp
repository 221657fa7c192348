// Quoting and splitting the arguments of a job command line.
#include <gtest/gtest.h>

#include <vector>

#include "common/jobcommandargs.h"

namespace {

// Copies the wxArrayString into a vector so EXPECT_EQ can compare whole argument lists.
std::vector<wxString> Split(const wxString& line)
{
    const wxArrayString args = SplitJobCommandLine(line);
    return std::vector<wxString>(args.begin(), args.end());
}

TEST(JobCommandArgs, AnyTextReadsBackAsOneArgument)
{
    // The texts include quotes, backslashes before quotes and at the end, shell-style variables, a
    // leading dash, control characters, and non-ASCII text, including a code point above 0xFFFF.
    const wxString texts[] = {
        "",
        "plain",
        "two words",
        "say \"cheese\"",
        "\"",
        "\"\"",
        "back\\slash",
        "ends with\\",
        "ends with\\\\",
        "\\\"",
        "\\\\\"x\\",
        "it's",
        "new\nline\ttab",
        "$HOME %PATH% ${x}",
        "-i",
        wxString::FromUTF8("caf\xc3\xa9 \xe2\x82\xac"),
        wxString(wxUniChar(0x1000E9)) + "pua",
    };
    for (const wxString& text : texts) {
        const wxString quoted = QuoteJobArgument(text);
        EXPECT_EQ(Split(quoted), std::vector<wxString>{text}) << quoted;
        // The quoted text must also stay one argument among others, and the unquoted 50% must pass
        // through as it is.
        EXPECT_EQ(Split("-i " + quoted + " -w 50%"), (std::vector<wxString>{"-i", text, "-w", "50%"})) << quoted;
    }
}

TEST(JobCommandArgs, LinesWrittenBeforeQuotesWereEscapedReadAsBefore)
{
    // Lines in the older style: backslashes in a Windows path stay literal, runs of spaces and
    // tabs separate arguments, a quoted part joins the text around it, "" gives an empty argument,
    // and an empty line gives none.
    const struct {
        const char* line;
        std::vector<wxString> args;
    } cases[] = {
        {"-i \"/pics/a b.jpg\" -w 1200pixels -m lanczos -s \"-in 1 -ra 2.5\"",
         {"-i", "/pics/a b.jpg", "-w", "1200pixels", "-m", "lanczos", "-s", "-in 1 -ra 2.5"}},
        {"-i \"C:\\pics\\a b.jpg\" -s \"\"", {"-i", "C:\\pics\\a b.jpg", "-s", ""}},
        {"  -i   /a.jpg\t--fliphorz ", {"-i", "/a.jpg", "--fliphorz"}},
        {"--crop=\"0.1;0.2;0.5;0.5\"", {"--crop=0.1;0.2;0.5;0.5"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line), c.args) << c.line;
}

} // namespace
