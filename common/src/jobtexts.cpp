// The texts a job describes itself with: method, wanted size, one-line
// summary and the full report.
#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/translate.h"
#include "common/filter.h"
#include "common/filterdoc.h"

namespace {

wxString Translated(const char* english) { return basalt::Translate(english); }

// Pixels get no decimals and other units up to four. Percent units get no space before the unit
// name.
wxString ValueWithUnit(double value, SizeUnit unit)
{
    wxString text = FormatNumber(1, 0, unit == SU_PIXELS ? 0 : 4, value);
    if (!IsPercentUnit(unit))
        text += " ";
    return text + GetUnitName(unit, IsPercentUnit(unit));
}

// The first of the two fields given in an absolute unit; -1 when none.
int FirstAbsolute(const txSizeSettings& s, int first)
{
    // Only the pair starting at first is checked, first and first + 1, e.g. pixel width and pixel
    // height.
    for (int i = first; i <= first + 1; ++i)
        if (s.IsGivenAt(i) && IsAbsoluteUnit(s.GetUnitAt(i)))
            return i;
    return -1;
}

}  // namespace

// Names the method. If its values equal a preset, the preset name follows in parentheses;
// otherwise a key:value list of its set values follows.
wxString FilterDoc::DescribeMethod() const
{
    if (!m_method)
        return wxString();
    basalt::DynList<txMethodPreset> presets;
    m_method->GetAllPresets(presets);
    for (size_t i = 0; i < presets.Count(); ++i) {
        if (presets[i]->EqualValues(*m_method))
            return m_method->GetDisplayName() + " (" + presets[i]->GetDisplayName() + ")";
    }
    wxString entries;
    for (int i = 0; i < m_method->GetValueCount(); ++i) {
        const txMethodSettingValue* value = m_method->GetValueAt(i);
        const FilterSettingInfo* row = value->GetRow();
        // Rows without a short key are left out of the list.
        if (!row || !row->shortKey)
            continue;
        wxString text;
        // Parameters and on/off rows appear only in state 1. Switches appear as Yes only in state
        // 0, the state txMethodSettings::ParseCommandLine gives a switch that was given.
        if (row->kind == FSI_PARAMETER && value->GetState() == 1)
            text = FormatNumber(1, 0, 2, value->GetValue());
        else if (row->kind == FSI_ON_OFF && value->GetState() == 1)
            text = value->GetValue() != 0 ? Translated("Yes") : Translated("No");
        else if (row->kind == FSI_SWITCH && value->GetState() == 0)
            text = Translated("Yes");
        else
            continue;
        if (!entries.empty())
            entries += ", ";
        entries += wxString::Format("%s:%s", wxString(row->shortKey), text);
    }
    // With no printable entries, this gives the method name followed by ().
    return m_method->GetDisplayName() + "(" + entries + ")";
}

// Describes one side of the wanted size. It tries this side's pixel value, then its print value,
// then the computed size from the other side's pixel or print value when that is not a percentage.
// The result is empty when none applies.
wxString FilterDoc::FormatSideText(bool widthSide)
{
    const int ownPixel = widthSide ? SF_WIDTH : SF_HEIGHT, ownPrint = ownPixel + 2;
    const int otherPixel = widthSide ? SF_HEIGHT : SF_WIDTH, otherPrint = otherPixel + 2;
    if (IsGivenAt(ownPixel))
        return ValueWithUnit(GetValueAt(ownPixel), GetUnitAt(ownPixel));
    if (IsGivenAt(ownPrint))
        return ValueWithUnit(GetValueAt(ownPrint), GetUnitAt(ownPrint));
    // E.g. with only a pixel width given, the height text is the computed output height with the
    // width's unit name.
    if (IsGivenAt(otherPixel) && !IsPercentUnit(GetUnitAt(otherPixel))) {
        unsigned w, h;
        GetOutputPixelDimensions(w, h);
        return wxString::Format("%u ", widthSide ? w : h) + GetUnitName(GetUnitAt(otherPixel), false);
    }
    if (IsGivenAt(otherPrint) && !IsPercentUnit(GetUnitAt(otherPrint))) {
        const SizeUnit unit = GetUnitAt(otherPrint);
        double w = 0, h = 0;
        GetOutputPrintSize(&w, unit, &h, unit);
        return FormatNumber(1, 0, 4, widthSide ? w : h) + " " + GetUnitName(unit, false);
    }
    return wxString();
}

// Joins width and height with " x " and adds the resolution after " @ "; when nothing is given the
// text is "100%".
wxString FilterDoc::FormatSizeText()
{
    wxString text = FormatSideText(true);
    const wxString height = FormatSideText(false);
    if (!height.empty())
        text += (text.empty() ? "" : " x ") + height;
    if (IsGivenAt(SF_RES_X)) {
        const SizeUnit unit = GetUnitAt(SF_RES_X);
        text += (text.empty() ? "" : " @ ") + FormatNumber(1, 0, 4, GetValueAt(SF_RES_X)) +
                (IsPercentUnit(unit) ? "" : " ") + GetUnitName(unit, true);
    }
    return text.empty() ? wxString("100%") : text;
}

// Builds a one-line summary: the file name, then the print size if an absolute print field is set,
// else the pixel size if an absolute pixel field is set. Any absolute resolution follows, then the
// output scale in percent.
wxString FilterDoc::GetResizeSummary()
{
    wxString pixelPart, printPart, resolutionPart;
    if (FirstAbsolute(*this, SF_WIDTH) >= 0) {
        unsigned w, h;
        GetOutputPixelDimensions(w, h);
        pixelPart = wxString::Format("%u x %u", w, h);
    }
    const int print = FirstAbsolute(*this, SF_PRINT_WIDTH);
    if (print >= 0) {
        const SizeUnit unit = GetUnitAt(print);
        double w = 0, h = 0;
        GetOutputPrintSize(&w, unit, &h, unit);
        printPart = wxString::Format("%s x %s %s", FormatNumber(1, 0, 2, w), FormatNumber(1, 0, 2, h),
                                     GetUnitName(unit, false));
    }
    const int resolution = FirstAbsolute(*this, SF_RES_X);
    if (resolution >= 0) {
        const SizeUnit unit = GetUnitAt(resolution);
        double r = 0;
        GetOutputResolution(&r, unit);
        resolutionPart = wxString::Format("%s %s", FormatNumber(1, 0, 2, r), GetUnitName(unit, true));
    }
    // Print size takes precedence over pixel size.
    wxString size = printPart.empty() ? pixelPart : printPart;
    if (!resolutionPart.empty())
        size += (size.empty() ? "" : " @ ") + resolutionPart;

    double pw = 0, ph = 0;
    GetOutputPixelSize(&pw, SU_PERCENT, &ph, SU_PERCENT);
    const wxString wText = FormatNumber(1, 0, 1, pw), hText = FormatNumber(1, 0, 1, ph);
    wxString scale = wText;
    // One percentage is shown when both sides format alike, e.g. 50%; otherwise both appear, as in
    // 50% x 40%.
    if (!wText.IsSameAs(hText, false))
        scale += "% x " + hText;
    scale += "%";

    const wxString fullName = wxFileName(GetFilename()).GetFullName();
    // The name is quoted only when the job has a file source.
    const wxString name = HasFileSource() ? "'" + fullName + "'" : fullName;
    if (!size.empty())
        return wxString::Format(Translated("Resizing %s to %s (%s)"), name, size, scale);
    return wxString::Format(Translated("Resizing %s %s"), name, scale);
}

// Writes input, resize and output details to the log, one wxLogMessage per line. A print unit that
// is not a print length falls back to inches, and a non-resolution unit falls back to DPI.
void FilterDoc::Describe(SizeUnit printUnit, SizeUnit resolutionUnit, bool showUnspecified)
{
    if (GetUnitCategory(printUnit) != UC_PRINT)
        printUnit = SU_INCH;
    if (!IsResolutionUnit(resolutionUnit))
        resolutionUnit = SU_DPI;
    auto line = [](const wxString& text) { wxLogMessage("%s", text); };
    txImage& image = GetImage();
    int cw = 0, ch = 0;
    image.GetNominalCropSize(cw, ch);
    // The input print size comes from the nominal crop size and the image's horizontal resolution,
    // which is treated as DPI.
    const double R = image.GetInfo().GetXResolution();

    line(Translated("Input Information"));
    line("\t" + Translated("Name:") + wxString::Format(" '%s'", GetFilename()));
    line("\t" + Translated("Pixel size") + wxString::Format(": %d x %d", cw, ch));
    line("\t" + Translated("Print size") +
         wxString::Format(": %s x %s %s @ %s %s", FormatNumber(1, 0, 2, PixelsToPrintLength(printUnit, cw, R)),
                          FormatNumber(1, 0, 2, PixelsToPrintLength(printUnit, ch, R)),
                          GetUnitName(printUnit, false),
                          FormatNumber(1, 0, 3, ConvertResolution(SU_DPI, resolutionUnit, R)),
                          GetUnitName(resolutionUnit, false)));
    line("\t" + Translated("Color-mode") +
         wxString::Format(": %s", wxString::FromUTF8(image.GetSourcePixelFormat().GetName().c_str())));

    line(Translated("Resize information"));
    static const char* const kActions[] = {"Skip file", "Create unique name", "Overwrite existing file"};
    // m_fileExistsAction indexes kActions; values outside 0 to 2 print "Unknown".
    const wxString action = m_fileExistsAction >= 0 && m_fileExistsAction <= 2
                                ? Translated(kActions[m_fileExistsAction])
                                : Translated("Unknown");
    line("\t" + wxString::Format("%s", Translated("When file exists:") + " " + action));
    static const char* const kLabels[SF_COUNT] = {"Pixel width:", "Pixel height:",     "Print width:",
                                                  "Print height:", "Resolution width:", "Resolution height:"};
    for (int i = 0; i < SF_COUNT; ++i) {
        // Fields that are not given are listed only when showUnspecified is set.
        if (IsGivenAt(i))
            line("\t" + wxString::Format("%s %s %s", Translated(kLabels[i]), FormatNumber(1, 0, 3, GetValueAt(i)),
                                         GetUnitName(GetUnitAt(i), false)));
        else if (showUnspecified)
            line("\t" + Translated(kLabels[i]) + Translated("Not specified"));
    }

    line(Translated("Output Information"));
    line("\t" + Translated("Name:") + wxString::Format(" '%s'", GetOutputFilePath()));
    unsigned ow, oh;
    GetOutputPixelDimensions(ow, oh);
    line("\t" + Translated("Pixel size") + wxString::Format(": %d x %d", int(ow), int(oh)));
    double pw = 0, ph = 0, res = 0;
    GetOutputPrintSize(&pw, printUnit, &ph, printUnit);
    GetOutputResolution(&res, resolutionUnit);
    line("\t" + Translated("Print size") +
         wxString::Format(": %s x %s %s @ %s %s", FormatNumber(1, 0, 2, pw), FormatNumber(1, 0, 2, ph),
                          GetUnitName(printUnit, false), FormatNumber(1, 0, 3, res),
                          GetUnitName(resolutionUnit, false)));
    line("\t" + Translated("Format:") +
         wxString::Format(" %s", m_outputFormat.empty() ? Translated("Same as input format") : m_outputFormat));
}
