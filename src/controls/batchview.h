#pragma once
// The batch list view of the batch document: the jobs as a list whose
// selection becomes the document's selected jobs, buttons to add, select,
// remove and run, and the batch menu of the main frame.

#include <vector>

#include <wx/arrstr.h>
#include <wx/docview.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxMenu;
class wxBoxSizer;
class BatchDoc;
class BatchListCtrl;
class FilterDoc;
class txBatchView;
struct ImageAddition;
using ImageAdditionList = std::vector<ImageAddition>;

// Offsets of the batch menu's items from its first id.
enum BatchMenuItem : int {
    kBatchNew = 0,
    kBatchOpen,
    kBatchSave,
    kBatchSaveAs,
    kBatchClose,
    kBatchAddImages,
    kBatchAddFolder,
    kBatchAddCurrentImage,
    kBatchSelectAll,
    kBatchSelectNone,
    kBatchRemoveSelected,
    kBatchRun,
    kBatchMenuItemCount
};

class txBatchPanel : public wxPanel {
public:
    txBatchPanel(wxWindow* parent, txBatchView* view);

    void UpdateSelection();
    BatchListCtrl* GetList() const { return m_list; }
    wxMenu* BuildMenu(int firstId);
    wxMenu* GetMenu() const { return m_menu; }
    int GetMenuFirstId() const { return m_menuFirstId; }
    wxButton* GetButton(int item) const;
    wxCheckBox* GetIncludeSubfolders() const { return m_includeSubfolders; }

private:
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void RunCommand(int item);
    void ApplySelectionIfChanged();
    void EnableButtons(BatchDoc* batch);

    wxButton* m_addImagesButton;
    wxButton* m_addFolderButton;
    wxCheckBox* m_includeSubfolders;
    BatchListCtrl* m_list;
    wxButton* m_selectAllButton;
    wxButton* m_selectNoneButton;
    wxButton* m_removeSelectedButton;
    wxButton* m_runButton;
    wxBoxSizer* m_topSizer;
    wxMenu* m_menu = nullptr;
    int m_menuFirstId = -1;
    bool m_selectionChanged = false;
    bool m_selectionAdded = false;
    txBatchView* m_view;

    wxDECLARE_EVENT_TABLE();
};

class txBatchView : public wxView {
public:
    explicit txBatchView(wxWindow* parent);

    txBatchPanel* GetPanel() const { return m_panel; }
    BatchDoc* GetBatch() const;

    void SetDocument(wxDocument* doc) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

    void AddJob(FilterDoc* job, bool select);
    void AddJobToBatch(FilterDoc* job, bool select);
    void ClearList();
    void UpdateSelection() { m_panel->UpdateSelection(); }
    void DeselectAll() { SelectAllRows(false); }
    bool SelectAllRows(bool select);
    void RemoveSelected();
    void AutoSizeColumns();
    void ResizeListColumns();
    // Builds the batch menu when firstId is not -1; null until built.
    wxMenu* GetMenu(int firstId);
    bool UpdateBatchMenu(wxMenu* menu);

    // Adding images: the file dialog, the folder dialog and scan, and what
    // both (and drops in batch mode) end in: a job per image appended and
    // selected, and the files that were no images reported.
    void AddImages();
    void AddFolder();
    void AddFilesAndShowAdditionResults(const wxArrayString& paths);
    // False when there is no batch or the user cancelled the progress;
    // nothing is added then.
    bool AddFiles(const wxArrayString& paths, ImageAdditionList& list, size_t& added);

private:
    txBatchPanel* m_panel;
    wxWindow* m_parent;
};
