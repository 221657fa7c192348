#pragma once
// The dialog in which the user renames, deletes and reorders a stored
// collection (custom presets, resize profiles). The list is the user's
// view of the collection; a subclass supplies the title and the names and
// carries out every change on the stored items.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

class txListCtrlAutoSizeCol;

class txManageDialog : public wxDialog {
public:
    txManageDialog();

    // Sets the title, fills the list, hides the move buttons when moving is
    // not offered, then runs the dialog.
    int ShowModal() override;
    // The steps before the modal run (a test shows the dialog without one).
    void Populate();

    // The subclass's window title.
    virtual wxString GetDialogTitle() const = 0;

    txListCtrlAutoSizeCol* GetList() const { return m_list; }
    wxButton* GetRenameButton() const { return m_rename; }
    wxButton* GetDeleteButton() const { return m_delete; }
    wxButton* GetMoveUpButton() const { return m_moveUp; }
    wxButton* GetMoveDownButton() const { return m_moveDown; }
    int GetSelectedPosition() const { return m_selected; }

protected:
    virtual bool CanMoveItems() const { return true; }
    virtual void GetItemNames(wxArrayString& names) = 0;
    // Renames the stored item at the selected position; false refuses the
    // name (the subclass has told the user why).
    virtual bool RenameItem(const wxString& name) = 0;
    // Exchanges the stored items at the selected position (the moved
    // item's new place) and the one below (up) or above (down) it.
    virtual void MoveItem(bool up) {}
    // Deletes the stored item of the list entry just removed.
    virtual void DeleteItem(int removedPosition) = 0;

private:
    void UpdateButtons();
    void Select(int position);
    void SwapWithNeighbour(int neighbour);
    void OnItemSelected(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);

    int m_selected = 0;
    txListCtrlAutoSizeCol* m_list = nullptr;
    wxButton* m_rename = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_moveUp = nullptr;
    wxButton* m_moveDown = nullptr;
    wxButton* m_close = nullptr;
};
