/*
 * Numeric field for one image dimension, built on qvEditRange. The constructor picks the mode's
 * default unit and allows 1 to maxPixels. SetUnit switches units, picks the shown decimals through
 * UpdateFormat and rescales the allowed range from the same pixel maximum.
 */
#include "guicontrols/editdimension.h"

#include "basalt/sizeunits.h"

namespace {

const int kResolutionMode = 2;
// The largest resolution a field offers, as a multiple of the reference.
const double kMaxResolutionFactor = 1000000.0;

} // namespace

qvEditDimension::qvEditDimension(wxWindow* parent, int mode, uint32_t maxPixels, bool horizontal)
    : qvEditRange(parent, wxID_ANY, 0, 2, 4, 0.0, 0.0, 100.0, 1.0)
{
    m_unit = GetDefaultSizeUnit(mode);
    m_mode = mode;
    m_maxPixels = maxPixels;
    m_horizontal = horizontal;
    UpdateFormat();
    SetRange(1.0, static_cast<double>(maxPixels));
}

void qvEditDimension::UpdateFormat()
{
    // Print units and the resolution mode show up to four decimals, percentages one or two, and
    // every other unit whole numbers only.
    if (GetUnitCategory(m_unit) == UC_PRINT || m_mode == kResolutionMode)
        SetDigits(0, 0, 4);
    else if (m_unit == SU_PERCENT || m_unit == SU_RES_PERCENT)
        SetDigits(0, 1, 2);
    else
        SetDigits(0, 0, 0);
}

void qvEditDimension::SetUnit(int unit, double reference, double resolution)
{
    m_unit = unit;
    UpdateFormat();
    const double maxPixels = static_cast<double>(m_maxPixels);
    // Without a reference (no image yet) relative maxima have no meaning:
    // the range stays as it was rather than becoming infinite.
    const bool relative = IsPercentUnit(unit) || GetUnitCategory(unit) == UC_RESOLUTION;
    // Writing the test as !(reference > 0.0) also catches NaN, which a plain reference <= 0.0 test
    // would let through.
    if (relative && !(reference > 0.0))
        return;
    if (IsPercentUnit(unit)) {
        // Percent fields start their range at 0, while resolution and pixel fields below start at
        // 1.
        SetRange(0.0, ToPercent(reference, maxPixels));
        return;
    }
    switch (GetUnitCategory(unit)) {
    case UC_PRINT:
        SetRange(0.0, PixelsToPrintLength(unit, maxPixels, resolution));
        break;
    case UC_RESOLUTION:
        // The resolution maximum is the current resolution scaled by kMaxResolutionFactor over the
        // reference, converted from DPI into the chosen unit.
        SetRange(1.0, ConvertResolution(SU_DPI, unit,
                                        resolution * kMaxResolutionFactor / reference));
        break;
    case UC_PIXEL:
        SetRange(1.0, maxPixels);
        break;
    default:
        break;
    }
}

int qvEditDimension::GetFieldIndex() const
{
    return GetUnitChoiceIndex(m_unit, m_horizontal);
}
