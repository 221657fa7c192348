/*
 * Helpers for the units of image size and resolution. Unit value ranges give each unit its
 * category (pixel, print or resolution), print lengths are converted through inches, and sizes are
 * fitted into boxes. Numbers are parsed and printed either with "." or in the current locale. Size
 * fields are indexed in width/height pairs: pixel 0–1, print 2–3 and resolution 4–5. The unit mode
 * is a single global.
 */
#include "basalt/sizeunits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "basalt/translate.h"

namespace {

// GetSizeUnitMode reports a stored 4 as 3.
int g_sizeUnitMode = 3;

struct UnitNames {
    const char* shortName;
    const char* longName;
};

// Indexed by unit value, 0 to 10 as GetUnitName checks; the three percent units share a name.
const UnitNames kUnitNames[] = {
    {"%", "percent"},   {"pixels", "pixels"}, {"%", "percent"},     {"inch", "inch"},
    {"mm", "mm"},       {"cm", "cm"},         {"pica", "pica"},     {"point", "point"},
    {"dpi", "pixels/inch"}, {"dpcm", "pixels/cm"}, {"%", "percent"},
};

// Length of one inch in the unit; 1 for inch and every non-length unit.
double InchFactor(SizeUnit unit)
{
    // Example: 2 inches in cm are UnitToInches(inch, 2) = 2, times 2.54, giving 5.08.
    switch (unit) {
    case SU_MM: return 25.4;
    case SU_CM: return 2.54;
    case SU_PICA: return 6.0;
    case SU_POINT: return 72.0;
    default: return 1.0;
    }
}

// Rounds to the nearest integer; values that have no int (NaN, infinities,
// out of range, as a zero-sized box produces) give 0 or the nearest limit
// instead of an undefined conversion.
int RoundToInt(double x)
{
    // Halves round up: 2.5 gives 3, and -2.5 gives -2.
    const double r = std::floor(x + 0.5);
    if (std::isnan(r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// Moves x away from zero so that halves do not round down through binary
// error, and makes anything close to zero an exact (positive) zero.
double NudgeForPrinting(double x)
{
    // Example: 1.005 is stored just below itself and would print as 1.00 with two decimals;
    // nudged, it prints 1.01. A tiny -1e-15 becomes 0, so it does not print as "-0.00".
    if (x < -1e-12)
        return x - 1e-12;
    if (x > 1e-12)
        return x + 1e-12;
    if (std::isnan(x))
        return x;
    return 0.0;
}

// Fixed notation with "." whatever the locale.
std::string PrintFixedC(double x, int decimals)
{
    std::vector<char> buf(64);
    for (;;) {
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x,
                                       std::chars_format::fixed, decimals);
        if (res.ec == std::errc())
            return std::string(buf.data(), res.ptr);
        // A fixed-notation value as large as 1e300 needs over 300 characters, so the buffer grows
        // fourfold until it fits.
        buf.resize(buf.size() * 4);
    }
}

// Fixed notation in the current locale's form.
std::string PrintFixedLocale(double x, int decimals)
{
    char format[32];
    // Builds "%.Nf" for N decimals, measures the length with a null buffer, then prints.
    std::snprintf(format, sizeof format, "%%.%if", decimals);
    const int n = std::snprintf(nullptr, 0, format, x);
    if (n <= 0)
        return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), format, x);
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string ShapeNumberText(std::string text, int minIntDigits, int minDecimals)
{
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    // Both separators are looked for, since the locale printer may use a comma.
    size_t sep = text.find_first_of(".,");
    const size_t intDigits = sep == std::string::npos ? text.size() : sep;
    if (minIntDigits > 0 && intDigits < static_cast<size_t>(minIntDigits)) {
        const size_t pad = static_cast<size_t>(minIntDigits) - intDigits;
        text.insert(0, pad, '0');
        if (sep != std::string::npos)
            sep += pad;
    }
    if (sep != std::string::npos) {
        const size_t keep = minDecimals > 0 ? static_cast<size_t>(minDecimals) : 0;
        // Example: "-3.1400" with at least 2 integer digits and 1 decimal becomes "03.1400", is
        // cut to "03.14" and gets its sign back as "-03.14". "5.000" with no minimum decimals
        // loses its zeros and then the separator, giving "5".
        while (text.size() - sep - 1 > keep && text.back() == '0')
            text.pop_back();
        if (text.size() - sep - 1 == 0)
            text.pop_back();
    }
    // A negative value that prints as zero is zero: never "-0".
    if (negative && text.find_first_not_of("0.,") != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

wxString FormatNumberWith(std::string (*print)(double, int), int minIntDigits, int minDecimals,
                          int maxDecimals, double value)
{
    // A negative maximum means no decimals.
    if (maxDecimals < 0)
        maxDecimals = 0;
    const std::string printed = print(NudgeForPrinting(value), maxDecimals);
    return wxString::FromUTF8(ShapeNumberText(printed, minIntDigits, minDecimals));
}

} // namespace

int GetUnitCategory(SizeUnit unit)
{
    // Values 0–1 are pixel units, 2–7 print units and 8–10 resolution units, matching the name
    // table.
    if (unit >= 0 && unit <= 1)
        return UC_PIXEL;
    if (unit >= 2 && unit <= 7)
        return UC_PRINT;
    if (unit >= 8 && unit <= 10)
        return UC_RESOLUTION;
    return UC_NONE;
}

bool IsValidUnit(SizeUnit unit)
{
    return unit >= 0 && unit <= 10;
}

bool IsPercentUnit(SizeUnit unit)
{
    return unit == SU_PERCENT || unit == SU_PRINT_PERCENT || unit == SU_RES_PERCENT;
}

bool IsAbsoluteUnit(SizeUnit unit)
{
    return !IsPercentUnit(unit);
}

bool IsResolutionUnit(SizeUnit unit)
{
    return unit >= 8 && unit <= 10;
}

bool IsUnitInMode(SizeUnit unit, int category)
{
    // The combined mode takes every unit below 8, which covers the pixel and print ones.
    if (category == UC_PIXEL_AND_PRINT)
        return unit < 8;
    return GetUnitCategory(unit) == category;
}

int GetUnitChoiceIndex(SizeUnit unit, bool flag)
{
    const int category = GetUnitCategory(unit);
    if (category > UC_RESOLUTION)
        return 6;
    // Each category has two neighbouring slots starting at twice its value, the flagged one first;
    // categories past resolution share slot 6.
    return 2 * category + (flag ? 0 : 1);
}

SizeUnit GetDefaultSizeUnit(int category)
{
    switch (category) {
    case UC_PIXEL: return SU_PIXELS;
    case UC_PRINT: return SU_INCH;
    case UC_RESOLUTION: return SU_DPI;
    case UC_PIXEL_AND_PRINT: return SU_PRINT_PERCENT;
    default: return SU_PIXELS;
    }
}

SizeUnit GetDefaultPixelUnit()
{
    return SU_PIXELS;
}

SizeUnit GetDefaultPrintUnit()
{
    return SU_INCH;
}

SizeUnit GetDefaultResolutionUnit()
{
    return SU_DPI;
}

int GetSizeUnitMode()
{
    return g_sizeUnitMode == 4 ? 3 : g_sizeUnitMode;
}

void SetSizeUnitMode(int mode)
{
    g_sizeUnitMode = mode;
}

bool IsSizeField(int index)
{
    return index < 4;
}

int GetFieldCategory(int index)
{
    switch (index) {
    case 2:
    case 3: return UC_PRINT;
    case 4:
    case 5: return UC_RESOLUTION;
    default: return UC_PIXEL;
    }
}

bool IsWidthField(int index)
{
    return index % 2 == 0;
}

int GetPairedField(int index)
{
    // Flips the last bit, so 4 pairs with 5 and 2 with 3.
    return index ^ 1;
}

int SwapPixelPrintField(int index)
{
    switch (index) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 0;
    case 3: return 1;
    default: return index;
    }
}

double ToPercent(double reference, double value)
{
    // Example: 50 of a reference of 200 is 25 percent.
    return value * 100.0 / reference;
}

double FromPercent(double reference, double percent)
{
    return reference * percent / 100.0;
}

double UnitToInches(SizeUnit unit, double length)
{
    switch (unit) {
    case SU_INCH: return length;
    case SU_MM: return length / 25.4;
    case SU_CM: return length / 2.54;
    case SU_PICA: return length / 6.0;
    case SU_POINT: return length / 72.0;
    // Units that are not print lengths give 0.
    default: return 0.0;
    }
}

double ConvertPrintLength(SizeUnit from, SizeUnit to, double length, double* inches)
{
    const double in = UnitToInches(from, length);
    if (inches)
        *inches = in;
    return in * InchFactor(to);
}

double PixelsToPrintLength(SizeUnit unit, double pixels, double pixelsPerInch, double* inches)
{
    // Example: 600 pixels at 300 per inch are 2 inches, which is 144 points.
    const double in = pixels / pixelsPerInch;
    if (inches)
        *inches = in;
    return in * InchFactor(unit);
}

double ConvertResolution(SizeUnit from, SizeUnit to, double value)
{
    // A non-resolution source is read as dpi. From dpi the value is divided by 2.54 (300 dpi gives
    // about 118.11 dpcm); from anything else it is multiplied.
    if (!IsResolutionUnit(from))
        from = SU_DPI;
    if (from == to)
        return value;
    if (from == SU_DPI)
        return value / 2.54;
    return value * 2.54;
}

void FitSizeInto(double& width, double& height, bool shrinkOnly, double maxWidth,
                 double maxHeight)
{
    if (shrinkOnly && width <= maxWidth && height <= maxHeight)
        return;
    // f is the height at full maxWidth with the aspect kept. Example: 400x300 into 200x200 gives f
    // = 150, so 200x150; 300x400 gives f ≈ 266.7 > 200, so 150x200. Without shrinkOnly, smaller
    // sizes are enlarged too.
    const double f = height * maxWidth / width;
    if (f > maxHeight) {
        width = width * maxHeight / height;
        height = maxHeight;
    } else {
        width = maxWidth;
        height = f;
    }
}

void FitSizeIntoInt(int& width, int& height, bool shrinkOnly, int maxWidth, int maxHeight)
{
    if (shrinkOnly && width <= maxWidth && height <= maxHeight)
        return;
    const double w = width;
    const double h = height;
    const double f = h * maxWidth / w;
    if (f > maxHeight) {
        width = RoundToInt(w * maxHeight / h);
        height = maxHeight;
    } else {
        width = maxWidth;
        height = RoundToInt(f);
    }
}

wxString GetUnitName(SizeUnit unit, bool shortName)
{
    if (unit < 0 || unit > 10)
        return wxString();
    const UnitNames& names = kUnitNames[unit];
    if (shortName)
        return wxString::FromUTF8(names.shortName);
    // Short names are fixed text; long names go through Translate.
    return wxString(basalt::Translate(names.longName));
}

bool ParseNumber(const wxString& text, double& value)
{
    double parsed = 0.0;
    // The "." form is tried first, then the current locale's; value is left alone on any failure.
    if (!text.ToCDouble(&parsed) && !text.ToDouble(&parsed))
        return false;
    // A batch file must never carry NaN or an infinity into a size.
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

wxString FormatNumberC(int minIntDigits, int minDecimals, int maxDecimals, double value)
{
    return FormatNumberWith(PrintFixedC, minIntDigits, minDecimals, maxDecimals, value);
}

wxString FormatNumber(int minIntDigits, int minDecimals, int maxDecimals, double value)
{
    return FormatNumberWith(PrintFixedLocale, minIntDigits, minDecimals, maxDecimals, value);
}
