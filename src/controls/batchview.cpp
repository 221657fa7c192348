/*
 * Builds the batch panel and connects it to the batch document through txBatchView. Selection
 * events from the list only set flags. The change is applied once, at the next update-interface or
 * idle event, by UpdateSelection, which copies the selected rows into the document, updates the
 * other views and enables the buttons. Buttons and the batch menu both end in RunCommand, keyed by
 * BatchMenuItem offsets. The view also appends, selects and removes rows, and on document updates
 * it recomputes only the columns that the hint's flags name.
 */
#include "controls/batchview.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/wupdlock.h>

#include "basalt/ptrlist.h"
#include "basalt/translate.h"
#include "batch.h"
#include "batchservices.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "controls/batchaddition.h"
#include "controls/batchlistctrl.h"
#include "panels/panelapp.h"

using basalt::Translate;

namespace {

// One batch menu entry. The text is translated when the menu is built, and the accelerator is
// appended to it untranslated.
struct MenuRow {
    int item;  // -1: a separator
    const char* text;
    const char* accelerator;
};

// Rows in menu order. Each item is a BatchMenuItem offset, so an entry's menu id is firstId +
// item.
const MenuRow kBatchMenu[] = {
    {kBatchNew, "New", ""},
    {kBatchOpen, "Open...", ""},
    {kBatchSave, "Save", ""},
    {kBatchSaveAs, "Save As...", ""},
    {kBatchClose, "Close", ""},
    {-1, "", ""},
    {kBatchAddImages, "Add Images...", ""},
    {kBatchAddFolder, "Add Folder...", ""},
    {kBatchAddCurrentImage, "Add Image to Batch", ""},
    {-1, "", ""},
    {kBatchSelectAll, "Select All", "\tCtrl+Shift+A"},
    {kBatchSelectNone, "Select None", ""},
    {kBatchRemoveSelected, "Remove Selected", ""},
    {-1, "", ""},
    {kBatchRun, "Run...", "\tF5"},
};

// Raises the application's command block for one scope.
class CommandBlock {
public:
    // Blocking lasts from construction until the enclosing scope ends, including on early returns.
    CommandBlock() { GetPanelApp().BlockCommandEvents(true); }
    ~CommandBlock() { GetPanelApp().BlockCommandEvents(false); }
};

} // namespace

wxBEGIN_EVENT_TABLE(txBatchPanel, wxPanel)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, txBatchPanel::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, txBatchPanel::OnItemDeselected)
    EVT_UPDATE_UI(wxID_ANY, txBatchPanel::OnUpdateUI)
    EVT_IDLE(txBatchPanel::OnIdle)
    EVT_BUTTON(wxID_ANY, txBatchPanel::OnButton)
    EVT_MENU(wxID_ANY, txBatchPanel::OnMenu)
wxEND_EVENT_TABLE()

txBatchPanel::txBatchPanel(wxWindow* parent, txBatchView* view)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view)
{
    // Both the panel and the list get a drop target, so files can be dropped on either.
    SetDropTarget(new BatchDropTarget(view));
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, Translate("Batch"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
        wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_addImagesButton = new wxButton(this, wxID_ANY, Translate("Add Images..."));
    left->Add(m_addImagesButton, 0, wxEXPAND);
    auto* folderBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, " "), wxVERTICAL);
    m_addFolderButton = new wxButton(this, wxID_ANY, Translate("Add Folder..."));
    folderBox->Add(m_addFolderButton, 0, wxEXPAND);
    folderBox->AddSpacer(2);
    m_includeSubfolders = new wxCheckBox(this, wxID_ANY, Translate("Include subfolders"));
    folderBox->Add(m_includeSubfolders, 0, wxEXPAND | wxTOP, 5);
    left->Add(folderBox, 0, wxEXPAND);
    box->Add(left, 0, wxEXPAND | wxTOP | wxBOTTOM, 1);

    m_list = new BatchListCtrl(this);
    m_list->SetDropTarget(new BatchDropTarget(view));
    box->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 2);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_selectAllButton = new wxButton(this, wxID_ANY, Translate("Select All"));
    right->Add(m_selectAllButton, 0, wxEXPAND);
    right->AddSpacer(2);
    m_selectNoneButton = new wxButton(this, wxID_ANY, Translate("Select None"));
    right->Add(m_selectNoneButton, 0, wxEXPAND);
    right->AddSpacer(2);
    m_removeSelectedButton = new wxButton(this, wxID_ANY, Translate("Remove Selected"));
    right->Add(m_removeSelectedButton, 0, wxEXPAND);
    right->AddStretchSpacer();
    m_runButton = new wxButton(this, wxID_ANY, Translate("Run..."));
    m_runButton->SetToolTip(Translate("Start processing the batch"));
    right->Add(m_runButton, 0, wxEXPAND);
    box->Add(right, 0, wxEXPAND | wxTOP | wxBOTTOM, 1);

    m_topSizer = new wxBoxSizer(wxVERTICAL);
    m_topSizer->Add(box, 1, wxEXPAND | wxALL, 4);
    SetSizer(m_topSizer);
    Fit();
    // The minimum size is the fitted size plus 8 pixels of height.
    SetMinSize(GetSize() + wxSize(0, 8));
    // With no batch, Select All, Run, Select None and Remove Selected start disabled; the add
    // buttons are not touched.
    EnableButtons(nullptr);
}

wxButton* txBatchPanel::GetButton(int item) const
{
    switch (item) {
    case kBatchAddImages: return m_addImagesButton;
    case kBatchAddFolder: return m_addFolderButton;
    case kBatchSelectAll: return m_selectAllButton;
    case kBatchSelectNone: return m_selectNoneButton;
    case kBatchRemoveSelected: return m_removeSelectedButton;
    case kBatchRun: return m_runButton;
    default: return nullptr;
    }
}

wxMenu* txBatchPanel::BuildMenu(int firstId)
{
    // Kept so that OnMenu can turn an event id back into an item offset.
    m_menuFirstId = firstId;
    m_menu = new wxMenu;
    for (const MenuRow& row : kBatchMenu) {
        if (row.item < 0)
            m_menu->AppendSeparator();
        else
            m_menu->Append(firstId + row.item, Translate(row.text) + row.accelerator, "");
    }
    return m_menu;
}

void txBatchPanel::OnItemSelected(wxListEvent& event)
{
    // Only flags are set here, so a run of selection events leads to a single UpdateSelection.
    m_selectionChanged = true;
    m_selectionAdded = true;
    // Skipped so the event still propagates.
    event.Skip();
}

void txBatchPanel::OnItemDeselected(wxListEvent&)
{
    // A deselection clears m_selectionAdded, so when the last event before the next update is a
    // deselection, no confirmation is asked.
    m_selectionChanged = true;
    m_selectionAdded = false;
}

void txBatchPanel::ApplySelectionIfChanged()
{
    if (!m_selectionChanged)
        return;
    UpdateSelection();
    // Both flags are cleared, even when UpdateSelection returned early.
    m_selectionChanged = m_selectionAdded = false;
}

void txBatchPanel::OnUpdateUI(wxUpdateUIEvent& event)
{
    ApplySelectionIfChanged();
    event.Skip();
}

// Update-interface events only reach windows that ask for them; idle time
// catches the same moment for a panel that does not.
void txBatchPanel::OnIdle(wxIdleEvent& event)
{
    ApplySelectionIfChanged();
    event.Skip();
}

void txBatchPanel::EnableButtons(BatchDoc* batch)
{
    const bool hasJobs = batch && batch->GetJobCount() > 0;
    const bool hasSelection = batch && batch->GetSelectedCount() > 0;
    m_selectAllButton->Enable(hasJobs);
    m_runButton->Enable(hasJobs);
    m_selectNoneButton->Enable(hasSelection);
    m_removeSelectedButton->Enable(hasSelection);
}

void txBatchPanel::UpdateSelection()
{
    // Command events stay blocked while the selection is pushed to the document and the views.
    CommandBlock block;
    BatchDoc* batch = m_view->GetBatch();
    // When the panel is hidden or there is no batch, nothing is synced, and the caller still
    // clears the flags.
    if (!IsShown() || !batch)
        return;
    if (m_selectionAdded) {
        m_selectionAdded = false;
        // A selection that grew must first pass ConfirmCurrentImage; if that is refused, every row
        // is deselected and the document's selection is left unchanged.
        if (!batch->ConfirmCurrentImage()) {
            m_view->SelectAllRows(false);
            return;
        }
    }
    auto* selected = new basalt::DynList<FilterDoc>;
    // GetNextItem starts from -1 and returns -1 after the last selected row, so jobs are collected
    // in list order.
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected->Add(m_list->GetJob(row));
    batch->SetSelectedDocs(selected);
    txUpdateViewHint hint(HINT_EVERYTHING, nullptr);
    // This view is passed as the sender of the update.
    batch->UpdateAllViews(m_view, &hint);
    GetPanelApp().UpdateFrameTitle();
    if (batch->HasView())
        EnableButtons(batch);
}

void txBatchPanel::OnButton(wxCommandEvent& event)
{
    // The sender is compared with the six buttons; events from any other window do nothing.
    const wxObject* sender = event.GetEventObject();
    for (int item : {kBatchAddImages, kBatchAddFolder, kBatchSelectAll, kBatchSelectNone, kBatchRemoveSelected,
                     kBatchRun}) {
        if (sender == GetButton(item)) {
            RunCommand(item);
            return;
        }
    }
}

void txBatchPanel::OnMenu(wxCommandEvent& event)
{
    // Ids outside firstId through firstId + 11, or any id while no menu has been built, are
    // skipped so other handlers can take them.
    const int item = event.GetId() - m_menuFirstId;
    if (!m_menu || item < 0 || item >= kBatchMenuItemCount) {
        event.Skip();
        return;
    }
    // With no batch document, every menu command is ignored, New and Open included.
    if (m_view->GetBatch())
        RunCommand(item);
}

void txBatchPanel::RunCommand(int item)
{
    // Whole-batch commands go to the application's batch commands and list commands go to the
    // view; Save, Save As and Add Image to Batch need a batch.
    BatchDoc* batch = m_view->GetBatch();
    BatchListCommands& app = GetPanelApp().GetBatchListCommands();
    switch (item) {
    case kBatchNew: app.NewBatch(); break;
    case kBatchOpen: app.OpenBatchDialog(); break;
    case kBatchSave:
        if (batch)
            batch->Save();
        break;
    case kBatchSaveAs:
        if (batch)
            batch->SaveAs();
        break;
    case kBatchClose: app.CloseBatch(); break;
    case kBatchAddImages: m_view->AddImages(); break;
    case kBatchAddFolder: m_view->AddFolder(); break;
    case kBatchAddCurrentImage:
        if (batch)
            batch->AddCurrentImageToBatch();
        break;
    case kBatchSelectAll: m_view->SelectAllRows(true); break;
    case kBatchSelectNone: m_view->SelectAllRows(false); break;
    case kBatchRemoveSelected: m_view->RemoveSelected(); break;
    case kBatchRun: app.StartBatch(); break;
    default: break;
    }
}

txBatchView::txBatchView(wxWindow* parent) : m_panel(new txBatchPanel(parent, this)), m_parent(parent) {}

BatchDoc* txBatchView::GetBatch() const
{
    // Null when no document is set or when the document is not a BatchDoc.
    return dynamic_cast<BatchDoc*>(GetDocument());
}

void txBatchView::SetDocument(wxDocument* doc)
{
    wxView::SetDocument(doc);
    // Brings the document's selection and the buttons in line with the list for the new document.
    m_panel->UpdateSelection();
}

void txBatchView::OnUpdate(wxView*, wxObject* hint)
{
    auto* h = dynamic_cast<txUpdateViewHint*>(hint);
    BatchDoc* batch = GetBatch();
    // Rows are updated only when there is a selection, in batch mode, and while there is no
    // current image; otherwise the hint is ignored.
    if (!h || !batch || batch->GetSelectedCount() == 0 || !batch->IsBatchMode() || batch->GetCurrentImage())
        return;
    BatchListCtrl* list = m_panel->GetList();
    auto updateRow = [&](long row) {
        if (row < 0)
            return;
        if (h->m_flags & HINT_IMAGE)
            list->UpdateColumn(row, kColumnInputSize);
        if (h->m_flags & HINT_SIZE)
            list->UpdateColumn(row, kColumnResizeInfo);
        if (h->m_flags & HINT_METHOD)
            list->UpdateColumn(row, kColumnMethod);
        // The output size column is refreshed for every hint, whatever its flags.
        list->UpdateColumn(row, kColumnOutputSize);
    };
    // A reloaded source concerns a single job, found by pointer from the hint's second object;
    // updateRow ignores -1 when that job has no row.
    if (h->m_flags & HINT_SOURCE_RELOADED) {
        updateRow(list->FindJob(dynamic_cast<FilterDoc*>(h->m_secondObject)));
        return;
    }
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        updateRow(row);
}

void txBatchView::AddJob(FilterDoc* job, bool select)
{
    m_panel->GetList()->AppendJob(job, select);
}

void txBatchView::AddJobToBatch(FilterDoc* job, bool select)
{
    // The document gets the job before its row exists; with no batch, the row is still added.
    if (BatchDoc* batch = GetBatch())
        batch->AddJob(job, true);
    AddJob(job, select);
}

void txBatchView::ClearList()
{
    m_panel->GetList()->DeleteAllItems();
    // Brings the document's selection and the buttons in line with the now empty list.
    m_panel->UpdateSelection();
}

bool txBatchView::SelectAllRows(bool select)
{
    BatchDoc* batch = GetBatch();
    // Having no batch counts as success.
    if (!batch)
        return true;
    // Only selecting asks ConfirmCurrentImage; deselecting always goes ahead.
    if (select && !batch->ConfirmCurrentImage())
        return false;
    BatchListCtrl* list = m_panel->GetList();
    // Repainting is held off while each row's state is set.
    wxWindowUpdateLocker freeze(list);
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    return true;
}

void txBatchView::RemoveSelected()
{
    BatchDoc* batch = GetBatch();
    if (!batch)
        return;
    // Preview rendering is stopped before any job is closed, and this happens even when nothing is
    // selected.
    GetPanelApp().StopPreviewRendering();
    const size_t count = batch->GetSelectedCount();
    if (count == 0)
        return;
    // A single selected job is removed without asking.
    if (count > 1 &&
        wxMessageBox(Translate("Are you sure you want to remove the selected items from the batch?"),
                     wxTheApp->GetAppDisplayName(), wxYES_NO | wxICON_QUESTION, m_panel) != wxYES)
        return;
    BatchListCtrl* list = m_panel->GetList();
    list->Freeze();
    // The selected jobs are copied first, so the loop does not read the document's selection while
    // jobs are being removed.
    std::vector<FilterDoc*> jobs;
    for (size_t i = 0; i < count; ++i)
        jobs.push_back(batch->GetSelectedDoc(i));
    for (FilterDoc* job : jobs) {
        // A job without a row is still removed from the document and closed.
        const long row = list->FindJob(job);
        if (row >= 0)
            list->DeleteItem(row);
        batch->GetJobs().Remove(job);
        GetBatchAppServices().CloseJobDocument(job);
    }
    // The selection is cleared and the batch is marked modified before the panel resyncs with the
    // remaining rows.
    batch->SetSelectedDocs(nullptr);
    batch->Modify(true);
    m_panel->UpdateSelection();
    // The list is thawed only after UpdateSelection, so the removals and the resync are shown
    // together.
    list->Thaw();
}

void txBatchView::AutoSizeColumns()
{
    m_panel->GetList()->AutoSizeColumns();
}

void txBatchView::ResizeListColumns()
{
    m_panel->GetList()->ResizeColumns();
}

wxMenu* txBatchView::GetMenu(int firstId)
{
    // With -1, the menu built earlier is returned, or null if none has been built.
    if (firstId != -1)
        m_panel->BuildMenu(firstId);
    return m_panel->GetMenu();
}

bool txBatchView::UpdateBatchMenu(wxMenu* menu)
{
    // Only the menu this panel built is handled; false tells the caller the menu belongs to
    // something else.
    if (!menu || menu != m_panel->GetMenu())
        return false;
    BatchDoc* batch = GetBatch();
    const bool batchMode = batch && batch->IsBatchMode();
    const bool hasRows = m_panel->GetList()->GetItemCount() > 0;
    const bool hasSelection = batch && batch->GetSelectedCount() > 0;
    const int first = m_panel->GetMenuFirstId();
    auto enable = [&](int item, bool on) {
        wxMenuItem* entry = menu->FindItem(first + item);
        if (!entry)
            return false;
        entry->Enable(on);
        return true;
    };
    // Save through Add Folder (offsets 2 to 6) follow batch mode; New and Open are left as they
    // are.
    for (int item = kBatchSave; item <= kBatchAddFolder; ++item) {
        // A missing entry stops the update but still returns true, because the menu was
        // recognised.
        if (!enable(item, batchMode))
            return true;
    }
    // batch->GetCurrentImage() runs only when batchMode is true, and batchMode implies a non-null
    // batch.
    if (!enable(kBatchAddCurrentImage, batchMode && batch->GetCurrentImage()) ||
        !enable(kBatchSelectAll, batchMode && hasRows) || !enable(kBatchSelectNone, batchMode && hasSelection) ||
        !enable(kBatchRemoveSelected, batchMode && hasSelection))
        return true;
    // Run, like Select All, needs rows in the list as well as batch mode.
    enable(kBatchRun, batchMode && hasRows);
    return true;
}
