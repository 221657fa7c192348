#pragma once
// "Manage Custom Presets": renames and deletes the user's presets of one
// resize method; they keep the order of the method's list.

#include <vector>

#include "panels/managedialog.h"

class Filter;

class txManageCustomPresetsDialog : public txManageDialog {
public:
    explicit txManageCustomPresetsDialog(Filter* method) : m_method(method) {}

    wxString GetDialogTitle() const override;

protected:
    bool CanMoveItems() const override { return false; }
    void GetItemNames(wxArrayString& names) override;
    bool RenameItem(const wxString& name) override;
    void DeleteItem(int removedPosition) override;

private:
    Filter* m_method;
    // For every list entry, its preset's position in the method's full list.
    std::vector<int> m_entryPositions;
};
