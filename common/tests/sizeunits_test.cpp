/*
 * Tests the unit helpers: unit categories and kinds, which units a unit mode holds, choice-list
 * indexes and default units, the global size unit mode, field helpers, length and resolution
 * conversions, percentages and fitting a size into a box. It also tests number text: FormatNumberC
 * always writes a point, FormatNumber uses the current locale's separator, and ParseNumber reads
 * the C form and then the locale form. The locale tests switch to German numbers through
 * GermanNumbers and fail when that locale is not available. The size unit mode is global, so the
 * test that changes it sets it back to 3.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "basalt/sizeunits.h"
#include "support/germanlocale.h"

namespace {

TEST(SizeUnits, CategoriesAndKinds)
{
    const int categories[] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 4};
    for (SizeUnit unit = 0; unit <= SU_NONE; ++unit)
        EXPECT_EQ(GetUnitCategory(unit), categories[unit]) << "unit " << unit;
    EXPECT_EQ(GetUnitCategory(-1), UC_NONE);
    EXPECT_EQ(GetUnitCategory(12), UC_NONE);

    // The loop runs past both ends: values outside the valid range count as absolute, and never as
    // percent, resolution or valid units.
    for (SizeUnit unit = -2; unit <= 13; ++unit) {
        const bool percent = unit == 0 || unit == 2 || unit == 10;
        EXPECT_EQ(IsPercentUnit(unit), percent) << unit;
        EXPECT_EQ(IsAbsoluteUnit(unit), !percent) << unit;
        EXPECT_EQ(IsValidUnit(unit), unit >= 0 && unit <= 10) << unit;
        EXPECT_EQ(IsResolutionUnit(unit), unit >= 8 && unit <= 10) << unit;
    }
}

TEST(SizeUnits, ModesAndChoiceIndexes)
{
    EXPECT_TRUE(IsUnitInMode(SU_POINT, UC_PIXEL_AND_PRINT));
    EXPECT_FALSE(IsUnitInMode(SU_DPI, UC_PIXEL_AND_PRINT));
    EXPECT_TRUE(IsUnitInMode(SU_PIXELS, UC_PIXEL));
    EXPECT_FALSE(IsUnitInMode(SU_INCH, UC_PIXEL));
    EXPECT_TRUE(IsUnitInMode(SU_DPCM, UC_RESOLUTION));

    EXPECT_EQ(GetUnitChoiceIndex(SU_PIXELS, true), 0);
    EXPECT_EQ(GetUnitChoiceIndex(SU_PIXELS, false), 1);
    EXPECT_EQ(GetUnitChoiceIndex(SU_MM, true), 2);
    EXPECT_EQ(GetUnitChoiceIndex(SU_DPI, false), 5);
    EXPECT_EQ(GetUnitChoiceIndex(SU_NONE, true), 6);

    EXPECT_EQ(GetDefaultSizeUnit(0), SU_PIXELS);
    EXPECT_EQ(GetDefaultSizeUnit(1), SU_INCH);
    EXPECT_EQ(GetDefaultSizeUnit(2), SU_DPI);
    EXPECT_EQ(GetDefaultSizeUnit(3), SU_PRINT_PERCENT);
    // A number outside the known choices falls back to pixels.
    EXPECT_EQ(GetDefaultSizeUnit(9), SU_PIXELS);

    EXPECT_EQ(GetSizeUnitMode(), 3);
    // An unknown mode is ignored and the mode stays 3; the last step restores 3 because the mode
    // is global and later tests read it.
    SetSizeUnitMode(4);
    EXPECT_EQ(GetSizeUnitMode(), 3);
    SetSizeUnitMode(1);
    EXPECT_EQ(GetSizeUnitMode(), 1);
    SetSizeUnitMode(3);
}

TEST(SizeUnits, Fields)
{
    const int categories[] = {0, 0, 1, 1, 2, 2, 0};
    // Index 6 lies past the six fields; it is checked as category 0, not a size field, and a width
    // field by its evenness.
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(GetFieldCategory(i), categories[i]) << i;
        EXPECT_EQ(IsSizeField(i), i < 4) << i;
        EXPECT_EQ(IsWidthField(i), i % 2 == 0) << i;
    }
    // Pairing works in both directions within a pair: resolution x with y, height with width.
    // SwapPixelPrintField exchanges pixel and print fields and leaves each resolution field as it
    // is.
    EXPECT_EQ(GetPairedField(4), 5);
    EXPECT_EQ(GetPairedField(1), 0);
    const int swapped[] = {2, 3, 0, 1, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SwapPixelPrintField(i), swapped[i]);
}

TEST(SizeUnits, LengthsPerInch)
{
    struct Case {
        SizeUnit unit;
        double perInch;
    } cases[] = {{SU_INCH, 1}, {SU_MM, 25.4}, {SU_CM, 2.54}, {SU_PICA, 6}, {SU_POINT, 72}};
    // Each unit is checked three ways against its count per inch: that count converts to one inch,
    // one inch converts to that count, and 300 pixels at 300 dpi, one inch, gives that count.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(UnitToInches(c.unit, c.perInch), 1.0) << c.unit;
        EXPECT_DOUBLE_EQ(ConvertPrintLength(SU_INCH, c.unit, 1.0), c.perInch) << c.unit;
        EXPECT_DOUBLE_EQ(PixelsToPrintLength(c.unit, 300, 300), c.perInch) << c.unit;
    }
    // Units without a length convert to nothing.
    for (SizeUnit unit : {0, 1, 2, 8, 11, 42})
        EXPECT_EQ(UnitToInches(unit, 10.0), 0.0) << unit;

    // The optional last argument receives the length in inches.
    double inches = 0;
    EXPECT_DOUBLE_EQ(ConvertPrintLength(SU_MM, SU_INCH, 25.4, &inches), 1.0);
    EXPECT_DOUBLE_EQ(inches, 1.0);
    // 2.54 cm is one inch, which is 72 points.
    EXPECT_DOUBLE_EQ(ConvertPrintLength(SU_CM, SU_POINT, 2.54), 72.0);
    EXPECT_DOUBLE_EQ(PixelsToPrintLength(SU_CM, 300, 300, &inches), 2.54);
    EXPECT_DOUBLE_EQ(inches, 1.0);
}

TEST(SizeUnits, Resolutions)
{
    // 254 dpi divided by 2.54 cm per inch is 100 dpcm.
    EXPECT_DOUBLE_EQ(ConvertResolution(SU_DPI, SU_DPCM, 254), 100);
    EXPECT_DOUBLE_EQ(ConvertResolution(SU_DPCM, SU_DPI, 100), 254);
    EXPECT_DOUBLE_EQ(ConvertResolution(SU_DPI, SU_DPI, 300), 300);
    // An unknown source unit counts as dpi.
    EXPECT_DOUBLE_EQ(ConvertResolution(SU_MM, SU_DPCM, 254), 100);
    EXPECT_DOUBLE_EQ(ConvertResolution(SU_MM, SU_DPI, 300), 300);
    // The size panel's name for the same conversion, round trip included.
    EXPECT_DOUBLE_EQ(ConvertResolutionUnit(SU_DPI, SU_DPCM, 254), 100);
    EXPECT_DOUBLE_EQ(ConvertResolutionUnit(SU_DPCM, SU_DPI, ConvertResolutionUnit(SU_DPI, SU_DPCM, 300)), 300);
}

TEST(SizeUnits, Percentages)
{
    // 100 is 25 % of 400, and 25 % of 400 is 100.
    EXPECT_DOUBLE_EQ(ToPercent(400, 100), 25);
    EXPECT_DOUBLE_EQ(FromPercent(400, 25), 100);
}

TEST(SizeUnits, FitSize)
{
    double w = 4000, h = 3000;
    // Scaled to fit the box keeping proportions: 4000 x 3000 times 1000 / 4000 gives 1000 x 750.
    FitSizeInto(w, h, false, 1000, 1000);
    EXPECT_DOUBLE_EQ(w, 1000);
    EXPECT_DOUBLE_EQ(h, 750);

    w = 3000, h = 4000;
    FitSizeInto(w, h, false, 1000, 1000);
    EXPECT_DOUBLE_EQ(w, 750);
    EXPECT_DOUBLE_EQ(h, 1000);

    w = 800, h = 600;
    // With the flag true, a size already inside the box stays as it is; with false it is enlarged
    // to fill the box.
    FitSizeInto(w, h, true, 1000, 1000);
    EXPECT_DOUBLE_EQ(w, 800);
    EXPECT_DOUBLE_EQ(h, 600);
    FitSizeInto(w, h, false, 1000, 1000);
    EXPECT_DOUBLE_EQ(w, 1000);
    EXPECT_DOUBLE_EQ(h, 750);

    int iw = 3, ih = 2;
    // The integer form rounds: 2 * 10 / 3 is 6.67, which gives 7.
    FitSizeIntoInt(iw, ih, false, 10, 10);
    EXPECT_EQ(iw, 10);
    EXPECT_EQ(ih, 7);
    iw = 4000, ih = 3000;
    FitSizeIntoInt(iw, ih, true, 1000, 1000);
    EXPECT_EQ(iw, 1000);
    EXPECT_EQ(ih, 750);
}

TEST(SizeUnits, FitEmptySizeGivesNoGarbage)
{
    // A zero source side must not turn a NaN into an int.
    int w = 0, h = 0;
    FitSizeIntoInt(w, h, false, 100, 100);
    // The width takes the box side and the height stays 0.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 0);
}

TEST(SizeUnits, UnitNames)
{
    // The short form gives the unit's symbol and the long form a phrase; SU_NONE and invalid units
    // give empty text.
    EXPECT_EQ(GetUnitName(SU_DPI, true), "dpi");
    EXPECT_EQ(GetUnitName(SU_DPI, false), "pixels/inch");
    EXPECT_EQ(GetUnitName(SU_PERCENT, true), "%");
    EXPECT_EQ(GetUnitName(SU_RES_PERCENT, false), "percent");
    EXPECT_EQ(GetUnitName(SU_DPCM, false), "pixels/cm");
    EXPECT_EQ(GetUnitName(SU_NONE, true), "");
    EXPECT_EQ(GetUnitName(SU_NONE, false), "");
    EXPECT_EQ(GetUnitName(-5, false), "");
}

TEST(NumberText, CForm)
{
    struct Case {
        int minInt, minDec, maxDec;
        double value;
        const char* text;
    } cases[] = {
        {0, 0, 3, 2.50, "2.5"},
        {0, 0, 3, 3, "3"},
        {0, 0, 3, -0.0000001, "0"},
        {0, 2, 3, -0.0004, "0.00"},   // prints as zero: no minus sign
        {2, 0, 0, -0.4, "00"},
        {2, 1, 2, 7, "07.0"},
        {0, 0, 4, 1.234567, "1.2346"},
        {0, 0, 4, 10.25, "10.25"},
        {0, 0, 0, 1200, "1200"},
        {0, 0, 1, 0.25, "0.3"},     // the nudge rounds the tie up
        {0, 0, 1, -0.25, "-0.3"},
        {3, 0, 2, -4.5, "-004.5"},
        {0, 2, 4, 1, "1.00"},
        {0, 0, 4, 0, "0"},
        {0, 0, -3, 2.6, "3"},       // no decimals asked for
    };
    // minInt pads the integer part with zeros after any sign, minDec keeps trailing zeros, maxDec
    // caps the decimals, and a value that rounds to zero prints without a minus sign.
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberC(c.minInt, c.minDec, c.maxDec, c.value), c.text) << c.text;
}

TEST(NumberText, HugeValuesAndPaddingNeverOverflow)
{
    // No exponent form is used: 1e300 prints as 301 digits, and a minus sign adds one more.
    const wxString big = FormatNumberC(0, 0, 4, 1e300);
    EXPECT_EQ(big.length(), 301u);
    EXPECT_TRUE(big.StartsWith("1000000000"));
    EXPECT_EQ(FormatNumber(0, 0, 4, -1e300).length(), 302u);
    EXPECT_EQ(FormatNumberC(400, 0, 0, 5).length(), 400u);
    // The nudge away from zero shows at 300 decimals.
    EXPECT_TRUE(FormatNumberC(0, 0, 300, 0.5).StartsWith("0.500000000000999"));
    // "0." followed by 300 decimals.
    EXPECT_EQ(FormatNumberC(0, 300, 300, 0.5).length(), 302u);
    // The largest double prints as all of its 309 integer digits.
    EXPECT_EQ(FormatNumber(0, 0, 4, std::numeric_limits<double>::max()).length(), 309u);
}

TEST(NumberText, LocaleFormUsesTheLocalesSeparator)
{
    EXPECT_EQ(FormatNumber(0, 1, 1, 1.5), "1.5");
    GermanNumbers german;
    if (!german.Active())
        FAIL() << "no German locale available" << " (scripts/install-deps.sh --tests and the build provide it)";
    // The German form uses a comma, while FormatNumberC keeps the point.
    EXPECT_EQ(FormatNumber(0, 1, 1, 1.5), "1,5");
    EXPECT_EQ(FormatNumber(3, 0, 3, 2.25), "002,25");
    EXPECT_EQ(FormatNumber(0, 0, 3, 3), "3");
    EXPECT_EQ(FormatNumberC(0, 1, 1, 1.5), "1.5");
}

TEST(ParseNumberText, ReadsCFormThenLocaleForm)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2.5", true, 2.5}, {"300", true, 300}, {"-3", true, -3},
        {"1e2", true, 100}, {"", false, 0},
        {"abc", false, 0},  {"2.5cm", false, 0}, {"10,5", false, 0},
    };
    for (const Case& c : cases) {
        // -99 marks an untouched value: a failed read must leave it as it was.
        double value = -99;
        EXPECT_EQ(ParseNumber(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -99) << c.text;
    }

    GermanNumbers german;
    if (!german.Active())
        FAIL() << "no German locale available" << " (scripts/install-deps.sh --tests and the build provide it)";
    double value = 0;
    // With German numbers the comma form reads too, and the C form still does.
    EXPECT_TRUE(ParseNumber("10,5", value));
    EXPECT_DOUBLE_EQ(value, 10.5);
    EXPECT_TRUE(ParseNumber("2.5", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST(ParseNumberText, RefusesNanAndInfinity)
{
    // NaN, infinities and values beyond the double range are all refused, and the value stays at
    // 42.
    for (const char* text : {"nan", "NAN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e400",
                             "nan(0x1)"}) {
        double value = 42;
        EXPECT_FALSE(ParseNumber(text, value)) << text;
        EXPECT_EQ(value, 42) << text;
    }
}

} // namespace
