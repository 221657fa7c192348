#pragma once
// "Manage Resize Profiles": renames, deletes and reorders the stored
// resize profiles of the last load.

#include "panels/managedialog.h"

class txManageResizeProfilesDialog : public txManageDialog {
public:
    txManageResizeProfilesDialog() = default;

    wxString GetDialogTitle() const override;

protected:
    void GetItemNames(wxArrayString& names) override;
    bool RenameItem(const wxString& name) override;
    void MoveItem(bool up) override;
    void DeleteItem(int removedPosition) override;
};
