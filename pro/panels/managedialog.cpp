/*
 * Builds a list with action buttons and keeps one selected position, m_selected, which each
 * handler reads and the subclass reads back through GetSelectedPosition inside its hooks. Each
 * action changes the list first, then calls the matching hook (RenameItem, DeleteItem, MoveItem)
 * to change the stored items. Populate must run before use, and ShowModal does this. When the list
 * is empty, m_selected equals the item count, and UpdateButtons then disables every action button.
 */
#include "panels/managedialog.h"

#include <wx/sizer.h>

#include "basalt/translate.h"
#include "basalt/utils.h"
#include "panels/managelist.h"

txManageDialog::txManageDialog()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    m_list = new txListCtrlAutoSizeCol(this, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER |
                                                 wxLC_EDIT_LABELS | wxBORDER_SUNKEN);
    // Every action button gets a translated label and the window name "button". Only Close carries
    // wxID_OK, so it is the button that ends the modal run.
    auto button = [this](const char* label, wxWindowID id = wxID_ANY) {
        return new wxButton(this, id, basalt::Translate(label), wxDefaultPosition, wxDefaultSize,
                            0, wxDefaultValidator, "button");
    };
    m_rename = button("Rename");
    m_delete = button("Delete");
    m_moveUp = button("Move Up");
    m_moveDown = button("Move Down");
    m_close = button("Close", wxID_OK);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_rename, 0, wxBOTTOM, 5);
    buttons->Add(m_delete);
    buttons->AddSpacer(10);
    buttons->Add(m_moveUp, 0, wxBOTTOM, 5);
    buttons->Add(m_moveDown);
    buttons->AddSpacer(10);
    // The stretch spacer keeps Close at the foot of the column when the dialog grows taller.
    buttons->AddStretchSpacer();
    buttons->Add(m_close);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_list, 1, wxEXPAND | wxRIGHT, 5);
    row->Add(buttons, 0, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    // The fitted size becomes the minimum, so the user can only enlarge the dialog.
    SetMinClientSize(GetClientSize());
    basalt::AssignDialogMnemonics(this, wxString());

    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &txManageDialog::OnItemSelected, this);
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &txManageDialog::OnEndLabelEdit, this);
    m_rename->Bind(wxEVT_BUTTON, &txManageDialog::OnRename, this);
    m_delete->Bind(wxEVT_BUTTON, &txManageDialog::OnDelete, this);
    m_moveUp->Bind(wxEVT_BUTTON, &txManageDialog::OnMoveUp, this);
    m_moveDown->Bind(wxEVT_BUTTON, &txManageDialog::OnMoveDown, this);
}

void txManageDialog::Populate()
{
    SetTitle(GetDialogTitle());
    wxArrayString names;
    GetItemNames(names);
    m_list->DeleteAllItems();
    for (size_t i = 0; i < names.size(); ++i)
        m_list->InsertItem(static_cast<long>(i), names[i]);
    // Position 0 is set before Select because Select returns early on an empty list. The
    // UpdateButtons call after it still leaves the buttons correct for that case.
    m_selected = 0;
    Select(0);
    UpdateButtons();
    if (!CanMoveItems()) {
        m_moveUp->Hide();
        m_moveDown->Hide();
    }
    // The column is sized after filling, since the new items may need a scroll bar.
    m_list->AutoSizeColumn();
}

int txManageDialog::ShowModal()
{
    Populate();
    return wxDialog::ShowModal();
}

void txManageDialog::Select(int position)
{
    if (position < 0 || position >= m_list->GetItemCount())
        return;
    m_list->SetItemState(position, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The selection event may come later or not at all (an item selected
    // already); the buttons act on this position from now on.
    m_selected = position;
    UpdateButtons();
}

void txManageDialog::UpdateButtons()
{
    const int count = m_list->GetItemCount();
    // Example with 3 items and position 2: Move Up is enabled, Move Down is not (2 < 2 fails), and
    // Rename and Delete are enabled.
    m_moveUp->Enable(m_selected != 0 && m_selected < count);
    m_moveDown->Enable(m_selected < count - 1);
    m_rename->Enable(m_selected < count);
    m_delete->Enable(m_selected < count);
}

void txManageDialog::OnItemSelected(wxListEvent& event)
{
    m_selected = static_cast<int>(event.GetIndex());
    UpdateButtons();
}

void txManageDialog::OnEndLabelEdit(wxListEvent& event)
{
    if (event.IsEditCancelled())
        return;
    const long item = event.GetIndex();
    wxString label = event.GetLabel();
    // An empty name counts as taken. The comparison is case-sensitive and includes the edited item
    // itself, so keeping the current text is vetoed without calling RenameItem.
    label.Trim(true).Trim(false);
    bool taken = label.empty();
    for (int i = 0; i < m_list->GetItemCount() && !taken; ++i)
        taken = m_list->GetItemText(i) == label;
    // RenameItem reads the position through GetSelectedPosition, so the edited item's position is
    // stored first.
    m_selected = static_cast<int>(item);
    if (taken || !RenameItem(label)) {
        event.Veto();
        return;
    }
    // Trimming may have changed the text, so the edit is vetoed and the trimmed, stored name is
    // written into the list instead.
    if (label != event.GetLabel()) {
        // The list would show the text as typed; it shows the name stored.
        event.Veto();
        m_list->SetItemText(item, label);
    }
}

void txManageDialog::OnRename(wxCommandEvent&)
{
    if (m_selected < m_list->GetItemCount())
        m_list->EditLabel(m_selected);
}

void txManageDialog::OnDelete(wxCommandEvent&)
{
    const int count = m_list->GetItemCount();
    if (count == 0 || m_selected >= count)
        return;
    // The list entry goes and the selection moves before the hook runs, and DeleteItem gets the
    // old position. Example: deleting the last of 3 items (position 2) selects position 1 and
    // passes 2.
    const int removed = m_selected;
    m_list->DeleteItem(removed);
    if (m_list->GetItemCount() > 0) {
        if (removed >= m_list->GetItemCount())
            m_selected = m_list->GetItemCount() - 1;
        Select(m_selected);
    } else {
        UpdateButtons();
    }
    DeleteItem(removed);
}

void txManageDialog::SwapWithNeighbour(int neighbour)
{
    // Only the texts are exchanged. Select then puts the selection on the moved item's new place,
    // which is the position MoveItem reads. Example: moving position 2 up selects 1.
    const wxString moved = m_list->GetItemText(m_selected);
    m_list->SetItemText(m_selected, m_list->GetItemText(neighbour));
    m_list->SetItemText(neighbour, moved);
    Select(neighbour);
}

void txManageDialog::OnMoveUp(wxCommandEvent&)
{
    if (m_selected <= 0 || m_selected >= m_list->GetItemCount())
        return;
    SwapWithNeighbour(m_selected - 1);
    MoveItem(true);
}

void txManageDialog::OnMoveDown(wxCommandEvent&)
{
    // This also rejects the last item and an empty list, where m_selected is 0 and the count is 0.
    if (m_selected + 1 >= m_list->GetItemCount())
        return;
    SwapWithNeighbour(m_selected + 1);
    MoveItem(false);
}
