#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "basalt/strings.h"

namespace basalt {
namespace {

// ---- FormatDouble ----------------------------------------------------------

struct DoubleCase {
    const char* spec;
    double value;
    const char* text;
};

const DoubleCase kDoubleCases[] = {
    {"", 3.14159, "3.14159"},
    {nullptr, 3.14159, "3.14159"},
    {".2", 2.5, "2.5"},
    {".2.3", 2.5, "2.50"},
    {".0.7", 1.0, "1"},
    {"3.0", 7, "007"},
    {".0", 2.5, "3"},
    {"0", 2.5, "2.5"},
    {"+.1", 0.25, "+0.3"},
    {"3.0", -3.2, "-003"},
    {".2", -0.001, "-0"},
    {"0.1", 0.5, ".5"},
    {"0", 0, ""},
    // sign modes
    {"+.1", 0, "0"},
    {"++.1", 0, "+0"},
    {"+3.0", 0, "000"},
    {"++3.0", 0, "+000"},
    {"+3.0", 5, "+005"},
    {"+.2", -1.5, "-1.5"},
    // fields
    {".3.1", 1.5, "1.500"},    // MAX below MIN becomes MIN
    {"..3", 1.23456, "1.235"}, // B alone is the maximum
    {"2", 3.5, "03.5"},
    {"9.9.9", 1, "000000001.000000000"},
    {".0", -2.5, "-3"},        // integer form rounds half away from zero
    {".0", 0.49, "0"},
    {".0", -0.4, "0"},
    {"x.2y", 1.25, "1.25"},     // other bytes are skipped
    {".2.3.9", 2.5, "2.50"},    // a third '.' ends the spec
    {".0", 3e9, "3000000000"},
    {"", 1e-11, "0"},
    {"", -1e-11, "0"},
    {"", 123456.0, "123456"},
    {".1", 0.05, "0.1"},        // the nudge rounds ties away from zero
};

TEST(FormatDouble, SpecTable) {
    for (const auto& c : kDoubleCases)
        EXPECT_EQ(string::FormatDouble(c.value, c.spec), c.text)
            << "spec '" << (c.spec ? c.spec : "null") << "' value " << c.value;
}

TEST(FormatDouble, HugeAndNonFiniteValuesDoNotOverflow) {
    const string huge = string::FormatDouble(1e300, ".9");
    EXPECT_EQ(huge.Length(), 301u);
    EXPECT_EQ(huge.Left(20), "10000000000000000525");

    const string most = string::FormatDouble(-DBL_MAX, "++9.9.9");
    EXPECT_EQ(most.Length(), 1u + 309u + 1u + 9u);
    EXPECT_EQ(most.Left(4), "-179");
    EXPECT_EQ(most.Right(10), ".000000000");

    EXPECT_EQ(string::FormatDouble(NAN, ".2"), "0");
    EXPECT_EQ(string::FormatDouble(NAN, ".0"), "0");
    EXPECT_EQ(string::FormatDouble(INFINITY, ".2"), "inf");
    EXPECT_EQ(string::FormatDouble(-INFINITY, ".2"), "-inf");
    // The integer form saturates outside the 64-bit range.
    EXPECT_EQ(string::FormatDouble(1e30, ".0"), "9223372036854775807");
    EXPECT_EQ(string::FormatDouble(-1e30, ".0"), "-9223372036854775808");
}

// Makes a German C locale current, compiling one into a temporary folder
// when the system has none installed. Returns false when that fails.
bool UseGermanLocale() {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"};
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name))
            return true;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "basalt-test-locales";
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;  // compiled by an earlier run
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1)
        return false;
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(FormatDouble, SameTextUnderAGermanLocale) {
    if (!UseGermanLocale())
        FAIL() << "no German locale (scripts/install-deps.sh --tests generates de_DE.UTF-8)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    const bool commaLocale = std::string(probe) == "2,5";
    for (const auto& c : kDoubleCases)
        EXPECT_EQ(string::FormatDouble(c.value, c.spec), c.text)
            << "spec '" << (c.spec ? c.spec : "null") << "' value " << c.value;
    EXPECT_EQ(string::Format("%0f|%1:.2.3f", 1.5, 2.5), "1.5|2.50");
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(commaLocale) << "the locale did not switch the C library to a decimal comma";
}

// ---- Format ----------------------------------------------------------------

TEST(Format, Examples) {
    EXPECT_EQ(string::Format("All Formats (%s)", "*.jpg;*.png"), "All Formats (*.jpg;*.png)");
    EXPECT_EQ(string::Format("%1i-%0i", 4, 5), "5-4");
    EXPECT_EQ(string::Format("%0:4h", 255), "00FF");
    EXPECT_EQ(string::Format("100%%"), "100%");
    EXPECT_EQ(string::Format("abc%"), "abc");
}

TEST(Format, Placeholders) {
    EXPECT_EQ(string::Format("%0c%1c", 65, 0x142), "AB");       // low 8 bits
    EXPECT_EQ(string::Format("%0i|%0i", -7), "-7|-7");           // referenced twice
    EXPECT_EQ(string::Format("%0I %1S", 3, "x"), "3 x");         // either case
    EXPECT_EQ(string::Format("%0:.2f", 3.14159), "3.14");
    EXPECT_EQ(string::Format("%0f", 2.5), "2.5");
    EXPECT_EQ(string::Format("%0:+.1f", 0.25), "+0.3");
    EXPECT_EQ(string::Format("%0h", -1), "FFFFFFFFFFFFFFFF");    // sign-extended int
    EXPECT_EQ(string::Format("%0:2h", 0xABC), "ABC");             // padding never truncates
    EXPECT_EQ(string::Format("%0s", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(string::Format("%0s", string("own")), "own");
    char buffer[] = "array";
    EXPECT_EQ(string::Format("%0s", buffer), "array");
    EXPECT_EQ(string::Format("%0i %0f", 3), "3 3");               // the first match decides
    EXPECT_EQ(string::Format("a%%%0i%%b", 1), "a%1%b");
    EXPECT_EQ(string::Format("%0:2"), "");                          // ends inside a placeholder
    EXPECT_EQ(string::Format("x%1", 1, 2), "x");
    EXPECT_EQ(string::Format(nullptr, 1), "");
    EXPECT_EQ(string::Format("plain"), "plain");
}

TEST(Format, PassesAndSkippedArguments) {
    // An argument that no placeholder claims is skipped as an int.
    EXPECT_EQ(string::Format("%1i", 4, 5), "5");
    EXPECT_EQ(string::Format("%2s", 1, 2, "third"), "third");
    // Within one pass, a later placeholder may take the argument just reached.
    EXPECT_EQ(string::Format("%1i %0s %1f", 4, 2.5), "2.5 4 2.5");
    // An unknown type letter formats nothing itself; when its argument is
    // consumed for a later one, it shows the argument as a decimal int.
    EXPECT_EQ(string::Format("%0x", 7), "");
    EXPECT_EQ(string::Format("[%1i %0x]", 7, 8), "[8 7]");
    EXPECT_EQ(string::Format("%0x %1x", 7, 8), "7 8");
    // Placeholders beyond the arguments read nothing.
    EXPECT_EQ(string::Format("%0i %3i %-1i", 1), "1  ");
    EXPECT_EQ(string::Format("%5s|"), "|");
    EXPECT_EQ(string::Format("%2000000000i", 1), "");
}

TEST(Format, WrongKindOfArgumentNeverShiftsTheOthers) {
    EXPECT_EQ(string::Format("%0i %1s %2i", "oops", "mid", 7), " mid 7");
    EXPECT_EQ(string::Format("%0s %1i", 42, "x"), "42 ");
    EXPECT_EQ(string::Format("%0s|%1f", 2.5, "x"), "2.5|");
    EXPECT_EQ(string::Format("%0f", 3), "3");
    EXPECT_EQ(string::Format("%0:.2.2f", 7u), "7.00");
    EXPECT_EQ(string::Format("%0i", 2.9), "2");
    EXPECT_EQ(string::Format("%0i", -2.9), "-2");
    EXPECT_EQ(string::Format("%0c|%1h|%2f", "x", "y", "z"), "||");
    EXPECT_EQ(string::Format("%0h", 0xFFFFFFFFu), "FFFFFFFF");     // unsigned: not sign-extended
    EXPECT_EQ(string::Format("%0i", INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(string::Format("%0i", UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(string::Format("%0i %1i", true, 'A'), "1 65");
    EXPECT_EQ(string::Format("%0i", NAN), "0");
}

// ---- Tokenize --------------------------------------------------------------

TEST(Tokenize, BracketsKeepSeparatorsInside) {
    string s("a,(b,c),d");
    EXPECT_EQ(s.Tokenize(",", "()", 2), "a");
    EXPECT_EQ(s, "(b,c),d");
    EXPECT_EQ(s.Tokenize(",", "()", 2), "(b,c)");
    EXPECT_EQ(s, "d");
    EXPECT_EQ(s.Tokenize(",", "()", 2), "");
    EXPECT_EQ(s, "d");
}

TEST(Tokenize, Table) {
    const struct {
        const char* text;
        const char* separators;
        const char* pairs;
        int flags;
        const char* result;
        const char* kept;
    } cases[] = {
        {"a,b,c", ",", nullptr, 0, "b,c", "a"},             // bit 1 clear: the rest comes back
        {"a,b,c", ",", nullptr, 2, "a", "b,c"},
        {"a;b,c", ",;", nullptr, 2, "a", "b,c"},            // any separator byte
        {"abc", ",", nullptr, 2, "", "abc"},                  // no separator
        {"abc", nullptr, nullptr, 2, "", "abc"},
        {"a,,b,c", ",", nullptr, 3, "a,b", "c"},              // doubled separator is literal
        {"a,,b", ",", nullptr, 3, "", "a,b"},                 // collapsed even without a split
        {"a,,b", ",", nullptr, 2, "a", ",b"},
        {"(a,(b,c)),d", ",", "()", 2, "(a,(b,c))", "d"},      // nesting
        {"[x,y],(z,w)", ",", "()[]", 2, "[x,y]", "(z,w)"},
        {"\"x,y\",z", ",", "\"\"", 2, "\"x,y\"", "z"},        // quotes as both halves
        {"(a,b", ",", "()", 2, "", "(a,b"},                   // unclosed bracket
        {",a", ",", nullptr, 2, "", "a"},
        {"a,", ",", nullptr, 0, "", "a"},
    };
    for (const auto& c : cases) {
        string s(c.text);
        EXPECT_EQ(s.Tokenize(c.separators, c.pairs, c.flags), c.result) << c.text << " flags " << c.flags;
        EXPECT_EQ(s, c.kept) << c.text << " flags " << c.flags;
    }
    string empty;
    empty.Clear();
    EXPECT_EQ(empty.Tokenize(",", nullptr, 2), "");
}

}  // namespace
}  // namespace basalt
