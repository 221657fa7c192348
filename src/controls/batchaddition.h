#pragma once
// Images joining the batch: what became of each file offered, the dialog
// that reports it, and the drop target of the batch panel and list.
#include <vector>

#include <wx/dialog.h>
#include <wx/dnd.h>

class txBatchView;
class wxListBox;

struct ImageAddition {
    wxString path;
    bool added = false;  // a job was made for it
};

// In the order the paths were offered.
using ImageAdditionList = std::vector<ImageAddition>;

class BatchAdditionResultsDialog : public wxDialog {
public:
    BatchAdditionResultsDialog(wxWindow* parent, const ImageAdditionList& list);

    wxListBox* GetAddedList() const { return m_added; }
    wxListBox* GetNotAddedList() const { return m_notAdded; }

private:
    wxListBox* m_added;
    wxListBox* m_notAdded;
};

void RunBatchAdditionResultsDialog(wxWindow* parent, const ImageAdditionList& list);

// Files dropped on the batch panel go to the application, which hands them
// back to the view in batch mode.
class BatchDropTarget : public wxFileDropTarget {
public:
    explicit BatchDropTarget(txBatchView* view) : m_view(view) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    txBatchView* m_view;
};
