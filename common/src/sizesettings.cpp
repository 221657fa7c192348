/*
 * Holds a job's six size fields (pixel width and height, print width and height, and two
 * resolutions) as parallel value and unit arrays indexed by the SF_ constants, plus a size mode.
 * Clear resets each value to -1 and each unit to SU_NONE. The setters write one slot or one pair
 * of slots, and CopyTo passes on only the fields IsGivenAt reports. ToCommandLine and
 * ParseCommandLine convert the fields to and from the options that AddCommandLineOptions
 * registers, and ParseCommandLine also picks the size mode from the sides it finds given.
 */
#include "common/sizesettings.h"

#include <wx/cmdline.h>

#include "common/dimensiontext.h"
#include "common/quietcmdline.h"

namespace {

// Indexed by field. Both resolution fields share "res", so one parsed option fills both.
const char* const kOptionNames[SF_COUNT] = {"w", "h", "printw", "printh", "res", "res"};

} // namespace

txSizeSettings::txSizeSettings()
{
    Clear();
}

void txSizeSettings::SetWidth(SizeUnit unit, double value)
{
    SetValueAt(SF_WIDTH, unit, value);
}

void txSizeSettings::SetHeight(SizeUnit unit, double value)
{
    SetValueAt(SF_HEIGHT, unit, value);
}

void txSizeSettings::SetPrintWidth(SizeUnit unit, double value)
{
    SetValueAt(SF_PRINT_WIDTH, unit, value);
}

void txSizeSettings::SetPrintHeight(SizeUnit unit, double value)
{
    SetValueAt(SF_PRINT_HEIGHT, unit, value);
}

SizeUnit txSizeSettings::GetWidthUnit() const
{
    return m_units[SF_WIDTH];
}

void txSizeSettings::SetWidthUnit(SizeUnit unit)
{
    m_units[SF_WIDTH] = unit;
}

bool txSizeSettings::HasWidthUnit() const
{
    // Looks only at the unit slot; the width value may still be unset.
    return IsValidUnit(m_units[SF_WIDTH]);
}

SizeUnit txSizeSettings::GetPrintWidthUnit() const
{
    return m_units[SF_PRINT_WIDTH];
}

void txSizeSettings::SetPrintWidthUnit(SizeUnit unit)
{
    m_units[SF_PRINT_WIDTH] = unit;
}

bool txSizeSettings::HasPrintWidthUnit() const
{
    return IsValidUnit(m_units[SF_PRINT_WIDTH]);
}

SizeUnit txSizeSettings::GetPrintHeightUnit() const
{
    return m_units[SF_PRINT_HEIGHT];
}

void txSizeSettings::SetPrintHeightUnit(SizeUnit unit)
{
    m_units[SF_PRINT_HEIGHT] = unit;
}

bool txSizeSettings::HasPrintHeightUnit() const
{
    return IsValidUnit(m_units[SF_PRINT_HEIGHT]);
}

// Sets units only; the values are left as they were.
void txSizeSettings::SetPixelUnits(SizeUnit unit)
{
    SetWidthUnit(unit);
    SetHeightUnit(unit);
}

void txSizeSettings::SetPrintUnits(SizeUnit unit)
{
    SetPrintWidthUnit(unit);
    SetPrintHeightUnit(unit);
}

SizeUnit txSizeSettings::GetHeightUnit() const
{
    return m_units[SF_HEIGHT];
}

void txSizeSettings::SetHeightUnit(SizeUnit unit)
{
    m_units[SF_HEIGHT] = unit;
}

bool txSizeSettings::HasHeightUnit() const
{
    return IsValidUnit(m_units[SF_HEIGHT]);
}

void txSizeSettings::SetSizeMode(int mode)
{
    m_sizeMode = mode;
}

void txSizeSettings::SetValueAt(int index, SizeUnit unit, double value)
{
    m_values[index] = value;
    // SU_NONE means keep the slot's current unit. For example, if width is in pixels,
    // SetValueAt(SF_WIDTH, SU_NONE, 800) stores 800 and keeps pixels.
    if (unit != SU_NONE)
        m_units[index] = unit;
}

void txSizeSettings::SetUnitAt(int index, SizeUnit unit)
{
    m_units[index] = unit;
}

// The size mode is not reset here.
void txSizeSettings::Clear()
{
    for (int i = 0; i < SF_COUNT; ++i) {
        m_values[i] = -1.0;
        m_units[i] = SU_NONE;
    }
}

void txSizeSettings::CopyTo(txSizeSettings* other) const
{
    // A null target is ignored.
    if (!other)
        return;
    // Clearing first means any field not given here ends up unset in the target, even if the
    // target had a value for it.
    other->Clear();
    for (int i = 0; i < SF_COUNT; ++i) {
        if (!IsGivenAt(i))
            continue;
        other->m_values[i] = m_values[i];
        // A given field whose unit is SU_NONE keeps the SU_NONE that Clear wrote.
        if (m_units[i] != SU_NONE)
            other->m_units[i] = m_units[i];
    }
    // The mode is copied whether or not any field is given.
    other->m_sizeMode = m_sizeMode;
}

bool txSizeSettings::HasWidth(double* value) const
{
    // The pixel width takes precedence over the print width. *value is written only when a side is
    // found and the pointer is non-null.
    for (int index : {SF_WIDTH, SF_PRINT_WIDTH}) {
        if (IsGivenAt(index)) {
            if (value)
                *value = m_values[index];
            return true;
        }
    }
    return false;
}

bool txSizeSettings::HasHeight(double* value) const
{
    for (int index : {SF_HEIGHT, SF_PRINT_HEIGHT}) {
        if (IsGivenAt(index)) {
            if (value)
                *value = m_values[index];
            return true;
        }
    }
    return false;
}

// Scans first to last inclusive, in index order. For example, with a pixel width and a print width
// both given with valid units, the pixel width's unit is returned. When nothing matches, the
// result is SU_NONE and *value is untouched.
SizeUnit txSizeSettings::FirstValidUnit(int first, int last, double* value) const
{
    for (int i = first; i <= last; ++i) {
        if (IsGivenAt(i) && IsValidUnit(m_units[i])) {
            if (value)
                *value = m_values[i];
            return m_units[i];
        }
    }
    return SU_NONE;
}

SizeUnit txSizeSettings::GetSizeUnit(double* value) const
{
    return FirstValidUnit(SF_WIDTH, SF_PRINT_HEIGHT, value);
}

SizeUnit txSizeSettings::GetResolutionUnit(double* value) const
{
    return FirstValidUnit(SF_RES_X, SF_RES_Y, value);
}

void txSizeSettings::SetWidthInUnit(SizeUnit unit, double value)
{
    // Routes by unit category: any print unit goes to the print width slot, and every other unit
    // to the pixel width slot. So a -w value parsed with a print unit lands in the print width.
    if (GetUnitCategory(unit) == UC_PRINT)
        SetPrintWidth(unit, value);
    else
        SetWidth(unit, value);
}

void txSizeSettings::SetHeightInUnit(SizeUnit unit, double value)
{
    if (GetUnitCategory(unit) == UC_PRINT)
        SetPrintHeight(unit, value);
    else
        SetHeight(unit, value);
}

wxString txSizeSettings::ToCommandLine() const
{
    wxString text;
    for (int i = 0; i < SF_COUNT; ++i) {
        if (!IsGivenAt(i))
            continue;
        const SizeUnit unit = m_units[i];
        // The third FormatNumberC argument is 0 for pixels and 4 for every other unit.
        const wxString number = FormatNumberC(0, 0, unit == SU_PIXELS ? 0 : 4, m_values[i]);
        // Each given field adds "-name", a space, the number, the unit's name and a trailing
        // space, so appended options stay separated.
        text += wxString::Format("%s %s%s ", wxString("-") + kOptionNames[i], number,
                                 GetUnitName(unit, true));
    }
    return text;
}

// Returns 0 or the SIZE_ERR code of the first option that fails to parse. Fields parsed before
// that option stay set, and nothing is cleared beforehand.
int txSizeSettings::ParseCommandLine(const wxCmdLineParser& parser, int parserFlags)
{
    wxString text;
    double value = 0.0;
    SizeUnit unit = SU_NONE;

    if (parser.Found("w", &text)) {
        if (ParseSizeValue(text, value, unit, UC_PIXEL, parserFlags) != 0)
            return SIZE_ERR_WIDTH_VALUE;
        SetWidthInUnit(unit, value);
    }
    if (parser.Found("h", &text)) {
        if (ParseSizeValue(text, value, unit, UC_PIXEL, parserFlags) != 0)
            return SIZE_ERR_HEIGHT_VALUE;
        SetHeightInUnit(unit, value);
    }
    if (parser.Found("printw", &text)) {
        if (ParseSizeValue(text, value, unit, UC_PRINT, parserFlags) != 0)
            return SIZE_ERR_PRINT_WIDTH;
        SetPrintWidth(unit, value);
    }
    if (parser.Found("printh", &text)) {
        if (ParseSizeValue(text, value, unit, UC_PRINT, parserFlags) != 0)
            return SIZE_ERR_PRINT_HEIGHT;
        SetPrintHeight(unit, value);
    }

    // HasWidth and HasHeight also count fields that were given before this call. With only a width
    // the mode becomes SM_WIDTH_LEADS, with only a height SM_HEIGHT_LEADS, and with both or
    // neither SM_AS_GIVEN.
    const bool hasWidth = HasWidth();
    const bool hasHeight = HasHeight();
    if (hasWidth && !hasHeight)
        SetSizeMode(SM_WIDTH_LEADS);
    else if (hasHeight && !hasWidth)
        SetSizeMode(SM_HEIGHT_LEADS);
    else
        SetSizeMode(SM_AS_GIVEN);

    // The mode is already set at this point, so a missing or bad resolution does not undo it.
    if (!parser.Found("res", &text))
        return 0;
    if (ParseResolutionValue(text, value, unit, UC_NONE, parserFlags) != 0)
        return SIZE_ERR_RESOLUTION;
    // One resolution value and unit fill both the X and Y fields.
    SetValueAt(SF_RES_X, unit, value);
    SetValueAt(SF_RES_Y, unit, value);
    return 0;
}

void txSizeSettings::AddCommandLineOptions(wxCmdLineParser& parser)
{
    parser.AddOption("w", "width",
                     "Pixel width of output image (By default in pixels, append a % for "
                     "pixel-percentage)");
    parser.AddOption("h", "height",
                     "Pixel height of output image (By default in pixels, append a % for "
                     "pixel-percentage)");
    parser.AddOption("printw", "printwidth", "Printing width of output file");
    parser.AddOption("printh", "printheight", "Printing height of output file");
    parser.AddOption("res", "resolution", "Resolution of the image in DPI");
}

void txSizeSettings::ParseCommandLineText(const wxString& text, int parserFlags)
{
    wxCmdLineParser parser;
    AddCommandLineOptions(parser);
    // Options are read only when ParseQuietly returns 0. ParseCommandLine's result is not passed
    // on, so fields set before a bad option remain.
    if (ParseQuietly(parser, text) == 0)
        ParseCommandLine(parser, parserFlags);
}
