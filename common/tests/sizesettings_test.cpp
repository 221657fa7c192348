/*
 * Tests txSizeSettings, the record of a value and a unit per size field plus a size mode, where -1
 * and SU_NONE mean not given. The tests cover the cleared start, the setters, the queries for the
 * first given size or resolution, CopyTo, and writing the record as command-line text and reading
 * it back. SharedUnitSettings overrides some setters to count calls, showing that the unit setters
 * and the command-line reader go through the virtual setters. A syntax error in the text leaves
 * the record as it was, while a bad value returns the error code of the first bad option.
 */
#include <gtest/gtest.h>

#include "common/dimensiontext.h"
#include "common/sizesettings.h"
#include "common/standardsizes.h"

#include <wx/cmdline.h>

namespace {

// A job shares one unit between both pixel sides; the record's setters must
// all go through the virtual operations so that such overrides apply.
class SharedUnitSettings : public txSizeSettings {
public:
    // Either pixel unit setter sets both sides, so the two pixel sides share one unit, and each
    // call counts once.
    void SetWidthUnit(SizeUnit unit) override
    {
        txSizeSettings::SetWidthUnit(unit);
        txSizeSettings::SetHeightUnit(unit);
        ++m_unitCalls;
    }
    void SetHeightUnit(SizeUnit unit) override
    {
        txSizeSettings::SetWidthUnit(unit);
        txSizeSettings::SetHeightUnit(unit);
        ++m_unitCalls;
    }
    void SetPrintWidth(SizeUnit unit, double value) override
    {
        txSizeSettings::SetPrintWidth(unit, value);
        ++m_printCalls;
    }
    void SetSizeMode(int mode) override
    {
        txSizeSettings::SetSizeMode(mode);
        ++m_modeCalls;
    }
    // Call counters for the tests; m_unitCalls counts calls to either pixel unit setter.
    int m_unitCalls = 0;
    int m_printCalls = 0;
    int m_modeCalls = 0;
};

TEST(SizeSettings, StartsCleared)
{
    txSizeSettings s;
    for (int i = 0; i < SF_COUNT; ++i) {
        EXPECT_EQ(s.GetValueAt(i), -1);
        EXPECT_EQ(s.GetUnitAt(i), SU_NONE);
    }
    EXPECT_FALSE(s.HasWidth());
    EXPECT_FALSE(s.HasHeight());
    EXPECT_EQ(s.GetSizeUnit(), SU_NONE);
    EXPECT_EQ(s.GetResolutionUnit(), SU_NONE);
    EXPECT_FALSE(s.HasWidthUnit());
    EXPECT_EQ(s.ToCommandLine(), "");
}

TEST(SizeSettings, SettersKeepUnitForNone)
{
    txSizeSettings s;
    s.SetWidth(SU_PIXELS, 800);
    // SU_NONE updates the value but keeps the earlier unit.
    s.SetWidth(SU_NONE, 900);
    EXPECT_EQ(s.GetValueAt(SF_WIDTH), 900);
    EXPECT_EQ(s.GetWidthUnit(), SU_PIXELS);
    s.SetPrintHeight(SU_CM, 12);
    // SetPrintUnits sets both print units, even that of the print width, which has no value.
    s.SetPrintUnits(SU_MM);
    EXPECT_EQ(s.GetPrintWidthUnit(), SU_MM);
    EXPECT_EQ(s.GetPrintHeightUnit(), SU_MM);
}

TEST(SizeSettings, FirstGivenValues)
{
    txSizeSettings s;
    s.SetPrintWidth(SU_INCH, 5);
    s.SetHeight(SU_PERCENT, 50);
    double value = 0;
    // A print width counts as a width: 5 inches is found while no pixel width is given.
    EXPECT_TRUE(s.HasWidth(&value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(s.HasHeight(&value));
    EXPECT_EQ(value, 50);
    EXPECT_EQ(s.GetSizeUnit(&value), SU_PERCENT);   // index 1 comes before 2
    EXPECT_EQ(value, 50);
    // Once a pixel width is given, HasWidth reports it, 640 rather than the print width 5.
    s.SetWidth(SU_PIXELS, 640);
    EXPECT_TRUE(s.HasWidth(&value));
    EXPECT_EQ(value, 640);

    s.SetValueAt(SF_RES_Y, SU_DPCM, 118);
    EXPECT_EQ(s.GetResolutionUnit(&value), SU_DPCM);
    EXPECT_EQ(value, 118);
    // A value given with no valid unit does not count.
    s.SetValueAt(SF_RES_X, SU_NONE, 300);
    EXPECT_EQ(s.GetResolutionUnit(&value), SU_DPCM);
}

TEST(SizeSettings, CopyToTakesOnlyGivenValues)
{
    txSizeSettings from;
    from.SetWidth(SU_PIXELS, 1024);
    from.SetUnitAt(SF_HEIGHT, SU_PERCENT);   // a unit without a value
    from.SetSizeMode(SM_WIDTH_LEADS);

    txSizeSettings to;
    to.SetHeight(SU_PIXELS, 77);
    to.SetPrintWidth(SU_CM, 3);
    // CopyTo replaces the target's fields: its 77-pixel height and 3 cm print width are gone
    // afterwards, the unit given without a value is not carried, and the mode is copied.
    from.CopyTo(&to);
    EXPECT_EQ(to.GetValueAt(SF_WIDTH), 1024);
    EXPECT_EQ(to.GetWidthUnit(), SU_PIXELS);
    EXPECT_EQ(to.GetValueAt(SF_HEIGHT), -1);
    EXPECT_EQ(to.GetHeightUnit(), SU_NONE);
    EXPECT_EQ(to.GetValueAt(SF_PRINT_WIDTH), -1);
    EXPECT_EQ(to.GetSizeMode(), SM_WIDTH_LEADS);
    // A null target is accepted; the test only needs the call to return.
    from.CopyTo(nullptr);
}

TEST(SizeSettings, PixelUnitsGoThroughOverrides)
{
    SharedUnitSettings s;
    s.SetPixelUnits(SU_PERCENT);
    // SetPixelUnits calls the width and the height unit setter once each.
    EXPECT_EQ(s.m_unitCalls, 2);
    EXPECT_EQ(s.GetWidthUnit(), SU_PERCENT);
    EXPECT_EQ(s.GetHeightUnit(), SU_PERCENT);
}

TEST(SizeSettings, WritesCommandLine)
{
    struct Case {
        int index;
        SizeUnit unit;
        double value;
        const char* text;
    } cases[] = {
        {SF_WIDTH, SU_PIXELS, 1200, "-w 1200pixels "},
        {SF_WIDTH, SU_PIXELS, 1199.6, "-w 1200pixels "},
        {SF_HEIGHT, SU_PERCENT, 50, "-h 50% "},
        {SF_PRINT_WIDTH, SU_INCH, 10.25, "-printw 10.25inch "},
        {SF_PRINT_WIDTH, SU_CM, 1.234567, "-printw 1.2346cm "},
        {SF_PRINT_HEIGHT, SU_POINT, 72, "-printh 72point "},
        {SF_PRINT_HEIGHT, SU_PRINT_PERCENT, 12.5, "-printh 12.5% "},
        {SF_WIDTH, SU_NONE, 640, "-w 640 "},
        {SF_WIDTH, SU_PIXELS, 0, "-w 0pixels "},
    };
    // Pixel values are rounded to whole numbers (1199.6 writes 1200), print lengths keep up to
    // four decimals (1.234567 writes 1.2346), SU_NONE writes the bare number, and each option ends
    // with a space.
    for (const Case& c : cases) {
        txSizeSettings s;
        s.SetValueAt(c.index, c.unit, c.value);
        EXPECT_EQ(s.ToCommandLine(), c.text);
    }

    txSizeSettings s;
    s.SetWidth(SU_PIXELS, 1200);
    s.SetHeight(SU_PERCENT, 50);
    s.SetValueAt(SF_RES_X, SU_DPI, 300);
    s.SetValueAt(SF_RES_Y, SU_DPI, 300);
    // Options follow field order, and each resolution field writes its own -res.
    EXPECT_EQ(s.ToCommandLine(), "-w 1200pixels -h 50% -res 300dpi -res 300dpi ");
}

struct ReadCase {
    const char* text;
    int mode;
    // One expected mode, and five expected values and units; res stands for both resolution
    // fields.
    double width, height, printWidth, printHeight, res;
    SizeUnit widthUnit, heightUnit, printWidthUnit, printHeightUnit, resUnit;
};

TEST(SizeSettings, ReadsCommandLine)
{
    const double no = -1;
    const SizeUnit n = SU_NONE;
    // A length unit on -w or -h makes a print size ("-w 5inch" is a 5-inch print width), a bare
    // -printw value is in inches, a bare -w is in pixels, and "A4" reads as its 210 mm width when
    // standard sizes are accepted.
    const ReadCase cases[] = {
        {"-w 50%", 2, 50, no, no, no, no, SU_PERCENT, n, n, n, n},
        {"-w 800 -h 600", 0, 800, 600, no, no, no, SU_PIXELS, SU_PIXELS, n, n, n},
        {"-h 600", 3, no, 600, no, no, no, n, SU_PIXELS, n, n, n},
        {"-printw 20cm", 2, no, no, 20, no, no, n, n, SU_CM, n, n},
        {"-w 5inch", 2, no, no, 5, no, no, n, n, SU_INCH, n, n},
        {"-h \"10 cm\"", 3, no, no, no, 10, no, n, n, n, SU_CM, n},
        {"-printh 50%", 3, no, no, no, 50, no, n, n, n, SU_PRINT_PERCENT, n},
        {"-printw 7", 2, no, no, 7, no, no, n, n, SU_INCH, n, n},
        {"-res 150%", 0, no, no, no, no, 150, n, n, n, n, SU_RES_PERCENT},
        {"-res 118dpcm -w 10", 2, 10, no, no, no, 118, SU_PIXELS, n, n, n, SU_DPCM},
        // A bare resolution keeps the pixel unit, which conversions read as dpi.
        {"--width=640 --resolution=72", 2, 640, no, no, no, 72, SU_PIXELS, n, n, n, SU_PIXELS},
        {"-printw A4", 2, no, no, 210, no, no, n, n, SU_MM, n, n},
        {"-w 1200pixels -h 50% -res 300dpi -res 300dpi", 0, 1200, 50, no, no, 300, SU_PIXELS,
         SU_PERCENT, n, n, SU_DPI},
    };
    LoadStandardSizes();
    for (const ReadCase& c : cases) {
        txSizeSettings s;
        // SM_UNSET goes first, so the mode checked is the one the text sets.
        s.SetSizeMode(SM_UNSET);
        s.ParseCommandLineText(c.text, DT_ACCEPT_STANDARD_SIZE);
        EXPECT_EQ(s.GetSizeMode(), c.mode) << c.text;
        // The single -res value is expected in both resolution fields.
        const double values[] = {c.width, c.height, c.printWidth, c.printHeight, c.res, c.res};
        const SizeUnit units[] = {c.widthUnit, c.heightUnit, c.printWidthUnit,
                                  c.printHeightUnit, c.resUnit, c.resUnit};
        for (int i = 0; i < SF_COUNT; ++i) {
            EXPECT_DOUBLE_EQ(s.GetValueAt(i), values[i]) << c.text << " field " << i;
            EXPECT_EQ(s.GetUnitAt(i), units[i]) << c.text << " field " << i;
        }
    }
    ClearStandardSizes();
}

TEST(SizeSettings, WrittenTextReadsBack)
{
    txSizeSettings s;
    s.SetWidth(SU_PERCENT, 33.3333);
    s.SetPrintHeight(SU_MM, 297);
    s.SetValueAt(SF_RES_X, SU_DPCM, 118.1102);
    s.SetValueAt(SF_RES_Y, SU_DPCM, 118.1102);
    txSizeSettings back;
    // Read with flags 0, without standard sizes; four decimals are enough for 33.3333 and 118.1102
    // to read back equal.
    back.ParseCommandLineText(s.ToCommandLine(), 0);
    for (int i = 0; i < SF_COUNT; ++i) {
        EXPECT_DOUBLE_EQ(back.GetValueAt(i), s.GetValueAt(i)) << i;
        EXPECT_EQ(back.GetUnitAt(i), s.GetUnitAt(i)) << i;
    }
}

TEST(SizeSettings, ErrorsReportTheFirstBadOption)
{
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"-w abc", SIZE_ERR_WIDTH_VALUE},
        {"-w 0", SIZE_ERR_WIDTH_VALUE},
        {"-w nan", SIZE_ERR_WIDTH_VALUE},
        {"-w 10 -h -5", SIZE_ERR_HEIGHT_VALUE},
        {"-printw x", SIZE_ERR_PRINT_WIDTH},
        {"-printh inf", SIZE_ERR_PRINT_HEIGHT},
        {"-res dpi", SIZE_ERR_RESOLUTION},
        {"-w 10 -res 0", SIZE_ERR_RESOLUTION},
    };
    // wxCmdLineParser must accept the syntax first (Parse returns 0); only then does
    // ParseCommandLine check the values, refusing zero, negative, non-numeric, nan and inf values
    // with the code of the first bad option.
    for (const Case& c : cases) {
        wxCmdLineParser parser;
        txSizeSettings::AddCommandLineOptions(parser);
        parser.SetCmdLine(c.text);
        ASSERT_EQ(parser.Parse(false), 0) << c.text;
        txSizeSettings s;
        EXPECT_EQ(s.ParseCommandLine(parser, 0), c.code) << c.text;
    }

    // Earlier options stay applied.
    txSizeSettings s;
    // The width read before the bad height is kept, and the height stays unset.
    s.ParseCommandLineText("-w 10 -h -5", 0);
    EXPECT_EQ(s.GetValueAt(SF_WIDTH), 10);
    EXPECT_EQ(s.GetValueAt(SF_HEIGHT), -1);
}

TEST(SizeSettings, RejectedTextChangesNothing)
{
    txSizeSettings s;
    s.SetWidth(SU_PIXELS, 99);
    s.SetSizeMode(SM_FIT_IN_BOX);
    // Each text fails the parser's syntax check (an unknown option, a missing value, a stray
    // parameter, an unknown long option), and none of them changes the width 99 or the
    // SM_FIT_IN_BOX mode.
    for (const char* text : {"-x 5", "-w", "-w 10 stray", "--bogus=1"}) {
        s.ParseCommandLineText(text, 0);
        EXPECT_EQ(s.GetValueAt(SF_WIDTH), 99) << text;
        EXPECT_EQ(s.GetSizeMode(), SM_FIT_IN_BOX) << text;
    }
}

TEST(SizeSettings, ReaderUsesVirtualSetters)
{
    SharedUnitSettings s;
    // Reading one print width calls SetPrintWidth once and sets the mode once, both through the
    // overrides.
    s.ParseCommandLineText("-printw 20cm", 0);
    EXPECT_EQ(s.m_printCalls, 1);
    EXPECT_EQ(s.m_modeCalls, 1);
}

} // namespace
