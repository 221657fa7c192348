/*
 * Parses typed dimension text such as "50%", "300dpi" or a standard size name into a number and a
 * unit. ParseDimensionText splits the text into a positive number and leftover unit text.
 * ParseUnitName maps that text to a SizeUnit, trying the settings' short names first and then the
 * prefix table, and then bends the result into the requested category. ParseSizeValue chains the
 * two steps, and ParseResolutionValue also turns any percent result into SU_RES_PERCENT.
 */
#include "common/dimensiontext.h"

#include <wx/wxcrt.h>

#include "common/standardsizes.h"

namespace {

struct UnitWord {
    const wchar_t* text;
    SizeUnit unit;
};

// Searched in this order: the first word that begins with the typed text wins.
const UnitWord kUnitNameTable[] = {
    {L"pixel", SU_PIXELS},
    {L"pr%", SU_PRINT_PERCENT},
    {L"print%", SU_PRINT_PERCENT},
    {L"pr-percentage", SU_PRINT_PERCENT},
    {L"prpercentage", SU_PRINT_PERCENT},
    {L"print-percentage", SU_PRINT_PERCENT},
    {L"printpercentage", SU_PRINT_PERCENT},
    {L"%", SU_PERCENT},
    {L"percentage", SU_PERCENT},
    {L"mm", SU_MM},
    {L"millimeter", SU_MM},
    {L"milimeter", SU_MM},
    {L"cm", SU_CM},
    {L"centimeter", SU_CM},
    {L"inch", SU_INCH},
    {L"pica", SU_PICA},
    {L"point", SU_POINT},
    {L"dotsperinch", SU_DPI},
    {L"dpinch", SU_DPI},
    {L"dotspercentimeter", SU_DPCM},
    {L"dpcm", SU_DPCM},
    {L"dotspercm", SU_DPCM},
    {L"%", SU_RES_PERCENT},
    {L"percentage", SU_RES_PERCENT},
};

// Digits and every punctuation mark count as number characters, so '.', ',' and '-' go to the
// number part; '%' has already been removed by then.
bool IsNumberChar(wxUniChar c)
{
    return wxIsdigit(c) || wxIspunct(c);
}

} // namespace

namespace {

// The units' own short names ("pixels", "dpi"), as the settings store them,
// read back whole; then the first word that begins with the text.
bool FindUnitWord(const wxString& text, SizeUnit& unit)
{
    // Empty text is a prefix of every table word and would pick the first entry, so it fails here
    // and leaves the caller's default unit in place.
    if (text.empty())
        return false;
    // A whole short name is matched before the prefix table, so it resolves to its own unit rather
    // than to the first table word it happens to begin.
    for (SizeUnit candidate = SU_PERCENT; candidate <= SU_RES_PERCENT; ++candidate) {
        if (GetUnitName(candidate, true) == text) {
            unit = candidate;
            return true;
        }
    }
    for (const UnitWord& word : kUnitNameTable) {
        // Only the table word is lowercased; ParseDimensionText passes already lowercased text.
        // Examples: "in" gives SU_INCH, "p" gives SU_PIXELS, "pr" gives SU_PRINT_PERCENT through
        // "pr%", and "mil" gives SU_MM.
        if (wxString(word.text).Lower().StartsWith(text)) {
            unit = word.unit;
            return true;
        }
    }
    return false;
}

} // namespace

bool ParseUnitName(const wxString& text, SizeUnit& unit, int category)
{
    // SU_PIXELS is the fallback for unmatched text and still passes through the category rules, so
    // under UC_PRINT an unknown word becomes SU_INCH when pixels are outside the print category.
    unit = SU_PIXELS;
    const bool found = FindUnitWord(text, unit);
    switch (category) {
    case UC_PIXEL_AND_PRINT:
        // Where pixel and print units mix, a plain percent means a percentage of the print size.
        if (unit == SU_PERCENT)
            unit = SU_PRINT_PERCENT;
        break;
    case UC_PRINT:
        if (GetUnitCategory(unit) != UC_PRINT) {
            if (unit == SU_PERCENT)
                unit = SU_PRINT_PERCENT;
            else if (unit == SU_PIXELS)
                unit = SU_INCH;
        }
        break;
    case UC_RESOLUTION:
        // Any unit that is not a resolution falls back to dots per inch.
        if (!IsResolutionUnit(unit))
            unit = SU_DPI;
        break;
    default:
        break;
    }
    // Reports whether the text named a unit; unit holds a usable value either way.
    return found;
}

bool ParseDimensionText(const wxString& input, double& value, wxString& unitText, int flags)
{
    // unitText is left untouched on empty input.
    if (input.empty()) {
        value = 0.0;
        return false;
    }
    wxString text = input.Lower();
    // A '%' anywhere is removed and fixes the unit text. For "50 %" the text becomes "50", the
    // value 50 and the unit text "%".
    if (text.Contains("%")) {
        text.Replace("%", "");
        unitText = "%";
    }
    text.Trim(true).Trim(false);

    double number = 0.0;
    // The whole text is a number: the unit text stays empty or "%". Negatives fail, and zero
    // passes only with DT_ACCEPT_ZERO.
    if (ParseNumber(text, number)) {
        if (number < 0.0 || (number == 0.0 && !(flags & DT_ACCEPT_ZERO)))
            return false;
        value = number;
        return true;
    }

    if (flags & DT_ACCEPT_STANDARD_SIZE) {
        // A standard size name gives its width, with the size's own long unit name as the unit
        // text.
        if (const Dimension* size = FindStandardSize(text)) {
            value = size->GetWidth();
            unitText = GetUnitName(size->GetUnit(), false);
            return true;
        }
    }

    wxString unitPart;
    wxString numberPart;
    // Each number character leaves a space in the unit part so words on either side stay apart.
    // "300dpi" gives the number "300" and the unit text "dpi", and "50 print%" gives the unit text
    // "print", which matches the word "print%".
    for (wxUniChar c : text) {
        if (IsNumberChar(c)) {
            unitPart += ' ';
            numberPart += c;
        } else {
            unitPart += c;
        }
    }
    numberPart.Replace(" ", "");
    unitText = unitPart.Trim(true).Trim(false);
    // Mixed text rejects zero whatever the flags; !(number > 0) also rejects NaN.
    if (!ParseNumber(numberPart, number) || !(number > 0.0))
        return false;
    value = number;
    return true;
}

int ParseSizeValue(const wxString& text, double& value, SizeUnit& unit, int category, int flags)
{
    wxString unitText;
    // Fails with kNoDimensionValue and otherwise returns 0, even when the unit text matched no
    // word.
    if (!ParseDimensionText(text, value, unitText, flags))
        return kNoDimensionValue;
    ParseUnitName(unitText, unit, category);
    return 0;
}

int ParseResolutionValue(const wxString& text, double& value, SizeUnit& unit, int category,
                         int flags)
{
    const int result = ParseSizeValue(text, value, unit, category, flags);
    // Only a successful parse is changed; a percent from any category becomes a resolution
    // percentage.
    if (result == 0 && IsPercentUnit(unit))
        unit = SU_RES_PERCENT;
    return result;
}
