/*
 * Tests the standard size table and the text parsing around it. The table is a flat list of
 * records in which a name starting with "+" opens a group, "-" closes it, and separators and sizes
 * sit in between. Size names are looked up by prefix through FindStandardSize, and unit words are
 * read with a fallback chosen by category. Tests on the StandardSizes fixture get a freshly loaded
 * table, while the plain TESTs never load one.
 */
#include <gtest/gtest.h>

#include "common/dimensiontext.h"
#include "common/standardsizes.h"
#include "support/germanlocale.h"

namespace {

// Loads the table before each test and clears it afterwards, so a test that clears or replaces the
// table leaves nothing behind for the next one.
class StandardSizes : public ::testing::Test {
protected:
    void SetUp() override { LoadStandardSizes(); }
    void TearDown() override { ClearStandardSizes(); }
};

TEST_F(StandardSizes, TableHas162RecordsOfEveryKind)
{
    ASSERT_EQ(GetStandardSizeCount(), 162);
    int headings = 0, ends = 0, separators = 0, sizes = 0;
    // depth goes to 1 at a heading and back to 0 at an end, so a second heading before an end, or
    // an end with no open group, fails its check.
    int depth = 0;
    for (int i = 0; i < GetStandardSizeCount(); ++i) {
        const Dimension* d = GetStandardSize(i);
        if (d->IsSeparator()) {
            ++separators;
            EXPECT_EQ(depth, 1) << "separator outside a group at " << i;
        } else if (d->GetName().StartsWith("+")) {
            ++headings;
            EXPECT_EQ(++depth, 1) << "nested group at " << i;
            EXPECT_EQ(d->GetWidth(), 0);
        } else if (d->GetName() == "-") {
            ++ends;
            EXPECT_EQ(--depth, 0) << "group end without group at " << i;
            EXPECT_EQ(d->GetUnit(), SU_NONE);
        } else {
            ++sizes;
            EXPECT_TRUE(d->IsSize());
            EXPECT_GT(d->GetWidth(), 0) << d->GetName();
            EXPECT_GT(d->GetHeight(), 0) << d->GetName();
            EXPECT_TRUE(IsValidUnit(d->GetUnit())) << d->GetName();
        }
    }
    EXPECT_EQ(depth, 0);
    // 10 headings, 10 ends, 4 separators and 138 sizes add up to the 162 records checked above.
    EXPECT_EQ(headings, 10);
    EXPECT_EQ(ends, 10);
    EXPECT_EQ(separators, 4);
    EXPECT_EQ(sizes, 138);
    // Both an index one past the last record and a negative index give nullptr rather than a
    // record.
    EXPECT_EQ(GetStandardSize(162), nullptr);
    EXPECT_EQ(GetStandardSize(-1), nullptr);
}

TEST_F(StandardSizes, ClearEmptiesAndReloadAppends)
{
    ClearStandardSizes();
    EXPECT_EQ(GetStandardSizeCount(), 0);
    const StandardSizeRecord mine[] = {
        {"+Mine", 1, 0, 0, 1}, {"Tiny", 0, 2, 3, 1}, {"-", 0, 0, 0, 11}};
    // After the clear the count is 0, so the three records loaded here must make up the whole
    // table.
    LoadStandardSizes(mine, 3);
    ASSERT_EQ(GetStandardSizeCount(), 3);
    EXPECT_EQ(GetStandardSize(0)->GetName(), "+Mine");
    // The lookup ignores case: "tiny" finds the record named "Tiny".
    EXPECT_EQ(FindStandardSize("tiny"), GetStandardSize(1));
}

TEST_F(StandardSizes, Labels)
{
    struct Case {
        const char* name;
        const char* label;
    } cases[] = {
        {"US Letter", "US Letter (8 1/2 x 11 inch)"},
        {"B5", "B5 (176 x 250 mm)"},
        {"Executive", "Executive (7 1/4 x 10 1/2 inch)"},
        {"#9", "#9 (3 7/8 x 8 7/8 inch)"},
        {"Full HD", "Full HD (1920 x 1080 pixels)"},
        {"Original Size", "Original Size (100 x 100 percent)"},
    };
    // Inch sizes print as whole numbers with fractions, while mm, pixels and percent print as
    // plain numbers.
    for (const Case& c : cases) {
        const Dimension* d = FindStandardSize(c.name);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->GetLabel(), c.label);
    }
    // 0.5 prints as "0 1/2" and 7.3 stays a decimal, both before the unit word "cm".
    EXPECT_EQ(Dimension("", 7.3, 0.5, SU_CM).GetLabel(), "7.3 x 0 1/2 cm");
}

TEST(StandardSize, UniformPercentIsTheSamePercentOnBothSides)
{
    struct Case {
        double w, h;
        SizeUnit unit;
        bool uniform;
    } cases[] = {{100, 100, SU_PERCENT, true},   {50, 50, SU_PRINT_PERCENT, true}, {25, 25, SU_RES_PERCENT, true},
                 {100, 50, SU_PERCENT, false},   {100, 100, SU_PIXELS, false},     {210, 210, SU_MM, false}};
    // Only equal sides in one of the three percent units count as uniform: 100 x 50 percent, 100 x
    // 100 pixels and 210 x 210 mm do not.
    for (const Case& c : cases)
        EXPECT_EQ(Dimension("x", c.w, c.h, c.unit).IsUniformPercent(), c.uniform) << c.w << " " << c.unit;
    EXPECT_FALSE(Dimension("", 100, 100, SU_NONE).IsUniformPercent());
}

TEST_F(StandardSizes, OriginalSizeIsTheUniformPercentOfTheTable)
{
    int uniform = 0;
    for (int i = 0; i < GetStandardSizeCount(); ++i)
        uniform += GetStandardSize(i)->IsUniformPercent();
    EXPECT_GE(uniform, 1);
    // Original Size is one of the table's uniform percent records, and A4, a mm size, is not.
    EXPECT_TRUE(FindStandardSize("Original Size")->IsUniformPercent());
    EXPECT_FALSE(FindStandardSize("A4")->IsUniformPercent());
}

TEST(FractionText, HalvesToNinthsElseNumber)
{
    EXPECT_EQ(FormatFraction(8.5), "8 1/2");
    EXPECT_EQ(FormatFraction(3.875), "3 7/8");
    EXPECT_EQ(FormatFraction(0.5), "0 1/2");
    EXPECT_EQ(FormatFraction(2.25), "2 1/4");
    EXPECT_EQ(FormatFraction(5.0 + 2.0 / 3.0), "5.667");   // not exactly two thirds
    EXPECT_EQ(FormatFraction(11), "11");
    EXPECT_EQ(FormatFraction(7.3), "7.3");
    // A value that has no fraction form is rounded to three decimals: 1.23456 gives "1.235".
    EXPECT_EQ(FormatFraction(1.23456), "1.235");
    // 1e300 is written out in full, 301 characters, and not in exponent form.
    EXPECT_EQ(FormatFraction(1e300).length(), 301u);
}

TEST_F(StandardSizes, FindByName)
{
    struct Case {
        const char* text;
        const char* name;   // nullptr: nothing found
        double width;
        double height;
    } cases[] = {
        {"A4", "A4", 210, 297},
        {"a4", "A4", 210, 297},
        {"us let", "US Letter", 8.5, 11},
        {"US-Letter", "US Letter", 8.5, 11},
        {"Full", "Full HD", 1920, 1080},
        {"b4", "B4", 250, 353},          // the first of two equal names
        {"letter", nullptr, 0, 0},
        {"ansi", nullptr, 0, 0},         // five names share that beginning
        {"ansi c", "ANSI C", 17, 22},
        {"", nullptr, 0, 0},
        {"---", nullptr, 0, 0},
        {"zzz", nullptr, 0, 0},
    };
    // Lookup ignores case, matches a prefix ("Full"), treats "-" like a space ("US-Letter"), and
    // gives nullptr for empty text or no match.
    for (const Case& c : cases) {
        const Dimension* d = FindStandardSize(c.text);
        if (!c.name) {
            // gtest builds this message only when the check fails, that is only when d is not
            // null, so reading its name is reached only then.
            EXPECT_EQ(d, nullptr) << c.text << " found " << d->GetName();
            continue;
        }
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_EQ(d->GetName(), c.name) << c.text;
        EXPECT_EQ(d->GetWidth(), c.width) << c.text;
        EXPECT_EQ(d->GetHeight(), c.height) << c.text;
    }
}

TEST_F(StandardSizes, GroupHeadingsAreNeverFound)
{
    // Each of these names a group heading exactly; a heading has no size.
    for (const char* text : {"vga", "Sheets", "photos", "hxga", "desktop", "ntsc/pal", "+XGA"}) {
        const Dimension* d = FindStandardSize(text);
        // A hit is allowed only if it is a real size with a width; the heading record itself must
        // never be returned.
        if (d) {
            EXPECT_TRUE(d->IsSize()) << text;
            EXPECT_GT(d->GetWidth(), 0) << text;
        }
    }
    EXPECT_EQ(FindStandardSize("sheets"), nullptr);
    EXPECT_EQ(FindStandardSize("envelopes"), nullptr);
}

TEST(UnitWords, FirstMatchingWordThenCategory)
{
    struct Case {
        const char* text;
        int category;
        SizeUnit unit;
    } cases[] = {
        {"", UC_PIXEL, SU_PIXELS},
        {"px", UC_PIXEL, SU_PIXELS},
        {"pixels", UC_PIXEL, SU_PIXELS},      // longer than "pixel": no word matches
        {"inches", UC_PRINT, SU_INCH},        // no word: pixels, made inch for print
        {"%", UC_PIXEL, SU_PERCENT},
        {"%", UC_PRINT, SU_PRINT_PERCENT},
        {"%", UC_PIXEL_AND_PRINT, SU_PRINT_PERCENT},
        {"%", UC_NONE, SU_PERCENT},
        {"pr%", UC_PIXEL, SU_PRINT_PERCENT},
        {"mm", UC_PIXEL, SU_MM},
        {"milli", UC_PRINT, SU_MM},
        {"c", UC_PRINT, SU_CM},
        {"in", UC_PRINT, SU_INCH},
        {"p", UC_PRINT, SU_INCH},             // "pixel" first, then print's inch
        {"pi", UC_PIXEL, SU_PIXELS},
        {"pic", UC_PIXEL, SU_PICA},
        {"po", UC_PIXEL, SU_POINT},
        {"dpi", UC_RESOLUTION, SU_DPI},
        {"dpcm", UC_RESOLUTION, SU_DPCM},
        {"dots", UC_PIXEL, SU_DPI},
        {"inches", UC_RESOLUTION, SU_DPI},
        {"mm", UC_RESOLUTION, SU_DPI},
        {"dpi", UC_PRINT, SU_DPI},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that ParseUnitName sets the unit in every case, including those
        // where no word matches.
        SizeUnit unit = -1;
        // Text is matched as a prefix of a unit word. With no match, the category picks the unit:
        // pixels for UC_PIXEL, inch for print, dpi for resolution. "%" becomes the print percent
        // whenever the category includes print.
        ParseUnitName(c.text, unit, c.category);
        EXPECT_EQ(unit, c.unit) << '"' << c.text << "\" category " << c.category;
    }
}

TEST_F(StandardSizes, SizeValues)
{
    struct Case {
        const char* text;
        int category;
        int flags;
        int result;
        double value;
        SizeUnit unit;
    } cases[] = {
        {"10.5 cm", UC_PRINT, 0, 0, 10.5, SU_CM},
        {"50%", UC_PIXEL, 0, 0, 50, SU_PERCENT},
        {"50%", UC_PRINT, 0, 0, 50, SU_PRINT_PERCENT},
        {"50 %", UC_PIXEL_AND_PRINT, 0, 0, 50, SU_PRINT_PERCENT},
        {"800", UC_PIXEL, 0, 0, 800, SU_PIXELS},
        {"800px", UC_PIXEL, 0, 0, 800, SU_PIXELS},
        {"  1200  ", UC_PIXEL, 0, 0, 1200, SU_PIXELS},
        {"5 INCH", UC_PIXEL, 0, 0, 5, SU_INCH},
        {"300 dpi", UC_RESOLUTION, 0, 0, 300, SU_DPI},
        {"300 inches", UC_RESOLUTION, 0, 0, 300, SU_DPI},
        {"A4", UC_PRINT, DT_ACCEPT_STANDARD_SIZE, 0, 210, SU_MM},
        {"us let", UC_PRINT, DT_ACCEPT_STANDARD_SIZE, 0, 8.5, SU_INCH},
        {"0", UC_PIXEL, 0, kNoDimensionValue, 0, -1},
        {"0", UC_PIXEL, DT_ACCEPT_ZERO, 0, 0, SU_PIXELS},
        {"0 mm", UC_PRINT, DT_ACCEPT_ZERO, kNoDimensionValue, 0, -1},
        {"-3", UC_PIXEL, DT_ACCEPT_ZERO, kNoDimensionValue, 0, -1},
        {"-3 mm", UC_PRINT, 0, kNoDimensionValue, 0, -1},
        {"A4", UC_PRINT, 0, 0, 4, SU_INCH},   // no names: "a" is no unit word
        {"", UC_PIXEL, DT_ACCEPT_ZERO, kNoDimensionValue, 0, -1},
        {"cm", UC_PRINT, 0, kNoDimensionValue, 0, -1},
        {"nan", UC_PIXEL, 0, kNoDimensionValue, 0, -1},
        {"nan mm", UC_PRINT, 0, kNoDimensionValue, 0, -1},
        {"inf", UC_PIXEL, DT_ACCEPT_STANDARD_SIZE, kNoDimensionValue, 0, -1},
    };
    // ParseSizeValue returns 0 on success and kNoDimensionValue otherwise. It trims spaces and
    // reads unit words in any case. Zero passes only with DT_ACCEPT_ZERO, and "0 mm" fails even
    // then. Negative, nan, inf and a bare unit are refused. Names from the table are read only
    // with DT_ACCEPT_STANDARD_SIZE, giving their width and unit; without the flag "A4" parses as 4
    // in print's fallback unit, inch.
    for (const Case& c : cases) {
        double value = -1;
        SizeUnit unit = -1;
        EXPECT_EQ(ParseSizeValue(c.text, value, unit, c.category, c.flags), c.result) << c.text;
        // Value and unit are compared only for successful parses; the 0 and -1 in the failure rows
        // are never checked.
        if (c.result != 0)
            continue;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST(DimensionText, EmptyTextSetsZero)
{
    double value = 5;
    wxString unit;
    // Empty text fails even with DT_ACCEPT_ZERO, yet still sets value from 5 to 0.
    EXPECT_FALSE(ParseDimensionText("", value, unit, DT_ACCEPT_ZERO));
    EXPECT_EQ(value, 0);
}

TEST(DimensionText, CommaInGermanLocale)
{
    GermanNumbers german;
    // The test fails rather than skips when the German locale is missing, so a machine without it
    // cannot pass silently.
    if (!german.Active())
        FAIL() << "no German locale available" << " (scripts/install-deps.sh --tests and the build provide it)";
    double value = 0;
    SizeUnit unit = -1;
    // Under German number formatting the comma is the decimal separator: "10,5cm" reads as 10.5
    // cm.
    EXPECT_EQ(ParseSizeValue("10,5cm", value, unit, UC_PRINT, 0), 0);
    EXPECT_DOUBLE_EQ(value, 10.5);
    EXPECT_EQ(unit, SU_CM);
}

TEST(ResolutionText, PercentBecomesPercentOfResolution)
{
    double value = 0;
    SizeUnit unit = -1;
    // "%" and "pr%" both become the percent-of-resolution unit here, and text without a number
    // fails.
    EXPECT_EQ(ParseResolutionValue("50%", value, unit, UC_NONE, 0), 0);
    EXPECT_EQ(unit, SU_RES_PERCENT);
    EXPECT_EQ(ParseResolutionValue("50 pr%", value, unit, UC_NONE, 0), 0);
    EXPECT_EQ(unit, SU_RES_PERCENT);
    EXPECT_EQ(ParseResolutionValue("118 dpcm", value, unit, UC_NONE, 0), 0);
    EXPECT_EQ(unit, SU_DPCM);
    EXPECT_EQ(ParseResolutionValue("abc", value, unit, UC_NONE, 0), kNoDimensionValue);
}

} // namespace
