/*
 * A choice of size units for one category. Two tables map list entries to units and units to
 * entries, so the selection can be read and set by unit.
 */
#include "guicontrols/unitctrl.h"

#include "basalt/sizeunits.h"

qvUnitCtrl::qvUnitCtrl(wxWindow* parent, int category, bool withPercent)
    : wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
               wxDefaultValidator, "choice"),
      m_category(category)
{
    // Every unit starts unlisted, so lookups for units that Fill skips find no entry.
    for (int i = 0; i < kUnitCount; ++i) {
        m_unitOfEntry[i] = SU_NONE;
        m_entryOfUnit[i] = wxNOT_FOUND;
    }
    Fill(withPercent);
    SetUnit(GetDefaultSizeUnit(category));
}

void qvUnitCtrl::Fill(bool withPercent)
{
    bool percentAdded = false;
    for (int unit = 0; unit < kUnitCount; ++unit) {
        // The combined pixel-and-print category takes every unit below SU_DPI; other categories
        // take the units of their own category.
        const bool belongs = m_category == UC_PIXEL_AND_PRINT
                                 ? unit < SU_DPI
                                 : GetUnitCategory(unit) == m_category;
        if (!belongs)
            continue;
        // Only the first percent unit reached adds an entry, and in the combined category that
        // entry is always the print percent.
        if (IsPercentUnit(unit)) {
            if (!withPercent || percentAdded)
                continue;
            percentAdded = true;
            // One percent entry for both pixel and print sizes: the print one.
            AddUnit(m_category == UC_PIXEL_AND_PRINT ? SU_PRINT_PERCENT : unit);
            continue;
        }
        AddUnit(unit);
    }
}

void qvUnitCtrl::AddUnit(int unit)
{
    const int entry = static_cast<int>(GetCount());
    Append(GetUnitName(unit, false));
    m_unitOfEntry[entry] = unit;
    m_entryOfUnit[unit] = entry;
}

int qvUnitCtrl::GetUnit() const
{
    const int entry = GetSelection();
    // With nothing selected, the result is SU_NONE.
    if (entry < 0 || entry >= static_cast<int>(GetCount()))
        return SU_NONE;
    return m_unitOfEntry[entry];
}

void qvUnitCtrl::SetUnit(int unit)
{
    if (unit == SU_NONE) {
        SetSelection(wxNOT_FOUND);
        return;
    }
    // Plain percent maps to the print-percent entry the combined list holds. Units the list lacks
    // fall back to the category's default, and if that default is unlisted too, the selection
    // stays.
    if (m_category == UC_PIXEL_AND_PRINT && unit == SU_PERCENT)
        unit = SU_PRINT_PERCENT;
    if (!IsValidUnit(unit) || !IsUnitInMode(unit, m_category) ||
        m_entryOfUnit[unit] == wxNOT_FOUND)
        unit = GetDefaultSizeUnit(m_category);
    const int entry = m_entryOfUnit[unit];
    if (entry != wxNOT_FOUND && entry != GetSelection())
        SetSelection(entry);
}

int qvUnitCtrl::GetWidthFieldIndex() const
{
    return GetUnitChoiceIndex(GetUnit(), true);
}

int qvUnitCtrl::GetHeightFieldIndex() const
{
    return GetUnitChoiceIndex(GetUnit(), false);
}
