#pragma once
// The drop-down list of units beside a size or resolution field: the
// units of one category in unit-code order, translating between list
// position and unit code (11 = no unit).

#include <wx/choice.h>

class qvUnitCtrl : public wxChoice {
public:
    // category: 0 pixel units, 1 print units, 2 resolution units, 3 pixel
    // and print units (always with its percent entry).
    qvUnitCtrl(wxWindow* parent, int category, bool withPercent);

    int GetUnit() const;
    // 11 removes the selection; a unit outside the category (or one the
    // list does not hold) selects the category's default unit.
    void SetUnit(int unit);
    int GetWidthFieldIndex() const;
    int GetHeightFieldIndex() const;
    int GetCategory() const { return m_category; }

private:
    void Fill(bool withPercent);
    void AddUnit(int unit);

    static const int kUnitCount = 11;
    int m_category = 0;
    int m_unitOfEntry[kUnitCount];
    int m_entryOfUnit[kUnitCount];
};
