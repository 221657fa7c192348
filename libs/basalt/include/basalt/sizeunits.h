#pragma once
// Size and resolution units: unit codes and their categories, the one place
// where print lengths and resolutions are converted, the application-wide
// size-unit mode, and the two number texts (fixed "." form for stored and
// command-line text, locale form for display).

#include <cstdint>

#include <wx/string.h>

using SizeUnit = int32_t;

enum : SizeUnit {
    SU_PERCENT = 0,         // percent of the pixel size
    SU_PIXELS = 1,
    SU_PRINT_PERCENT = 2,   // percent of the print size
    SU_INCH = 3,
    SU_MM = 4,
    SU_CM = 5,
    SU_PICA = 6,
    SU_POINT = 7,
    SU_DPI = 8,             // pixels per inch
    SU_DPCM = 9,            // pixels per centimetre
    SU_RES_PERCENT = 10,    // percent of the resolution
    SU_NONE = 11            // keep the current unit
};

// Unit categories; UC_PIXEL_AND_PRINT is asked for, never returned.
enum : int {
    UC_PIXEL = 0,
    UC_PRINT = 1,
    UC_RESOLUTION = 2,
    UC_PIXEL_AND_PRINT = 3,
    UC_NONE = 4
};

// Size fields by index; even indexes are the horizontal member of a pair.
enum : int {
    SF_WIDTH = 0,
    SF_HEIGHT = 1,
    SF_PRINT_WIDTH = 2,
    SF_PRINT_HEIGHT = 3,
    SF_RES_X = 4,
    SF_RES_Y = 5,
    SF_COUNT = 6
};

int GetUnitCategory(SizeUnit unit);
bool IsValidUnit(SizeUnit unit);
bool IsPercentUnit(SizeUnit unit);
bool IsAbsoluteUnit(SizeUnit unit);
bool IsResolutionUnit(SizeUnit unit);
bool IsUnitInMode(SizeUnit unit, int category);
int GetUnitChoiceIndex(SizeUnit unit, bool flag);

SizeUnit GetDefaultSizeUnit(int category);
SizeUnit GetDefaultPixelUnit();
SizeUnit GetDefaultPrintUnit();
SizeUnit GetDefaultResolutionUnit();

// 0 pixels only, 1 print only, 3 pixels and print.
int GetSizeUnitMode();
void SetSizeUnitMode(int mode);

bool IsSizeField(int index);
int GetFieldCategory(int index);
bool IsWidthField(int index);
int GetPairedField(int index);
int SwapPixelPrintField(int index);

double ToPercent(double reference, double value);
double FromPercent(double reference, double percent);

double UnitToInches(SizeUnit unit, double length);
// Both return the length in the target unit and, when asked, the inches.
double ConvertPrintLength(SizeUnit from, SizeUnit to, double length, double* inches = nullptr);
double PixelsToPrintLength(SizeUnit unit, double pixels, double pixelsPerInch,
                           double* inches = nullptr);
double ConvertResolution(SizeUnit from, SizeUnit to, double value);
// The name the size panel uses for the same conversion.
inline double ConvertResolutionUnit(SizeUnit from, SizeUnit to, double value)
{
    return ConvertResolution(from, to, value);
}

void FitSizeInto(double& width, double& height, bool shrinkOnly, double maxWidth,
                 double maxHeight);
void FitSizeIntoInt(int& width, int& height, bool shrinkOnly, int maxWidth, int maxHeight);

// The short name is never translated; the long one always is.
wxString GetUnitName(SizeUnit unit, bool shortName);

// Reads the whole text as a number, "." first and then the current locale's
// form. Texts that are no finite number ("nan", "inf", overflowing
// exponents) are refused and leave value unchanged.
bool ParseNumber(const wxString& text, double& value);

wxString FormatNumberC(int minIntDigits, int minDecimals, int maxDecimals, double value);
wxString FormatNumber(int minIntDigits, int minDecimals, int maxDecimals, double value);
